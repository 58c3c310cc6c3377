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
    .include "child.inc"
    .text
    .globl  _start
_start:
    child_command_line output_name, tail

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
    child_end

// Runs CHILD with TAIL and ends the parent with 255 when it cannot run.
// Changes every register but CS, DS, ES, SS and SP.
run_child:
    child_exec
    jc      failed
    ret

    child_copy_word
    child_parameters

hundred_bytes:
    .fill   100, 1, 'P'
output_handle:
    .word   0
saved_output:
    .word   0
output_name:
    .fill   128, 1, 0
    child_buffers
