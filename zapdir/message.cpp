#include "message.h"

#include "exit_status.h"

#include <stdlib.h>

void refuse_path(const char* reason, const char* path)
{
    print_message(path_refused_opening, path);
    print_message(reason, "");
    exit(path_refused);
}
