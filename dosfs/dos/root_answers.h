// How the DOS services tell a root from a subdirectory: by what two finds
// (directory, hidden and system attributes) answer for the directory followed
// by "." and by "..". Kept apart from the int 21h calls so that the decision
// is tested on the host with the answers each DOS was measured to give.
#pragma once

namespace dosfs {

// dot and dot_dot are the names found for "DIR\." and "DIR\..", nullptr when
// nothing was found. Nothing found for "DIR\." is a root (a FAT root holds no
// "." entry). FreeDOS and DOSBox's disk images read "DIR\." as DIR and answer
// with its own name: a subdirectory. DOS 2.x answers with the subdirectory's
// own "." and ".." entries, DOSBox's host folders with "." for both at their
// root, where a "." entry tells nothing; so "." marks a subdirectory only when
// ".." follows it. Every answer that fits neither counts as a root, whose
// files are kept.
constexpr bool answers_mark_root(const char* dot, const char* dot_dot)
{
    if (dot == nullptr)
        return true;
    if (dot[0] != '.' || dot[1] != '\0')
        return false;
    return dot_dot == nullptr || dot_dot[0] != '.' || dot_dot[1] != '.' || dot_dot[2] != '\0';
}

} // namespace dosfs
