#include "app/command_line.h"

#include <cstdio>

namespace mobtown {

int RunCommandLine(int, char**) {
    std::fprintf(stderr, "usage: mobtown play|run|validate\n");
    return 2;
}

}  // namespace mobtown
