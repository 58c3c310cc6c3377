// DBCSDOS.COM CHECK CHILD [TAIL]: runs CHILD with TAIL through 4B00h while
// int 21h answers as a Japanese DOS (code page 932, Shift-JIS) does, so that
// a child meets under the emulator the double-byte characters that DOS reads
// in its paths:
//   6300h returns DS:SI = the lead-byte ranges 81h-9Fh and E0h-FCh;
//   39h, 3Ah, 3Bh, 41h, 43h and 4Eh read a lead byte and the byte after it
//      as one character, and drop a lone lead byte at the end of a path;
//   4Eh and 4Fh return the found name, and 47h the current directory, in
//      those characters.
// The emulator knows no double-byte characters: each one that the tests use
// stands on its disks as a one-byte stand-in from the table below, which
// the emulator's disk images and mtools keep as it is. A path turns into
// stand-ins before the emulator's services see it (a character outside the
// table fails the call with AX=3), and the names and the directory they
// answer turn back. TAIL too is typed in stand-ins, and CHILD gets it in
// Shift-JIS as a Japanese DOS hands a program the bytes typed: the
// emulator's shell would read a trail byte 7Ch as a pipe.
// CHECK "L" makes the run end with errorlevel 15, whatever the child's, once
// a path that ends in a lone lead byte has reached DOS; any other CHECK
// ("-") ends with the child's errorlevel. Every call this program makes
// while the hook is in goes straight to the previous handler. Ends with 255
// when a call of its own fails.
    .code16
    .arch i8086
    .include "child.inc"

// What DOS answered in AX, BX and DX, and the registers the expansion of an
// answer uses, kept for the caller; expand_answer puts them back.
.macro save_answer_registers
    push    %ax
    push    %bx
    push    %dx
    push    %si
    push    %di
    push    %ds
    push    %es
.endm

    .text
    .globl  _start
_start:
    child_command_line check

    // The rest of the tail, from the blank before it, in Shift-JIS.
    mov     $child_tail + 1, %di
    mov     $'\r', %dl
    call    from_stand_ins
    sub     $child_tail + 2, %di
    cmp     $126, %di
    ja      failed
    mov     %di, %ax
    mov     %al, child_tail

    child_exec_hooked double_byte_call, previous
    jc      failed
    // 4Dh: returns AL = the child's errorlevel.
    mov     $0x4d, %ah
    int     $0x21
    cmpb    $'L', check
    jne     1f
    cmpb    $0, lone_lead_byte
    je      1f
    mov     $15, %al
1:
    mov     $0x4c, %ah
    int     $0x21
failed:
    mov     $0x4cff, %ax
    int     $0x21

// The hook. The caller's DS:DX (a path) or DS:SI (47h's answer) is read and
// written through DS and ES; this program's own data through CS.
double_byte_call:
    cmp     $0x6300, %ax
    je      lead_bytes
    cmp     $0x47, %ah
    je      current_directory
    cmp     $0x4f, %ah
    je      find_next
    cmp     $0x4e, %ah
    je      path_call
    cmp     $0x41, %ah
    je      path_call
    cmp     $0x43, %ah
    je      path_call
    cmp     $0x39, %ah
    jb      pass_on
    cmp     $0x3b, %ah
    jbe     path_call
pass_on:
    ljmp    *%cs:previous

// The carry of the flags now, in the flags that iret takes back: the answer
// of every call this hook makes itself.
return_carry:
    push    %bp
    mov     %sp, %bp
    jc      1f
    andw    $0xfffe, 6(%bp)
    pop     %bp
    iret
1:
    orw     $1, 6(%bp)
    pop     %bp
    iret

// 6300h: DS:SI = the table, AL = 0.
lead_bytes:
    push    %cs
    pop     %ds
    mov     $lead_byte_ranges, %si
    xor     %al, %al
    clc
    jmp     return_carry

// The path at DS:DX goes to DOS in stand-ins from path_buffer; AX, BX and CX
// reach it as the caller set them, and its AX and CX come back.
path_call:
    mov     %ah, %cs:function
    push    %si
    push    %di
    push    %es
    push    %ax
    push    %bx
    mov     %dx, %si
    push    %cs
    pop     %es
    mov     $path_buffer, %di
    call    to_stand_ins
    pop     %bx
    pop     %ax
    pop     %es
    pop     %di
    pop     %si
    jnc     1f
    mov     $3, %ax
    jmp     return_carry
1:
    push    %ds
    push    %dx
    push    %cs
    pop     %ds
    mov     $path_buffer, %dx
    pushf
    lcall   *%cs:previous
    pop     %dx
    pop     %ds
    jc      return_carry
    cmpb    $0x4e, %cs:function
    je      found_name
    clc
    jmp     return_carry

find_next:
    pushf
    lcall   *%cs:previous
    jc      return_carry
// The record of a successful 4Eh or 4Fh names the entry in stand-ins. 2Fh:
// ES:BX = the transfer area, whose name begins at byte 30.
found_name:
    save_answer_registers
    mov     $0x2f, %ah
    pushf
    lcall   *%cs:previous
    lea     30(%bx), %di
    jmp     expand_answer

// 47h: DL = drive, DS:SI = the caller's 64 bytes for the directory.
current_directory:
    pushf
    lcall   *%cs:previous
    jc      return_carry
    save_answer_registers
    push    %ds
    pop     %es
    mov     %si, %di
// ES:DI = an answer in stand-ins, turned into Shift-JIS where it lies; the
// caller's registers come back as DOS left them, with carry clear.
expand_answer:
    call    expand_in_place
    pop     %es
    pop     %ds
    pop     %di
    pop     %si
    pop     %dx
    pop     %bx
    pop     %ax
    clc
    jmp     return_carry

// DS:SI = a NUL-terminated path in Shift-JIS, ES:DI = where it goes in
// stand-ins. Returns carry set for a character outside the table. A lone
// lead byte at the end is dropped, and noted in lone_lead_byte. Changes AX,
// BX, SI and DI.
to_stand_ins:
    lodsb
    call    is_lead_byte
    jnc     1f
    mov     (%si), %ah
    test    %ah, %ah
    jz      lone
    inc     %si
    call    stand_in
    jc      2f
1:
    stosb
    test    %al, %al
    jnz     to_stand_ins
2:
    ret
lone:
    movb    $1, %cs:lone_lead_byte
    jmp     to_stand_ins

// AL = a byte. Returns carry set when it is a lead byte. Changes nothing else.
is_lead_byte:
    cmp     $0x81, %al
    jb      1f
    cmp     $0x9f, %al
    jbe     2f
    cmp     $0xe0, %al
    jb      1f
    cmp     $0xfc, %al
    jbe     2f
1:
    clc
    ret
2:
    stc
    ret

// AL = a lead byte, AH = its trail byte. Returns AL = the stand-in, or carry
// set when the table has no such character. Changes BX.
stand_in:
    mov     $characters, %bx
1:
    cmp     $characters_end, %bx
    je      2f
    cmp     %cs:1(%bx), %al
    jne     3f
    cmp     %cs:2(%bx), %ah
    je      4f
3:
    add     $3, %bx
    jmp     1b
2:
    stc
    ret
4:
    mov     %cs:(%bx), %al
    clc
    ret

// ES:DI = a NUL-terminated text in stand-ins, which becomes Shift-JIS where
// it stands, through a copy in name_buffer. Changes AX, BX, DX, SI and DI.
expand_in_place:
    push    %di
    mov     $name_buffer, %bx
1:
    mov     %es:(%di), %al
    mov     %al, %cs:(%bx)
    inc     %di
    inc     %bx
    test    %al, %al
    jnz     1b
    pop     %di
    push    %ds
    push    %cs
    pop     %ds
    mov     $name_buffer, %si
    xor     %dl, %dl
    call    from_stand_ins
    pop     %ds
    ret

// DS:SI = a text in stand-ins ending with the byte DL, ES:DI = where it goes
// in Shift-JIS, DL included. Leaves DI past DL. Changes AX, BX and SI.
from_stand_ins:
    lodsb
    mov     $characters, %bx
1:
    cmp     $characters_end, %bx
    je      3f
    cmp     %cs:(%bx), %al
    je      2f
    add     $3, %bx
    jmp     1b
2:
    mov     %cs:1(%bx), %al
    stosb
    mov     %cs:2(%bx), %al
    test    %al, %al
    jz      from_stand_ins
3:
    stosb
    cmp     %dl, %al
    jne     from_stand_ins
    ret

    child_copy_word
    child_parameters

// The lead-byte ranges as 6300h answers them, ending with a pair of zeros.
lead_byte_ranges:
    .byte   0x81, 0x9f, 0xe0, 0xfc, 0, 0
// Each character the tests use: its stand-in, its lead byte, its trail byte;
// in order 表 ソ 能 十 予 機 示 フ ト ポ. The last, with no trail byte, lets a
// tail end in a lone lead byte; no path turns into it.
characters:
    .byte   '!', 0x95, 0x5c
    .byte   '#', 0x83, 0x5c
    .byte   '$', 0x94, 0x5c
    .byte   '&', 0x8f, 0x5c
    .byte   '(', 0x97, 0x5c
    .byte   ')', 0x8b, 0x40
    .byte   '@', 0x8e, 0xa6
    .byte   '^', 0x83, 0x74
    .byte   '{', 0x83, 0x67
    .byte   '}', 0x83, 0x7c
    .byte   '`', 0x95, 0
characters_end:

// The previous int 21h handler, offset then segment.
previous:
    .word   0, 0
function:
    .byte   0
lone_lead_byte:
    .byte   0
check:
    .fill   128, 1, 0
path_buffer:
    .fill   128, 1, 0
name_buffer:
    .fill   80, 1, 0
    child_buffers
