// COUNT.COM OUTPUT CHILD [TAIL]: counts the int 21h calls that CHILD makes,
// by function (AH). It hooks int 21h, runs CHILD with TAIL through 4B00h,
// takes the hook out again and writes to OUTPUT the word that 4Dh returns
// for the child (AL = errorlevel, AH = how it ended), then 256 counters of
// 32 bits each, the one for AH = 0 first. Its own calls while the hook is in
// (the 4B00h and the 2521h that takes the hook out) go straight to the
// previous handler, so that every call counted is one the child made; the
// emulator's loader and shell make no call through the vector. Ends with
// the child's errorlevel, or 255 when a call of its own fails.
    .code16
    .arch i8086
    .include "child.inc"
    .text
    .globl  _start
_start:
    child_command_line output_name, tail

    // The child's calls come through the hook; this program's own calls
    // around the child go past it, so none of them is counted.
    child_exec_hooked count_call, previous
    jc      failed

    // 4Dh: returns AL = the child's errorlevel, AH = how it ended.
    mov     $0x4d, %ah
    int     $0x21
    mov     %ax, child_status
    // 3Ch: CX = attributes, DS:DX = name. Returns carry or AX = handle.
    mov     $0x3c, %ah
    xor     %cx, %cx
    mov     $output_name, %dx
    int     $0x21
    jc      failed
    // 40h: BX = handle, CX = count, DS:DX = bytes. Returns carry or AX = count.
    mov     %ax, %bx
    mov     $0x40, %ah
    mov     $counters_end - child_status, %cx
    mov     $child_status, %dx
    int     $0x21
    jc      failed
    cmp     $counters_end - child_status, %ax
    jne     failed
    // 3Eh: BX = handle. Returns carry on failure.
    mov     $0x3e, %ah
    int     $0x21
    jc      failed
    mov     child_status, %al
    mov     $0x4c, %ah
    int     $0x21
failed:
    mov     $0x4cff, %ax
    int     $0x21

// The hook: adds one to the counter of function AH and goes on to the
// previous handler with every register and flag as the caller left them.
// DS is the caller's, so the counters are reached through CS.
count_call:
    pushf
    push    %bx
    mov     %ah, %bl
    xor     %bh, %bh
    shl     %bx
    shl     %bx
    addw    $1, %cs:counters(%bx)
    adcw    $0, %cs:counters + 2(%bx)
    pop     %bx
    popf
    ljmp    *%cs:previous

    child_copy_word
    child_parameters

// The previous int 21h handler, offset then segment.
previous:
    .word   0, 0
// What OUTPUT receives: the child's 4Dh word, then the counters.
child_status:
    .word   0
counters:
    .fill   256 * 4, 1, 0
counters_end:
output_name:
    .fill   128, 1, 0
    child_buffers
