// Feeds arbitrary command tails to the DOS start-up splitter and compares its
// arguments with a model written from the splitting rules alone.
//
// An input is the area at PSP:80h: a length byte, then up to 127 bytes of
// text. The splitter sees the text twice: once with the text's own length in
// a buffer of exactly that size, so that any read past the length is caught,
// and once as DOS leaves it, with whatever the length byte says in front of
// a full 127-byte text area padded with carriage returns. The tail is read
// as a Japanese DOS's start-up code reads it, with code page 932's lead bytes
// marked; bytes below 81h read as under every other DOS.
#include "command_line.h"
#include "path_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

bool lead_byte(char c)
{
    unsigned char byte = static_cast<unsigned char>(c);
    return (byte >= 0x81 && byte <= 0x9f) || (byte >= 0xe0 && byte <= 0xfc);
}

// The rules, one character at a time. A run of backslashes is held back until
// the character after it shows whether it ends at a double quote. The length
// byte is taken as the tail's length, so a carriage return inside it is an
// ordinary character. A lead byte and the byte after it are one ordinary
// character, whatever that byte is.
std::vector<std::string> model_split(const char* tail, size_t length)
{
    std::vector<std::string> arguments;
    std::string current;
    bool in_argument = false;
    bool quoted = false;
    size_t backslashes = 0;
    for (size_t i = 0; i < length; ++i) {
        char c = tail[i];
        if (lead_byte(c) && i + 1 < length) {
            current.append(backslashes, '\\');
            backslashes = 0;
            current += c;
            current += tail[++i];
            in_argument = true;
            continue;
        }
        if (c == '\\') {
            ++backslashes;
            in_argument = true;
            continue;
        }
        if (c == '"') {
            current.append(backslashes / 2, '\\');
            if (backslashes % 2 == 1)
                current += '"';
            else
                quoted = !quoted;
            backslashes = 0;
            in_argument = true;
            continue;
        }
        current.append(backslashes, '\\');
        backslashes = 0;
        if ((c == ' ' || c == '\t') && !quoted) {
            if (in_argument)
                arguments.push_back(current);
            current.clear();
            in_argument = false;
            continue;
        }
        current += c;
        in_argument = true;
    }
    current.append(backslashes, '\\');
    if (in_argument)
        arguments.push_back(current);
    return arguments;
}

[[noreturn]] void fail(const char* what, const char* tail, size_t length)
{
    std::fprintf(stderr, "%s; tail of %zu bytes:", what, length);
    for (size_t i = 0; i < length; ++i)
        std::fprintf(stderr, " %02x", static_cast<unsigned char>(tail[i]));
    std::fprintf(stderr, "\n");
    std::abort();
}

// main sees each argument up to its first NUL, so a NUL byte in the tail
// ends the argument it falls in.
std::string as_seen_by_main(const std::string& argument)
{
    return argument.substr(0, argument.find('\0'));
}

void check_split(const char* tail, int length, size_t model_length)
{
    static char program[] = "ZAPDIR";
    auto arguments = std::make_unique<command_line::Arguments>();
    std::memset(arguments.get(), 0xa5, sizeof *arguments);
    command_line::split(tail, length, program, *arguments);

    std::vector<std::string> expected = model_split(tail, model_length);
    constexpr int vector_size = sizeof arguments->vector / sizeof arguments->vector[0];
    const char* text_end = arguments->text + sizeof arguments->text;
    int count = arguments->count;
    if (count < 1 || count >= vector_size)
        fail("argument count outside the vector", tail, model_length);
    // The text area lies just before the vector, so running past it would
    // overwrite argv[0] first.
    if (arguments->vector[0] != program)
        fail("argv[0] is not the program name", tail, model_length);
    if (arguments->vector[count] != nullptr)
        fail("the vector does not end with a null pointer", tail, model_length);
    if (static_cast<size_t>(count - 1) != expected.size())
        fail("argument count differs from the model", tail, model_length);
    const char* previous_end = arguments->text;
    for (int i = 1; i < count; ++i) {
        const char* argument = arguments->vector[i];
        if (argument < previous_end || argument >= text_end)
            fail("argument outside the text area or overlapping", tail, model_length);
        const void* nul = std::memchr(argument, '\0', text_end - argument);
        if (nul == nullptr)
            fail("argument runs past the text area", tail, model_length);
        if (argument != as_seen_by_main(expected[i - 1]))
            fail("argument differs from the model", tail, model_length);
        previous_end = static_cast<const char*>(nul) + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (int byte = 0; byte < 256; ++byte)
        lead_bytes[byte] = lead_byte(static_cast<char>(byte));
    if (size == 0 || size > command_line::tail_max + 1)
        return 0;
    size_t text_length = size - 1;
    const char* text = reinterpret_cast<const char*>(data + 1);

    std::unique_ptr<char[]> exact(new char[text_length]);
    std::memcpy(exact.get(), text, text_length);
    check_split(exact.get(), static_cast<int>(text_length), text_length);

    std::unique_ptr<char[]> area(new char[command_line::tail_max]);
    std::memset(area.get(), '\r', command_line::tail_max);
    std::memcpy(area.get(), text, text_length);
    size_t length_byte = data[0];
    size_t counted = length_byte < command_line::tail_max ? length_byte : command_line::tail_max;
    check_split(area.get(), static_cast<int>(length_byte), counted);
    return 0;
}
