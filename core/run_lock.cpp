#include "core/run_lock.h"

#include <cerrno>

#include <sys/file.h>
#include <unistd.h>

#include "core/open_file.h"

bool lock_file(int fd, bool wait)
{
    int result;
    do
        result = flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    while (result == -1 && errno == EINTR);
    return result == 0;
}

RunLock::RunLock(std::string const& path, void (*on_wait)(std::string const& path))
{
    std::string reason;
    fd_ = open_file(path, FileUse::lock, reason).release();
    if (fd_ < 0) {
        refusal_ = "cannot open the lock file " + path + ": " + reason;
        return;
    }
    if (lock_file(fd_, false))
        return;
    if (errno == EWOULDBLOCK) {
        if (on_wait)
            on_wait(path);
        if (lock_file(fd_, true))
            return;
    }
    if (errno == EBADF) {
        // A network file system locks only a file open for writing: a lock
        // file that this user may only read would leave the run unlocked.
        refusal_ = "cannot lock the lock file " + path
                   + ": its file system locks only a file that the user may write";
        close(fd_);
        fd_ = -1;
        return;
    }
    // A file system without locks: the run goes on unlocked.
    close(fd_);
    fd_ = -1;
}

RunLock::~RunLock()
{
    if (fd_ >= 0)
        close(fd_);
}
