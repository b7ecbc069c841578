#include "core/run_lock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/file_helpers.h"

namespace {

// An exclusive lock of the whole file; `wait` blocks until it is free.
bool lock_file(int fd, bool wait)
{
    int result;
    do
        result = flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    while (result == -1 && errno == EINTR);
    return result == 0;
}

// The lock file opened for writing (made with the permissions the umask
// allows when missing), else for reading only: a lock file of another member
// of the group that this user may not write. A link is not followed, nor is
// a device or a pipe opened waiting for a writer.
int open_lock_file(std::string const& path)
{
    const int flags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = open(path.c_str(), O_RDWR | flags, 0666);
    if (fd >= 0 || errno != EACCES)
        return fd;
    fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        errno = EACCES;  // missing, in a folder this user cannot write
    return fd;
}

// Why the open file cannot serve as a lock file: empty when it is a regular file.
std::string not_a_lock_file(int fd)
{
    struct stat info;
    if (fstat(fd, &info) != 0)
        return std::strerror(errno);
    return not_regular_reason(info.st_mode);
}

}  // namespace

RunLock::RunLock(std::string const& path, void (*on_wait)(std::string const& path))
{
    fd_ = open_lock_file(path);
    std::string reason;
    if (fd_ < 0)
        reason = errno == ELOOP ? "a link, not a file" : std::strerror(errno);
    else
        reason = not_a_lock_file(fd_);
    if (!reason.empty()) {
        refusal_ = "cannot open the lock file " + path + ": " + reason;
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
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
    // A file system without locks: the run goes on as before.
    close(fd_);
    fd_ = -1;
}

RunLock::~RunLock()
{
    if (fd_ >= 0)
        close(fd_);
}
