// Feeds arbitrary arguments of up to 127 characters to the directory-part
// computation and to the program's walk upward, in buffers of exactly the
// sizes that Zapdir gives them, and checks what the walk removes. Paths are
// read as a Japanese DOS reads them (code page 932's lead bytes marked), so
// that a byte 5Ch after a lead byte is never taken for a separator; bytes
// below 81h read as on every other system.
#include "directory_walk.h"
#include "dosfs.h"
#include "path.h"
#include "path_limits.h"
#include "path_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Every removal the walk asks for succeeds, so that it goes the whole way.
std::vector<std::string> removals;

bool dosfs::remove_directory(const char* path)
{
    removals.push_back(path);
    return true;
}

namespace {

bool separator(char c)
{
    return c == '\\' || c == '/';
}

bool lead_byte(char c)
{
    unsigned char byte = static_cast<unsigned char>(c);
    return (byte >= 0x81 && byte <= 0x9f) || (byte >= 0xe0 && byte <= 0xfc);
}

// Where each character of argument begins: a lead byte and the byte after it
// are one character, a lead byte that ends the argument one of its own.
std::vector<size_t> characters(const std::string& argument)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i < argument.size();
         i += lead_byte(argument[i]) && i + 1 < argument.size() ? 2 : 1)
        starts.push_back(i);
    return starts;
}

[[noreturn]] void fail(const char* what, const std::string& argument)
{
    std::fprintf(stderr, "%s; argument of %zu bytes:", what, argument.size());
    for (char c : argument)
        std::fprintf(stderr, " %02x", static_cast<unsigned char>(c));
    std::fprintf(stderr, "\n");
    std::abort();
}

// Up to and including the last separator read as a character; without one,
// a leading drive letter and colon.
size_t model_directory_part(const std::string& argument)
{
    size_t part = 0;
    for (size_t c : characters(argument))
        if (separator(argument[c]))
            part = c + 1;
    if (part != 0)
        return part;
    bool letter = argument.size() >= 2 && ((argument[0] >= 'A' && argument[0] <= 'Z') ||
                                           (argument[0] >= 'a' && argument[0] <= 'z'));
    return letter && argument[1] == ':' ? 2 : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (int byte = 0; byte < 256; ++byte)
        lead_bytes[byte] = lead_byte(static_cast<char>(byte));
    std::string argument(reinterpret_cast<const char*>(data), size);
    argument = argument.substr(0, argument.find('\0'));
    if (argument.size() > static_cast<size_t>(longest_path_units))
        return 0;

    std::unique_ptr<char[]> exact(new char[argument.size() + 1]);
    std::memcpy(exact.get(), argument.c_str(), argument.size() + 1);
    int16_t p = directory_part_length(exact.get());
    if (p < 0 || static_cast<size_t>(p) != model_directory_part(argument))
        fail("directory part differs from the model", argument);

    // The pattern buffer as Zapdir fills it: the argument, then the wildcard
    // over its file name. The search finds the same directory part in it.
    std::unique_ptr<char[]> pattern(new char[pattern_size]);
    std::memcpy(pattern.get(), argument.c_str(), argument.size() + 1);
    if (p + std::strlen("*.*") + 1 > static_cast<size_t>(pattern_size))
        fail("no room for the wildcard", argument);
    std::strcpy(pattern.get() + p, "*.*");
    if (directory_part_length(pattern.get()) != p)
        fail("the pattern's directory part differs from the argument's", argument);

    // Every directory removed is the directory part cut just before one of
    // its separators, the longest first, and no separator past index 0 is
    // skipped.
    std::string directory_part = argument.substr(0, p);
    std::vector<size_t> starts = characters(directory_part);
    std::vector<std::string> expected;
    for (size_t i = starts.size(); i-- > 0;)
        if (starts[i] > 0 && separator(directory_part[starts[i]]))
            expected.push_back(directory_part.substr(0, starts[i]));
    removals.clear();
    ExitStatus status = remove_directories(pattern.get(), p);
    if (removals != expected)
        fail("the walk removes other directories than the path's", argument);
    if (status != (expected.empty() ? no_directory_named : directories_removed))
        fail("the walk's status differs from what it removed", argument);
    return 0;
}
