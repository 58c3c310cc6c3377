// The C++ half of the start-up for a program whose main takes arguments: the
// command tail split into the argument vector, which the start-up code then
// passes to main, as a program may not call main itself.
#include "command_line.h"

#include <stddef.h>

extern "C" char program_name[];

// The start-up code names the vector by this object's symbol and the
// vector's offset in it.
extern "C" command_line::Arguments program_arguments;
command_line::Arguments program_arguments;
static_assert(offsetof(command_line::Arguments, vector) == 128, "start.S passes this offset");

namespace {

// The command tail's length byte and text at PSP:80h, split into the
// argument vector before main runs.
const char* const command_tail = reinterpret_cast<const char*>(0x80);

} // namespace

// Returns argc in EAX, where -mregparm=3 has main take it.
extern "C" int start_program()
{
    command_line::split(command_tail + 1, static_cast<unsigned char>(command_tail[0]), program_name,
                        program_arguments);
    return program_arguments.count;
}
