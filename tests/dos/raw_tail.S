// RAWTAIL.COM FILE CHILD: runs CHILD through 4B00h with the command tail that
// FILE holds, its first 128 bytes exactly as the child is to find them at
// PSP:80h: the length byte and whatever text follows, with or without a
// carriage return. A shell that does not cut a long line (FreeDOS's) hands a
// program such a tail; the emulator's shell never makes one, but its 4B00h
// passes one on unchanged. Standard output is the child's too. Ends with the
// child's errorlevel, or 255 when a call fails.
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
    mov     $tail_file, %di
    call    copy_word
    mov     $child_name, %di
    call    copy_word
    mov     %cs, tail_segment
    mov     %cs, fcb1_segment
    mov     %cs, fcb2_segment

    // 3D00h: DS:DX = name, opened for reading. Returns carry or AX = handle.
    mov     $0x3d00, %ax
    mov     $tail_file, %dx
    int     $0x21
    jc      failed
    // 3Fh: BX = handle, CX = count, DS:DX = buffer. Returns carry or AX =
    // the count read, which must be all of it.
    mov     %ax, %bx
    mov     $0x3f, %ah
    mov     $128, %cx
    mov     $child_tail, %dx
    int     $0x21
    jc      failed
    cmp     $128, %ax
    jne     failed
    // 3Eh: BX = handle. Returns carry on failure.
    mov     $0x3e, %ah
    int     $0x21
    jc      failed

    // 4B00h: DS:DX = program, ES:BX = parameter block. Returns carry on
    // failure; DOS 2 keeps no register but CS:IP, so SS:SP and DS are set
    // again from CS.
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

    // 4Dh: returns AL = the child's errorlevel, AH = how it ended.
    mov     $0x4d, %ah
    int     $0x21
    mov     $0x4c, %ah
    int     $0x21
failed:
    mov     $0x4cff, %ax
    int     $0x21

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

saved_stack:
    .word   0
tail_file:
    .fill   128, 1, 0
child_name:
    .fill   128, 1, 0
child_tail:
    .fill   128, 1, 0
