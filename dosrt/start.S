// Start-up code of a DOS program: MZ entry with CS = DS = ES = SS = PSP.
//
// The processor and DOS version checks come first and use only 8086
// instructions, so that an older machine or DOS is turned away cleanly
// before the first 386 instruction. PROGRAM_NAME names the program in the
// processor message and in argv[0]; PROGRAM_ENTRY is main itself when the
// program takes no arguments, else start_program, which splits the command
// tail into program_arguments. Either way main is called from here, through
// its symbol, as C++ forbids a program to call main itself.

// The preprocessor defines i386 as 1, which would hide the architecture name.
#undef i386

    .code16
    .section .text.start, "ax"
    .globl start
start:
    .arch i8086
    // Flag bits 12-15 read as 1111 on an 8086, whatever is written; on a
    // 286 in real mode they read as 0000. A 386 or later lets bits 12-14
    // be set and reads bit 15 as 0, so writing 0111 with bits 8-11 clear
    // reads back 70h in the high byte there alone. The original flags,
    // pushed first, are restored either way.
    pushf
    mov     $0x70, %ah
    push    %ax
    popf
    pushf
    pop     %ax
    popf
    cmp     $0x70, %ah
    jne     too_old_processor

    // 30h: AL = major version, and 0 on DOS 1, which lacks most services
    // the programs use; AH, BX and CX change too.
    mov     $0x30, %ah
    int     $0x21
    cmp     $2, %al
    jb      end_at_once

    .arch i386
    // DOS does not clear the memory beyond the load image, so .bss is
    // zeroed here; ES = DS already, and the compiler expects DF clear.
    cld
    mov     $__bss_start, %di
    mov     $__bss_size, %cx
    xor     %al, %al
    rep stosb
    .ifnc   PROGRAM_ENTRY, main
    // 6300h: DS:SI = the code page's lead-byte ranges, pairs of a first and
    // a last byte ended by a 0, in a segment of DOS's; AL changes too. The
    // paths in the command tail are read through them, so they are marked
    // in lead_bytes (through ES, the program's segment) before the tail is
    // split. DS:SI is preset to lead_bytes itself, whose entry 0 is 0 and
    // stays 0: an empty list, which a DOS without the call (2.0) leaves.
    mov     $lead_bytes, %si
    push    %ds
    mov     $0x6300, %ax
    int     $0x21
    xor     %bx, %bx
next_range:
    lodsw
    test    %al, %al
    jz      ranges_marked
mark_lead_byte:
    mov     %al, %bl
    movb    $1, %es:lead_bytes(%bx)
    inc     %al
    cmp     %ah, %bl
    jb      mark_lead_byte
    jmp     next_range
ranges_marked:
    pop     %ds
    .endif
    // The compiled code addresses the stack through ESP, whose top half
    // DOS leaves undefined.
    movzwl  %sp, %esp
    // Compiled with -mregparm=3, main takes argc in EAX and argv in EDX
    // and returns its status in EAX, where exit takes its argument.
    // start_program returns argc; argv is the vector 128 bytes into
    // program_arguments, as start_program.cpp asserts.
    calll   PROGRAM_ENTRY
    .ifnc   PROGRAM_ENTRY, main
    movl    $program_arguments + 128, %edx
    calll   main
    .endif
    jmp     exit

    .arch i8086
too_old_processor:
    // 09h: DS:DX = '$'-terminated text; exists since DOS 1.
    mov     $too_old_message, %dx
    mov     $0x09, %ah
    int     $0x21
end_at_once:
    // Int 20h ends the program on every DOS, since CS = PSP here; the
    // errorlevel it leaves is 0.
    int     $0x20

    .section .rodata.too_old_message, "a"
too_old_message:
    .ascii  PROGRAM_NAME, " needs a 386\r\n$"

    .section .data.program_name, "aw"
    .globl  program_name
program_name:
    .asciz  PROGRAM_NAME

    .section .note.GNU-stack, "", @progbits
