// The memory functions that the compiler may call even in freestanding code.
#include <string.h>

// Forwarding to memmove makes overlapping ranges work here too.
void* memcpy(void* destination, const void* source, size_t count)
{
    return memmove(destination, source, count);
}

void* memmove(void* destination, const void* source, size_t count)
{
    unsigned char* out = static_cast<unsigned char*>(destination);
    const unsigned char* in = static_cast<const unsigned char*>(source);
    // Moving 3 bytes up by one from the front would overwrite in[1] before it is read, so a
    // destination above the source is filled from the back.
    if (out < in) {
        for (size_t i = 0; i < count; ++i)
            out[i] = in[i];
    } else {
        // i stays one above the index, since an unsigned i >= 0 would never end the loop.
        for (size_t i = count; i > 0; --i)
            out[i - 1] = in[i - 1];
    }
    return destination;
}

void* memset(void* destination, int value, size_t count)
{
    unsigned char* out = static_cast<unsigned char*>(destination);
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<unsigned char>(value);
    return destination;
}

int memcmp(const void* a, const void* b, size_t count)
{
    // Compared as unsigned bytes, 0x80 ranks above 0x7f.
    const unsigned char* x = static_cast<const unsigned char*>(a);
    const unsigned char* y = static_cast<const unsigned char*>(b);
    for (size_t i = 0; i < count; ++i) {
        if (x[i] != y[i])
            return x[i] - y[i];
    }
    return 0;
}
