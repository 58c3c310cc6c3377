// strncpy, which copies and pads in one pass of string instructions.
//
// Called with calll and -mregparm=3: EAX = destination, EDX = source, ECX =
// count; returns the destination in EAX and keeps ESI and EDI. ES = DS and
// DF is clear, as the compiled code expects throughout.

// The preprocessor defines i386 as 1, which would hide the architecture name.
#undef i386

    .code16
    .arch i386

    .section .text.strncpy, "ax"
    .globl  strncpy
// As in C: the rest of the count, past the end of source, is filled with
// NULs. The NUL that ends the copy is left in AL for the filling.
strncpy:
    push    %edi
    push    %esi
    push    %eax
    mov     %ax, %di
    mov     %dx, %si
    jcxz    copied
copy:
    lodsb
    stosb
    test    %al, %al
    loopnz  copy
    rep stosb
copied:
    pop     %eax
    pop     %esi
    pop     %edi
    retl

    .section .note.GNU-stack, "", @progbits
