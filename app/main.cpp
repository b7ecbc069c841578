#include <cstdio>
#include <new>

#include "app/startup.h"

// Memory that runs out outside a project's run or a translation (each of
// which ends with its own reason) ends the program with a failure status.
int main(int argc, char** argv)
{
    try {
        return drovexec_main(argc, argv);
    } catch (std::bad_alloc const&) {
        std::fputs("drovexec: not enough memory\n", stderr);
        return 1;
    }
}
