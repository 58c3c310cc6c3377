// The C++ half of the start-up for a program whose main takes arguments: the
// argument vector, then main.
#include "command_line.h"

extern "C" char program_name[];

int main(int argc, char** argv);

namespace {

// The command tail's length byte and text at PSP:80h, which is also the
// default disk transfer area: splitting copies it before any find call.
const char* const command_tail = reinterpret_cast<const char*>(0x80);

command_line::Arguments arguments;

} // namespace

// Returns main's status to the start-up code, which ends the program with it.
extern "C" int start_program()
{
    command_line::split(command_tail + 1, static_cast<unsigned char>(command_tail[0]), program_name,
                        arguments);
    return main(arguments.count, arguments.vector);
}
