#include "path_text.h"

#include "dosfs.h"
#include "path.h"

bool lead_bytes[256];

namespace dosfs {

bool is_lead_byte(char c)
{
    return lead_bytes[static_cast<unsigned char>(c)];
}

// The scans that look for a separator step here, one call for the rule; a
// lead byte before the NUL is a character of its own, as DOS drops it.
[[gnu::noinline]] const char* after_character(const char* c)
{
    if (is_lead_byte(*c) && c[1] != '\0')
        ++c;
    return c + 1;
}

// Read a byte at a time from after the drive: a lead byte is neither a dot
// nor a separator, so the run of them ends before any second byte (which may
// be 5Ch) is read. The part names the root when the first other byte lies
// past it.
bool names_root(const char* path, int16_t p)
{
    const char* c = path;
    if (c[1] == ':')
        c += 2;
    if (!is_separator(*c))
        return false;
    while (*c == '.' || is_separator(*c))
        ++c;
    return c - path >= p;
}

// DOS 2.0 fails every call on a path with a doubled separator, and FreeDOS
// the removal of a directory named with a trailing one: each run becomes its
// first separator, so that the pattern, the names deleted and the directories
// the walk removes are the same on every DOS. A run that begins the path
// stays as typed, as DOS 3.1 and later hand "\\SERVER\SHARE" paths to a
// network redirector. The path is copied a byte at a time, the leading run as
// it stands, then each byte after a lead byte (but the NUL) marked as a
// character's second, which is never a separator: a run is told from the
// characters read, never from the bytes written, so that the copy may be made
// onto the path itself. Copying from the argument spares a copy beforehand.
void merge_separators(char* to, const char* from)
{
    while (is_separator(*from))
        *to++ = *from++;
    bool after_separator = false;
    bool second = false;
    for (; (*to = *from) != '\0'; ++from) {
        bool separator = !second && is_separator(*from);
        if (!separator || !after_separator)
            ++to;
        after_separator = separator;
        second = !second && is_lead_byte(*from);
    }
}

// A wildcard before a separator (or a drive's colon) would make the directory
// part a pattern, which the emulator's disk images match against directory
// names: the files of a directory nobody named would go.
bool valid_path(const char* path)
{
    bool wildcard = false;
    for (char c; (c = *path) != '\0'; path = next_character(path)) {
        if (c == '"' || (wildcard && (is_separator(c) || c == ':')))
            return false;
        if (c == '*' || c == '?')
            wildcard = true;
    }
    return true;
}

} // namespace dosfs
