// Preloaded into drovexec by the end-to-end tests (LD_PRELOAD), as a disk
// that fails now and then would: renames (renameat, by which the program
// renames every file) numbered from DROV_FAIL_RENAMES_FROM to
// DROV_FAIL_RENAMES_TO, counted from 1 over the run, fail with EIO. Every
// other rename is the system's own.
#include <cerrno>
#include <cstdlib>

#include <dlfcn.h>
#include <stdio.h>

namespace {

using RenameFunction = int (*)(int, const char*, int, const char*);

int number_in(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::atoi(value) : 0;
}

}  // namespace

extern "C" int renameat(int from_dir, const char* from, int to_dir, const char* to)
{
    static RenameFunction const system_rename =
        reinterpret_cast<RenameFunction>(dlsym(RTLD_NEXT, "renameat"));
    static int renames = 0;
    ++renames;
    if (renames >= number_in("DROV_FAIL_RENAMES_FROM")
        && renames <= number_in("DROV_FAIL_RENAMES_TO")) {
        errno = EIO;
        return -1;
    }
    return system_rename(from_dir, from, to_dir, to);
}
