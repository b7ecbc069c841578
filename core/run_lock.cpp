#include "core/run_lock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A write lock on the whole file; `wait` blocks until it is free.
bool lock_file(int fd, bool wait)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    int result;
    do
        result = fcntl(fd, wait ? F_SETLKW : F_SETLK, &lock);
    while (result == -1 && errno == EINTR);
    return result == 0;
}

}  // namespace

RunLock::RunLock(std::string const& path, void (*on_wait)(std::string const& path))
{
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        refusal_ = "cannot open the lock file " + path + ": " + std::strerror(errno);
        return;
    }
    if (lock_file(fd_, false))
        return;
    if (errno == EACCES || errno == EAGAIN) {
        on_wait(path);
        if (lock_file(fd_, true))
            return;
    }
    // A file system without locks: the run goes on as before.
    close(fd_);
    fd_ = -1;
}

RunLock::~RunLock()
{
    if (fd_ >= 0)
        close(fd_);
}
