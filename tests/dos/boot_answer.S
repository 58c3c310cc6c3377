// BOOTANS.COM ANSWER CHILD [TAIL]: runs CHILD with TAIL through 4B00h while
// int 21h AX=3305h, the boot drive, gets the answer that ANSWER names in
// place of the emulator's own (DL=3, C:), so that a child can meet the
// answers of other DOSes: an 'F' first returns AL=FFh, as DOS before 4.0
// does, and a digit after it returns that DL; without a digit DL stays as
// the caller set it, as MS-DOS 2.0 leaves it. Every other call goes on to
// DOS, the hook's own 4B00h and 2521h straight to the previous handler.
// Ends with the child's errorlevel, or 255 when a call of its own fails.
    .code16
    .arch i8086
    .include "child.inc"
    .text
    .globl  _start
_start:
    child_command_line answer, tail

    // ANSWER: 'F' or not, then a digit or not.
    mov     $answer, %si
    cmpb    $'F', (%si)
    jne     read_drive
    movb    $1, answer_ff
    inc     %si
read_drive:
    lodsb
    sub     $'0', %al
    cmp     $9, %al
    ja      hook
    mov     %al, answer_dl
    movb    $1, answer_sets_dl

hook:
    // 3521h: returns ES:BX = the int 21h handler.
    mov     $0x3521, %ax
    int     $0x21
    mov     %bx, previous
    mov     %es, previous + 2
    push    %cs
    pop     %es
    // 2521h: DS:DX = the new handler.
    mov     $0x2521, %ax
    mov     $boot_drive_call, %dx
    int     $0x21

    child_exec previous
    // The hook comes out whether the child ran or not. 2521h: DS:DX = the
    // previous handler, reached past the hook.
    pushf
    push    %ds
    mov     $0x2521, %ax
    lds     previous, %dx
    pushf
    lcall   *%cs:previous
    pop     %ds
    popf
    jc      failed
    child_end

// The hook: AX=3305h gets the answer, every other call goes on with every
// register and flag as the caller left them. The answer is reached through
// CS, as DS is the caller's.
boot_drive_call:
    cmp     $0x3305, %ax
    je      answer_boot_drive
    ljmp    *%cs:previous
answer_boot_drive:
    cmpb    $0, %cs:answer_sets_dl
    je      1f
    mov     %cs:answer_dl, %dl
1:
    cmpb    $0, %cs:answer_ff
    je      2f
    mov     $0xff, %al
2:
    iret

    child_copy_word
    child_parameters

// The previous int 21h handler, offset then segment.
previous:
    .word   0, 0
answer_ff:
    .byte   0
answer_sets_dl:
    .byte   0
answer_dl:
    .byte   0
answer:
    .fill   128, 1, 0
    child_buffers
