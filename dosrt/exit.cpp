#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

// 4Ch: AH = 4Ch, AL = status. Does not return.
[[noreturn]] void dos_terminate(uint8_t status)
{
    asm volatile("int $0x21" : : "a"(0x4c00 | status));
    __builtin_unreachable();
}

} // namespace

void exit(int status)
{
    fflush(stdout);
    dos_terminate(static_cast<uint8_t>(status));
}
