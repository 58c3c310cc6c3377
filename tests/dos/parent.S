// PARENT.COM OUTPUT CHILD [TAIL]: a parent program that shares its open file
// with a child, as a program that runs another with its output redirected
// does. It creates OUTPUT, writes 100 bytes of 'P' to it and goes back to the
// start, makes the file standard output, runs CHILD with TAIL through 4B00h,
// then restores its own standard output. The child writes over the start of
// the file; anything that cuts the file where the child stopped (40h with
// CX = 0) shows in the file's length. An OUTPUT of "-" closes standard output
// instead, so that the child's every write fails. Ends with the child's
// errorlevel, or 255 when a call fails.
    .code16
    .arch i8086
    .text
    .globl  _start
_start:
    // 4Ah: ES = PSP, BX = paragraphs kept, here the 64 KiB a .COM needs, so
    // that 4Bh finds memory for the child. Returns carry on failure.
    mov     $0x1000, %bx
    mov     $0x4a, %ah
    int     $0x21
    jc      failed

    mov     $0x81, %si
    mov     $output_name, %di
    call    copy_word
    mov     $child_name, %di
    call    copy_word
    // What is left of the tail, from the blank before it, is the child's.
    mov     $child_tail + 1, %di
    xor     %cx, %cx
copy_tail:
    lodsb
    stosb
    cmp     $'\r', %al
    je      tail_copied
    inc     %cx
    jmp     copy_tail
tail_copied:
    mov     %cl, child_tail
    mov     %cs, tail_segment
    mov     %cs, fcb1_segment
    mov     %cs, fcb2_segment

    // The name "-" is the word '-', NUL.
    cmpw    $'-', output_name
    jne     create_output
    // 3Eh: BX = handle. Returns carry on failure.
    mov     $1, %bx
    mov     $0x3e, %ah
    int     $0x21
    jc      failed
    call    run_child
    jmp     child_status

create_output:
    // 3Ch: CX = attributes, DS:DX = name. Returns carry or AX = handle.
    mov     $0x3c, %ah
    xor     %cx, %cx
    mov     $output_name, %dx
    int     $0x21
    jc      failed
    mov     %ax, output_handle
    // 40h: BX = handle, CX = count, DS:DX = bytes. Returns carry or AX = count.
    mov     %ax, %bx
    mov     $0x40, %ah
    mov     $100, %cx
    mov     $hundred_bytes, %dx
    int     $0x21
    jc      failed
    // 4200h: BX = handle, CX:DX = position from the start. Returns carry or
    // DX:AX = position.
    mov     $0x4200, %ax
    xor     %cx, %cx
    xor     %dx, %dx
    int     $0x21
    jc      failed

    // 45h: BX = handle. Returns carry or AX = a new handle for the same file.
    mov     $1, %bx
    mov     $0x45, %ah
    int     $0x21
    jc      failed
    mov     %ax, saved_output
    // 46h: BX = handle, CX = handle made to refer to BX's file. Returns carry.
    mov     output_handle, %bx
    mov     $1, %cx
    mov     $0x46, %ah
    int     $0x21
    jc      failed

    call    run_child

    // 46h again: standard output back to what it was.
    mov     saved_output, %bx
    mov     $1, %cx
    mov     $0x46, %ah
    int     $0x21
    jc      failed
child_status:
    // 4Dh: returns AL = the child's errorlevel, AH = how it ended.
    mov     $0x4d, %ah
    int     $0x21
    mov     $0x4c, %ah
    int     $0x21
failed:
    mov     $0x4cff, %ax
    int     $0x21

// 4B00h: DS:DX = program, ES:BX = parameter block. Returns carry on
// failure; DOS 2 keeps no register but CS:IP, so SS:SP and DS are set again
// from CS. Ends the parent with 255 when the child cannot run.
run_child:
    mov     %sp, saved_stack
    mov     $0x4b00, %ax
    mov     $child_name, %dx
    mov     $parameters, %bx
    int     $0x21
    mov     %cs, %bx
    mov     %bx, %ds
    mov     %bx, %es
    mov     %bx, %ss
    mov     saved_stack, %sp
    jc      failed
    ret

// SI = text, DI = buffer. Copies the word that starts after any blanks at SI,
// NUL-terminated, and leaves SI at the blank or CR after it. Changes AL.
copy_word:
    lodsb
    cmp     $' ', %al
    je      copy_word
copy_character:
    cmp     $' ', %al
    je      word_copied
    cmp     $'\r', %al
    je      word_copied
    stosb
    lodsb
    jmp     copy_character
word_copied:
    dec     %si
    movb    $0, (%di)
    ret

// The parameter block of 4B00h: environment (0: the parent's), then far
// pointers to the command tail and to the two FCBs, the parent's own.
parameters:
    .word   0
    .word   child_tail
tail_segment:
    .word   0
    .word   0x5c
fcb1_segment:
    .word   0
    .word   0x6c
fcb2_segment:
    .word   0

hundred_bytes:
    .fill   100, 1, 'P'
output_handle:
    .word   0
saved_output:
    .word   0
saved_stack:
    .word   0
output_name:
    .fill   128, 1, 0
child_name:
    .fill   128, 1, 0
child_tail:
    .fill   128, 1, 0
