/* A DOS program as an MZ executable that is laid out like a .COM file.
 *
 * The 32-byte header is written here. Its CS and SS are FFF0h relative to
 * the load segment, which sits 10h paragraphs above the PSP, so at entry
 * CS = SS = PSP, and the code is linked at 100h, right after the PSP. No
 * relocation is needed. The image is followed by .bss and the stack, which
 * DOS provides as the extra memory the header asks for: exactly that
 * amount, not all free memory, so the minimum and the maximum are equal.
 *
 * ld collects no garbage sections when it writes a flat binary, so it
 * writes ELF and objcopy -O binary turns that into the file, laid out by
 * load address: the header at 0, the image right after it.
 */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(start)

stack_size = 2048;
header_size = 32;

SECTIONS
{
    .header 0 : AT(0)
    {
        SHORT(0x5a4d)                                   /* "MZ" */
        SHORT(file_size % 512)                          /* bytes in the last page */
        SHORT((file_size + 511) / 512)                  /* pages of 512 bytes */
        SHORT(0)                                        /* relocations */
        SHORT(header_size / 16)                         /* header paragraphs */
        SHORT(extra_paragraphs)                         /* minimum extra paragraphs */
        SHORT(extra_paragraphs)                         /* maximum extra paragraphs */
        SHORT(0xfff0)                                   /* SS */
        SHORT(stack_top)                                /* SP */
        SHORT(0)                                        /* checksum, unused */
        SHORT(start)                                    /* IP */
        SHORT(0xfff0)                                   /* CS */
        SHORT(0x1c)                                     /* relocation table */
        SHORT(0)                                        /* overlay */
        LONG(0)
    }

    .image 0x100 : AT(header_size)
    {
        KEEP(*(.text.start))
        *(.text.startup .text.startup.*)
        *(.text .text.*)
        *(.rodata .rodata.*)
        *(.data .data.*)
        /* Constructors of globals would need running; none may exist. */
        init_array_start = .;
        KEEP(*(.init_array .init_array.* .ctors .ctors.*))
        init_array_end = .;
    }
    image_end = .;

    /* The i386 linker makes these for dynamic linking; nothing here uses them. */
    .dynamic_linking (NOLOAD) :
    {
        *(.got .got.plt .igot.plt .iplt .rel.*)
    }

    /* DOS rounds the load image up to whole paragraphs and gives the extra
     * memory from there on. */
    image_paragraphs_end = ALIGN(image_end, 16);
    .bss image_paragraphs_end (NOLOAD) :
    {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(16);
        __bss_end = .;
    }
    __bss_size = __bss_end - __bss_start;
    stack_top = __bss_end + stack_size;

    file_size = header_size + image_end - 0x100;
    extra_paragraphs = (stack_top - image_paragraphs_end) / 16;

    /DISCARD/ :
    {
        *(.comment)
        *(.note .note.*)
        *(.eh_frame .eh_frame_hdr)
    }
}

ASSERT(SIZEOF(.dynamic_linking) == 0, "the program needs dynamic linking")
ASSERT(init_array_start == init_array_end, "global constructors are not supported")
ASSERT(stack_top <= 0x10000, "image, .bss and stack pass 64 KiB")
ASSERT(start == 0x100, "the start-up code must come first")
