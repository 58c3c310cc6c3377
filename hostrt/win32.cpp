// The process set-up that Windows gives the programs before main, as the
// start-up code does on DOS, and their standard output. It is linked as an
// object of each program, since a static library would drop an object that
// only runs a constructor.
//
// The programs' putchar and fflush are these, as on DOS they are the DOS
// runtime's: the C runtime's own write text-mode output to a console
// through its locale, not the console's code page (Wine's show the UTF-8 of
// "Ωμέγα" as "Î©Î¼Î­Î³Î±", even after "chcp 65001"). Each line goes out
// whole, each line feed as CR LF, so that no character is split between two
// writes. At a console it is written as UTF-16 with WriteConsoleW, which
// shows every character whatever the console's code page: the code page is
// the user's, and a program that changed it could not be sure to put it back
// (Ctrl+C ends a process with no destructor run, and two programs sharing a
// console would each put back what the other set). Anywhere else (a file, a
// pipe, NUL) the UTF-8 bytes go to the handle with WriteFile.
#include <stdio.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// The longest line a program prints: a message naming the longest path
// Windows takes, or Telcwd's line with the longest current directory, each of
// at most 32,767 UTF-16 units of 3 bytes of UTF-8, with its text and CR LF.
constexpr DWORD longest_line = 3 * 32767 + 256;

// The line written so far, up to its line feed. A failed or short write ends
// the output: what follows is not written, and fflush reports it, as the
// flush that ends Telcwd did of the C runtime's buffer.
struct StandardOutput {
    HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    bool console = is_console(handle);
    bool failed = false;
    DWORD used = 0;
    char line[longest_line];
    wchar_t wide[longest_line];

    static bool is_console(HANDLE handle)
    {
        DWORD mode;
        return GetConsoleMode(handle, &mode) != 0;
    }

    // Whether the first count bytes of the line went out whole: at a console
    // as the UTF-16 of their UTF-8, where a byte that is not UTF-8 shows as
    // U+FFFD, and elsewhere as they are.
    bool written(DWORD count)
    {
        DWORD done = 0;
        if (!console)
            return WriteFile(handle, line, count, &done, nullptr) && done == count;
        int units = MultiByteToWideChar(CP_UTF8, 0, line, static_cast<int>(count), wide,
                                        static_cast<int>(longest_line));
        return units > 0 &&
               WriteConsoleW(handle, wide, static_cast<DWORD>(units), &done, nullptr) &&
               done == static_cast<DWORD>(units);
    }

    // Writes the first count bytes of the line and keeps the rest.
    void write(DWORD count)
    {
        if (count > 0 && !failed && !written(count))
            failed = true;
        used -= count;
        for (DWORD i = 0; i < used; ++i)
            line[i] = line[count + i];
    }

    void put(char c)
    {
        if (c == '\n') {
            line[used++] = '\r';
            line[used++] = '\n';
            write(used);
            return;
        }
        line[used++] = c;
        if (used + 2 >= sizeof line)
            write(whole_characters());
    }

    // The length of the line's longest beginning that ends with a whole
    // UTF-8 character: a line longer than any the programs print is written
    // in pieces, never between the bytes of one character.
    DWORD whole_characters() const
    {
        DWORD lead = used;
        while (lead > 0 && used - lead < 3 && (line[lead - 1] & 0xc0) == 0x80)
            --lead;
        if (lead == 0)
            return used;
        unsigned char first = static_cast<unsigned char>(line[lead - 1]);
        DWORD length = first >= 0xf0 ? 4 : first >= 0xe0 ? 3 : first >= 0xc0 ? 2 : 1;
        return used - (lead - 1) >= length ? used : lead - 1;
    }
} standard_output;

} // namespace

int putchar(int c)
{
    standard_output.put(static_cast<char>(c));
    return static_cast<unsigned char>(c);
}

// The programs write standard output alone, whatever stream they name.
int fflush(FILE*)
{
    standard_output.write(standard_output.used);
    return standard_output.failed ? EOF : 0;
}
