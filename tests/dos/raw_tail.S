// RAWTAIL.COM FILE CHILD: runs CHILD through 4B00h with the command tail that
// FILE holds, its first 128 bytes exactly as the child is to find them at
// PSP:80h: the length byte and whatever text follows, with or without a
// carriage return. A shell that does not cut a long line (FreeDOS's) hands a
// program such a tail; the emulator's shell never makes one, but its 4B00h
// passes one on unchanged. Standard output is the child's too. Ends with the
// child's errorlevel, or 255 when a call fails.
    .code16
    .arch i8086
    .include "child.inc"
    .text
    .globl  _start
_start:
    child_command_line tail_file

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

    child_exec
    jc      failed

    child_end

    child_copy_word
    child_parameters
tail_file:
    .fill   128, 1, 0
    child_buffers
