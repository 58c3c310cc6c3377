// OTHERDOS.COM ANSWER CHILD [TAIL]: runs CHILD with TAIL through 4B00h while
// int 21h answers some calls as another DOS does, so that a child meets
// under the emulator what only that DOS shows. ANSWER is letters, then a
// digit or not:
//   F  3305h (the boot drive) returns AL=FFh, as DOS before 4.0 does;
//   P  4Eh, 41h and 3Ah refuse a path with a doubled separator, or with a
//      trailing one other than "\" and "X:\", as MS-DOS 2.0 does (4Eh with
//      AX=2, the others with AX=3);
//   D  4Eh answers "DIR\." and "DIR\.." with entries named "." and ".." in a
//      subdirectory, as MS-DOS 2.0 does, on the emulator's disk images;
//   R  as D, and at a root too, as MS-DOS 2.0 does where a damaged root
//      directory lists "." and ".." entries;
//   I  41h reports success and deletes nothing, as every DOS does after
//      Ignore at the critical-error prompt;
//   a digit: 3305h returns that DL; without one DL stays as the caller set
//      it, as MS-DOS 2.0 leaves it.
// Without F or a digit 3305h gets the emulator's own answer (DL=3, C:).
// Every other call goes on to DOS, the program's own 4B00h and 2521h
// straight to the previous handler. Ends with the child's errorlevel, or 255
// when a call of its own fails.
    .code16
    .arch i8086
    .include "child.inc"
    .text
    .globl  _start
_start:
    child_command_line answer, tail

    // ANSWER: letters, then a digit or not.
    mov     $answer, %si
read_answer:
    lodsb
    cmp     $'F', %al
    jne     1f
    movb    $1, answer_ff
    jmp     read_answer
1:
    cmp     $'P', %al
    jne     2f
    movb    $1, check_paths
    jmp     read_answer
2:
    cmp     $'D', %al
    jne     3f
    movb    $1, dot_answers
    jmp     read_answer
3:
    cmp     $'R', %al
    jne     4f
    movb    $1, dot_answers
    movb    $1, root_dots
    jmp     read_answer
4:
    cmp     $'I', %al
    jne     5f
    movb    $1, ignore_deletions
    jmp     read_answer
5:
    sub     $'0', %al
    cmp     $9, %al
    ja      hook
    mov     %al, answer_dl
    movb    $1, answer_sets_dl

hook:
    child_exec_hooked other_dos_call, previous
    jc      failed
    child_end

// The hook: the calls that ANSWER names get its answer, every other call
// goes on with every register and flag as the caller left them. ANSWER's
// choices are reached through CS, as DS is the caller's; the path is at the
// caller's DS:DX.
other_dos_call:
    cmp     $0x3305, %ax
    je      answer_boot_drive
    cmpb    $0, %cs:ignore_deletions
    je      1f
    cmp     $0x41, %ah
    je      deletion_ignored
1:
    cmpb    $0, %cs:check_paths
    je      dot_names
    cmp     $0x4e, %ah
    je      check_path
    cmp     $0x41, %ah
    je      check_path
    cmp     $0x3a, %ah
    jne     pass_on
check_path:
    // BL: the character before was a separator; CX: the path's length.
    push    %si
    push    %bx
    push    %cx
    mov     %dx, %si
    xor     %bx, %bx
    xor     %cx, %cx
next_character:
    mov     (%si), %bl
    inc     %si
    test    %bl, %bl
    jz      path_end
    inc     %cx
    cmp     $'\\', %bl
    je      separator
    cmp     $'/', %bl
    je      separator
    xor     %bh, %bh
    jmp     next_character
separator:
    test    %bh, %bh
    jnz     refuse_path
    mov     $1, %bh
    jmp     next_character
path_end:
    test    %bh, %bh
    jz      path_taken
    // A trailing separator: "\" and "X:\" alone are roots.
    cmp     $1, %cx
    je      path_taken
    cmp     $3, %cx
    jne     refuse_path
    mov     %dx, %si
    cmpb    $':', 1(%si)
    je      path_taken
refuse_path:
    pop     %cx
    pop     %bx
    pop     %si
    cmp     $0x4e, %ah
    mov     $2, %ax
    je      1f
    mov     $3, %ax
1:
    // The carry, in the flags that iret takes back.
    push    %bp
    mov     %sp, %bp
    orw     $1, 6(%bp)
    pop     %bp
    iret
path_taken:
    pop     %cx
    pop     %bx
    pop     %si
dot_names:
    cmp     $0x4e, %ah
    jne     pass_on
    cmpb    $0, %cs:dot_answers
    jne     find_dot_name
pass_on:
    ljmp    *%cs:previous

// 4Eh of a path whose last component is "." or "..", answered as MS-DOS 2.0
// does where the emulator answers "DIR\." with DIR's own name and
// "DIR\.." with nothing: "DIR\." is found as the emulator finds it, and
// then named "."; "DIR\.." is found as "DIR\." would be, and named "..".
// A root, where the emulator's disk images find nothing for either, stays
// so, unless R makes it list both entries: the transfer area then gets a
// record of its own, a directory named "." or "..", with the search bytes
// cleared. A missing directory is answered as a root would be.
// DI: the last component; BH: 1 for ".", 2 for ".."; BL: a character.
find_dot_name:
    push    %bp
    mov     %sp, %bp
    push    %si
    push    %di
    push    %bx
    mov     %dx, %si
    mov     %dx, %di
next_name_character:
    mov     (%si), %bl
    inc     %si
    test    %bl, %bl
    jz      last_component
    cmp     $'\\', %bl
    je      component_start
    cmp     $'/', %bl
    je      component_start
    cmp     $':', %bl
    jne     next_name_character
component_start:
    mov     %si, %di
    jmp     next_name_character
last_component:
    cmpb    $'.', (%di)
    jne     no_dot_name
    mov     $1, %bh
    cmpb    $0, 1(%di)
    je      find_it
    cmpb    $'.', 1(%di)
    jne     no_dot_name
    cmpb    $0, 2(%di)
    jne     no_dot_name
    mov     $2, %bh
    movb    $0, 1(%di)
find_it:
    pushf
    lcall   *%cs:previous
    pushf
    cmp     $2, %bh
    jne     1f
    movb    $'.', 1(%di)
1:
    popf
    jnc     name_dot_entry
    cmpb    $0, %cs:root_dots
    je      dot_name_missing
    // A root's entry, made up: 2Fh: ES:BX = the transfer area.
    push    %es
    push    %ax
    push    %bx
    push    %cx
    push    %di
    mov     $0x2f, %ah
    pushf
    lcall   *%cs:previous
    mov     %bx, %di
    mov     $30 / 2, %cx
    xor     %ax, %ax
    cld
    rep     stosw
    movb    $0x10, %es:21(%bx)
    pop     %di
    pop     %cx
    jmp     1f
name_dot_entry:
    // Found: the record's name becomes "." or "..". 2Fh: ES:BX = the
    // transfer area.
    push    %es
    push    %ax
    push    %bx
    mov     $0x2f, %ah
    pushf
    lcall   *%cs:previous
1:
    pop     %ax
    movw    $0x002e, %es:30(%bx)
    cmp     $1, %ah
    je      2f
    movw    $0x2e2e, %es:30(%bx)
    movb    $0, %es:32(%bx)
2:
    pop     %ax
    pop     %es
    andw    $0xfffe, 6(%bp)
    jmp     dot_name_answered
dot_name_missing:
    orw     $1, 6(%bp)
dot_name_answered:
    pop     %bx
    pop     %di
    pop     %si
    pop     %bp
    iret
no_dot_name:
    pop     %bx
    pop     %di
    pop     %si
    pop     %bp
    jmp     pass_on
// 41h: carry clear, as the deletion was reported done.
deletion_ignored:
    push    %bp
    mov     %sp, %bp
    andw    $0xfffe, 6(%bp)
    pop     %bp
    iret
answer_boot_drive:
    cmpb    $0, %cs:answer_ff
    jne     1f
    cmpb    $0, %cs:answer_sets_dl
    je      pass_on
1:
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
check_paths:
    .byte   0
dot_answers:
    .byte   0
root_dots:
    .byte   0
ignore_deletions:
    .byte   0
answer_sets_dl:
    .byte   0
answer_dl:
    .byte   0
answer:
    .fill   128, 1, 0
    child_buffers
