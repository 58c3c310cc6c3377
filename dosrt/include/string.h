// The part of <string.h> the programs use, and the memory functions that
// the compiler may call on its own.
#pragma once

#include <stddef.h>

extern "C" {

size_t strlen(const char* s);

void* memcpy(void* destination, const void* source, size_t count);
void* memmove(void* destination, const void* source, size_t count);
void* memset(void* destination, int value, size_t count);
int memcmp(const void* a, const void* b, size_t count);
}
