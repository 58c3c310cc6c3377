#include "exact_path.h"

#include <wchar.h>

namespace dosfs {
namespace {

bool append(WideBuffer path, size_t& n, const wchar_t* text, size_t count)
{
    if (n + count >= path.size)
        return false;
    for (size_t i = 0; i < count; ++i)
        path.text[n++] = text[i];
    path.text[n] = 0;
    return true;
}

// The index just past the count-th component of path after start, each
// component's leading separators skipped.
size_t past_components(const wchar_t* path, size_t start, int count)
{
    size_t i = start;
    for (; count > 0; --count) {
        while (is_separator(path[i]))
            ++i;
        while (path[i] != 0 && !is_separator(path[i]))
            ++i;
    }
    return i;
}

bool is_unc_device(const wchar_t* path)
{
    return path[4] == L'U' && path[5] == L'N' && path[6] == L'C' && is_separator(path[7]);
}

} // namespace

int drive_of(const wchar_t* path)
{
    wchar_t letter = path[0] >= L'a' && path[0] <= L'z' ? path[0] - L'a' + L'A' : path[0];
    if (letter < L'A' || letter > L'Z' || path[1] != L':' || path[2] != L'\\')
        return -1;
    return letter - L'A';
}

size_t start_length(const wchar_t* path)
{
    if (is_separator(path[0]) && is_separator(path[1])) {
        if ((path[2] == L'?' || path[2] == L'.') && is_separator(path[3]))
            return past_components(path, 4, is_unc_device(path) ? 3 : 1);
        return past_components(path, 2, 2);
    }
    if (path[0] != 0 && path[1] == L':')
        return is_separator(path[2]) ? 3 : 2;
    return is_separator(path[0]) ? 1 : 0;
}

bool resolution_start(const wchar_t* path, WideBuffer start)
{
    size_t typed = start_length(path);
    if (typed + 2 > start.size)
        return false;
    for (size_t i = 0; i < typed; ++i)
        start.text[i] = path[i];
    size_t s = typed;
    if (typed == 0 || (typed == 2 && path[1] == L':'))
        start.text[s++] = L'.';
    else if (!is_separator(start.text[s - 1]))
        start.text[s++] = L'\\';
    start.text[s] = 0;
    return true;
}

size_t exact_path(const wchar_t* resolved, const wchar_t* rest, WideBuffer device)
{
    const wchar_t* prefix = L"\\\\?\\";
    const wchar_t* full = resolved;
    if (resolved[0] == L'\\' && resolved[1] == L'\\') {
        if ((resolved[2] == L'?' || resolved[2] == L'.') && resolved[3] == L'\\') {
            full = resolved + 4;
        } else {
            prefix = L"\\\\?\\UNC\\";
            full = resolved + 2;
        }
    }
    wchar_t* path = device.text;
    size_t n = 0;
    if (!append(device, n, prefix, wcslen(prefix)) || !append(device, n, full, wcslen(full)))
        return 0;
    size_t root = past_components(path, 4, is_unc_device(path) ? 3 : 1);
    if (root == n && !append(device, n, L"\\", 1))
        return 0;
    ++root;
    while (n > root && path[n - 1] == L'\\')
        path[--n] = 0;
    for (const wchar_t* c = rest; *c != 0;) {
        while (is_separator(*c))
            ++c;
        size_t count = 0;
        while (c[count] != 0 && !is_separator(c[count]))
            ++count;
        if (count == 2 && c[0] == L'.' && c[1] == L'.') {
            while (n > root && path[n - 1] != L'\\')
                --n;
            if (n > root)
                --n;
            path[n] = 0;
        } else if (count > 1 || (count == 1 && c[0] != L'.')) {
            if ((path[n - 1] != L'\\' && !append(device, n, L"\\", 1)) ||
                !append(device, n, c, count))
                return 0;
        }
        c += count;
    }
    return root;
}

size_t last_separator(const wchar_t* device, size_t root)
{
    size_t end = wcslen(device);
    while (end > root && device[end - 1] != L'\\')
        --end;
    return end - 1;
}

size_t read_by_win32(const wchar_t* device, size_t root)
{
    size_t last = last_separator(device, root) + 1;
    size_t end = wcslen(device);
    size_t kept = end;
    while (kept > last && (device[kept - 1] == L'.' || device[kept - 1] == L' '))
        --kept;
    return kept == last ? end : kept;
}

} // namespace dosfs
