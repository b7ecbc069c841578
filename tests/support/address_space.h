// Limits the address space of the calling process (a test's child) to what it
// uses now and `room` bytes more, so that an allocation beyond that fails as
// it would on a machine without the memory. Not under the address sanitizer,
// whose shadow memory needs far more.
#ifndef DROV_TESTS_SUPPORT_ADDRESS_SPACE_H
#define DROV_TESTS_SUPPORT_ADDRESS_SPACE_H

#include <fstream>

#include <sys/resource.h>
#include <unistd.h>

inline void limit_address_space(rlim_t room)
{
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit limit;
    limit.rlim_cur = limit.rlim_max =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + room;
    setrlimit(RLIMIT_AS, &limit);
}

#endif
