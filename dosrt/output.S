// Standard output, a buffer written to handle 1 when full and at the end,
// and exit, which flushes it. Text mode: a line feed reaches the console or
// file as CR LF.
//
// The compiled code calls with calll and -mregparm=3: arguments in EAX, EDX
// and ECX (a variadic function finds all of its own on the stack), the
// result in EAX, and EBX, ESI, EDI and EBP kept. DS = SS, so an address on
// the stack is a data address too.

// The preprocessor defines i386 as 1, which would hide the architecture name.
#undef i386

    .code16
    .arch i386

    .section .bss.standard_output, "aw", @nobits
    .globl  standard_output
standard_output:
buffer_used:
    .skip   2
buffer:
    .skip   128
    .set    buffer_size, . - buffer

    .section .text.printf, "ax"
    .globl  printf
// Understands "%s" and literal text alone. The format lies above the return
// address and the three registers saved here, each argument 4 bytes above
// the one before.
printf:
    push    %ebx
    push    %esi
    push    %edi
    mov     %sp, %di
    mov     16(%di), %si
    add     $20, %di
format_character:
    lodsb
    cmp     $'%', %al
    jne     literal
    cmpb    $'s', (%si)
    jne     literal
    inc     %si
    push    %si
    mov     (%di), %si
    add     $4, %di
argument_character:
    lodsb
    test    %al, %al
    jz      argument_done
    call    put_character
    jmp     argument_character
argument_done:
    pop     %si
    jmp     format_character
literal:
    test    %al, %al
    jz      format_done
    call    put_character
    jmp     format_character
format_done:
    pop     %edi
    pop     %esi
    pop     %ebx
    retl

    .section .text.putchar, "ax"
    .globl  putchar
// EAX = character. Returns nothing the programs read.
putchar:
    push    %ebx
    call    put_character
    pop     %ebx
    retl

    .section .text.fflush, "ax"
    .globl  fflush
// There is one stream, so the argument is not read. Returns 0 when the
// whole buffer reached the handle, else -1.
fflush:
    push    %ebx
    call    write_buffer
    pop     %ebx
    neg     %cx
    sbb     %eax, %eax
    retl

    .section .text.exit, "ax"
    .globl  exit
// EAX = status, of which the caller sees the low byte as errorlevel.
exit:
    push    %ax
    call    write_buffer
    pop     %ax
    // 4Ch: AH = 4Ch, AL = status. Does not return.
    mov     $0x4c, %ah
    int     $0x21

    .section .text.standard_output, "ax"
// AL = character. Changes AX, BX, CX and DX.
put_character:
    cmp     $'\n', %al
    jne     put_byte
    mov     $'\r', %al
    call    put_byte
    mov     $'\n', %al
put_byte:
    mov     buffer_used, %bx
    mov     %al, buffer(%bx)
    inc     %bx
    mov     %bx, buffer_used
    cmp     $buffer_size, %bl
    je      write_buffer
    ret

// 40h: AH = 40h, BX = handle, CX = count, DS:DX = bytes. Returns carry set
// on failure and AX = error code, else AX = bytes written. Empties the
// buffer and leaves CX = 0 when every byte was written. Changes AX, BX, DX.
// An empty buffer makes no call: 40h with CX = 0 cuts the file at the
// handle's position, which would cut a parent's open file that the program
// inherited as its standard output.
write_buffer:
    xor     %cx, %cx
    xchg    %cx, buffer_used
    jcxz    written
    mov     $buffer, %dx
    mov     $1, %bx
    mov     $0x40, %ah
    int     $0x21
    jc      written
    sub     %ax, %cx
written:
    ret

    .section .note.GNU-stack, "", @progbits
