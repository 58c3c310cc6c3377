// TAIL.COM: appends the command tail it was given, the 128 bytes from PSP:80h
// (length byte, text, CR and whatever follows), to C:\OUT\TAILS.BIN, so that
// a test can see what the emulator's shell hands a program. Ends with
// errorlevel 0, or 1 when the file cannot be written.
    .code16
    .arch i8086
    .text
    .globl  _start
_start:
    // 3D01h: DS:DX = name, opened for writing. Returns carry set on failure,
    // else AX = handle.
    mov     $0x3d01, %ax
    mov     $log_name, %dx
    int     $0x21
    jnc     opened
    // 3Ch: CX = attributes, DS:DX = name. Returns carry or AX = handle.
    mov     $0x3c, %ah
    xor     %cx, %cx
    int     $0x21
    jc      failed
opened:
    mov     %ax, %bx
    // 4202h: BX = handle, CX:DX = 0 from the end. Returns DX:AX = position.
    mov     $0x4202, %ax
    xor     %cx, %cx
    xor     %dx, %dx
    int     $0x21
    // 40h: BX = handle, CX = count, DS:DX = bytes. Returns carry or AX = count.
    mov     $0x40, %ah
    mov     $128, %cx
    mov     $0x80, %dx
    int     $0x21
    jc      failed
    // 3Eh: BX = handle.
    mov     $0x3e, %ah
    int     $0x21
    mov     $0x4c00, %ax
    int     $0x21
failed:
    mov     $0x4c01, %ax
    int     $0x21

log_name:
    .asciz  "C:\\OUT\\TAILS.BIN"
