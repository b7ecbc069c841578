#include <csignal>
#include <cstdio>
#include <new>

#include "app/startup.h"

// Memory that runs out outside a project's run or a translation (each of
// which ends with its own reason) ends the program with a failure status.
int main(int argc, char** argv)
{
    // A file that outgrows the file-size limit would otherwise kill the
    // program without a word, its results cut and the rest of the run list
    // not run: ignored, the write fails ("File too large") like any other.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        return drovexec_main(argc, argv);
    } catch (std::bad_alloc const&) {
        std::fputs("drovexec: not enough memory\n", stderr);
        return 1;
    }
}
