#include "message.h"

#include "exit_status.h"

#include <stdlib.h>

void refuse_path(const char* format, const char* path)
{
    print_message(format, path);
    exit(path_refused);
}
