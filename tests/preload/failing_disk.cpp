// Preloaded into drovexec by the end-to-end tests (LD_PRELOAD), as a failing
// disk or a network file system would: the n-th read, open or look of one
// file fails (or, at a read or an open, a file is renamed, or at a read the
// file cut or rewritten, right then), renames fail, or writes to a file,
// reservations of its room or its closes fail; or the run is held right
// after it cuts a file, as a busy system would hold it a moment.
//
//   DROV_FAIL_READ_FILE     the file: a path, or the end of one ("south.txt")
//   DROV_FAIL_READ_AT       n, counted over every descriptor open on that file
//                           and over read and pread (a look at the file's end)
//   DROV_FAIL_READ_ERROR    the errno given (5, EIO, by default; 4, EINTR,
//                           shows that an interrupted read is tried again)
//   DROV_RENAME_AT_READ     "FROM|TO": the n-th read does not fail; FROM is
//                           renamed TO just before it, as another member of a
//                           lab group would while the run goes on
//   DROV_CUT_AT_READ        bytes: the n-th read does not fail; the file is
//                           cut to that size just before it, as by another
//                           process that writes it anew
//   DROV_REWRITE_AT_READ    text: the n-th read does not fail; the text is
//                           written over the file's start just before it, its
//                           size kept, so that only its bytes and times change
//   DROV_FAIL_RENAMES_FROM  the renames (renameat, by which the program
//   DROV_FAIL_RENAMES_TO    renames every file) numbered from FROM to TO,
//                           counted from 1 over the run, fail with EIO
//   DROV_FAIL_OPEN_FILE     the file whose n-th open (open, openat; the opens
//   DROV_FAIL_OPEN_AT       by path only, O_PATH, of a walk included) fails,
//                           named as DROV_FAIL_READ_FILE; a name opened
//                           relative to an open folder is that folder's path
//                           and the name; "%p" in it stands for the process
//                           id (a part file of its own, "table.%p.part")
//   DROV_FAIL_OPEN_MAKING   1: only the opens that may make the file
//                           (O_CREAT) are counted, the n-th of them fails
//   DROV_RENAME_AT_OPEN     "FROM|TO": the n-th open of DROV_FAIL_OPEN_FILE
//                           does not fail; FROM is renamed TO just before it,
//                           as an editor saving the file anew would
//   DROV_FAIL_LOOK_FILE     the file whose n-th look (stat, fstatat by its
//   DROV_FAIL_LOOK_AT       name, fstat by a descriptor open on it) fails
//   The errno of a failed open or look is DROV_FAIL_READ_ERROR's.
//   DROV_FAIL_WRITE_FILE    the file (named as DROV_FAIL_READ_FILE) whose
//   DROV_FAIL_WRITES_FROM   writes (write, pwrite) numbered from FROM to TO,
//   DROV_FAIL_WRITES_TO     counted from 1 over every descriptor open on it,
//                           fail, writing nothing
//   DROV_FAIL_WRITE_ERROR   their errno (5, EIO, by default; 28, ENOSPC, as
//                           a full disk)
//   DROV_FAIL_RESERVE_FILE  the file whose reservations of room (fallocate)
//   DROV_FAIL_RESERVES_FROM numbered from FROM to TO fail, counted as its
//   DROV_FAIL_RESERVES_TO   writes
//   DROV_FAIL_RESERVE_ERROR their errno (5, EIO, by default; 95, EOPNOTSUPP,
//                           as a file system that reserves no room)
//   DROV_FAIL_CLOSE_FILE    the file whose closes numbered from FROM to TO
//   DROV_FAIL_CLOSES_FROM   fail, counted as its writes: the descriptor is
//   DROV_FAIL_CLOSES_TO     closed all the same, as a network file system
//   DROV_FAIL_CLOSE_ERROR   that writes the text out at the close does
//   DROV_RENAME_AT_CLOSE    "FROM|TO": FROM is renamed TO just before the
//                           first close that fails, as by another process
//                           that puts a file at the name meanwhile
//   DROV_FAIL_DUP_FILE      the file whose copies of a descriptor
//   DROV_FAIL_DUPS_FROM     (fcntl's F_DUPFD, F_DUPFD_CLOEXEC) numbered from
//   DROV_FAIL_DUPS_TO       FROM to TO fail, counted as its writes, as where
//   DROV_FAIL_DUP_ERROR     the process has too many files open
//   DROV_FAIL_LOCK_FILE     the file whose locks (flock) numbered from FROM
//   DROV_FAIL_LOCKS_FROM    to TO are refused, counted as its writes, as on
//   DROV_FAIL_LOCKS_TO      a file system that keeps no locks (37, ENOLCK)
//   DROV_FAIL_LOCK_ERROR    or where another process holds the lock (11,
//                           EWOULDBLOCK)
//   DROV_HOLD_AT_CUT_FILE   the file (named as DROV_FAIL_READ_FILE) whose
//   DROV_HOLD_MARKER        first cut (ftruncate) holds the run once made:
//                           the process id goes into the marker file (a
//                           path, "1234\n"), and the run waits until that
//                           file is removed, a minute at most
//
// Every other call is the system's own.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <cstdarg>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using ReadFunction = ssize_t (*)(int, void*, size_t);
using PreadFunction = ssize_t (*)(int, void*, size_t, off_t);
using RenameFunction = int (*)(int, const char*, int, const char*);

// The path of the file the descriptor is open on; empty when unknown.
std::string opened_path(int fd)
{
    char path[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : "";
}

// True when the descriptor is open on the file named by the environment.
bool is_the_file(int fd, const char* file)
{
    const std::string opened = opened_path(fd);
    if (opened.empty())
        return false;
    const std::string wanted(file);
    if (wanted.empty() || opened.size() < wanted.size())
        return false;
    if (opened.compare(opened.size() - wanted.size(), wanted.size(), wanted) != 0)
        return false;
    return opened.size() == wanted.size() || wanted.front() == '/'
           || opened[opened.size() - wanted.size() - 1] == '/';
}

int number_in(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::atoi(value) : 0;
}

// Writes `text` over the start of the file at `path`, as an editor saving
// it in place would. Where the clock has not ticked since the file was last
// written, its modification time is set a second on, so that the rewrite
// shows in its times as it would a moment later.
void rewrite_start(std::string const& path, const char* text)
{
    struct stat before, after;
    if (stat(path.c_str(), &before) != 0)
        return;
    if (std::FILE* file = std::fopen(path.c_str(), "r+")) {
        std::fwrite(text, 1, std::strlen(text), file);
        std::fclose(file);
    }
    if (stat(path.c_str(), &after) == 0 && after.st_mtim.tv_sec == before.st_mtim.tv_sec
        && after.st_mtim.tv_nsec == before.st_mtim.tv_nsec) {
        timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
        ++times[1].tv_sec;
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
}

// Where the environment variable `variable` asks for it ("FROM|TO"),
// renames FROM to TO, errno kept; true when it was asked for.
bool renamed_as_asked(const char* variable)
{
    const char* rename_it = std::getenv(variable);
    if (rename_it == nullptr)
        return false;
    const int error = errno;
    const std::string names(rename_it);
    const std::size_t bar = names.find('|');
    std::rename(names.substr(0, bar).c_str(), names.substr(bar + 1).c_str());
    errno = error;
    return true;
}

// True when this read of the descriptor is the one that fails; errno is then
// set. Where a rename, a cut or a rewrite is asked for, it is made instead,
// and the read goes on.
bool fails_now(int fd)
{
    static int reads_of_the_file = 0;
    const char* file = std::getenv("DROV_FAIL_READ_FILE");
    const char* at = std::getenv("DROV_FAIL_READ_AT");
    if (file == nullptr || at == nullptr || !is_the_file(fd, file)
        || ++reads_of_the_file != std::atoi(at))
        return false;
    if (renamed_as_asked("DROV_RENAME_AT_READ"))
        return false;
    if (const char* size = std::getenv("DROV_CUT_AT_READ")) {
        truncate(opened_path(fd).c_str(), std::atoll(size));
        return false;
    }
    if (const char* text = std::getenv("DROV_REWRITE_AT_READ")) {
        rewrite_start(opened_path(fd), text);
        return false;
    }
    const char* error = std::getenv("DROV_FAIL_READ_ERROR");
    errno = error != nullptr ? std::atoi(error) : EIO;
    return true;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count)
{
    static ReadFunction const system_read =
        reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
    return fails_now(fd) ? -1 : system_read(fd, buffer, count);
}

// pread and pread64 are one function of the C library under two names.
extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    static PreadFunction const system_pread =
        reinterpret_cast<PreadFunction>(dlsym(RTLD_NEXT, "pread"));
    return fails_now(fd) ? -1 : system_pread(fd, buffer, count, offset);
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off_t offset)
{
    return pread(fd, buffer, count, offset);
}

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

namespace {

using OpenFunction = int (*)(const char*, int, ...);
using OpenatFunction = int (*)(int, const char*, int, ...);
using StatFunction = int (*)(const char*, struct stat*);
using FstatFunction = int (*)(int, struct stat*);
using FstatatFunction = int (*)(int, const char*, struct stat*, int);

// The path of what is open as `fd`, the working folder for AT_FDCWD; empty
// where the system cannot tell.
std::string path_of_open(int fd)
{
    char path[4096];
    if (fd == AT_FDCWD)
        return getcwd(path, sizeof path) != nullptr ? path : "";
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : "";
}

// The path that `name` stands for relative to the folder open as `dir`;
// with an empty name, what is open as `dir` itself.
std::string path_from(int dir, const char* name)
{
    if (name[0] == '/')
        return name;
    const std::string folder = path_of_open(dir);
    return name[0] == '\0' ? folder : folder + "/" + name;
}

// True when `path` is `file`: the whole path, or its end after a '/'.
bool is_named(std::string const& path, std::string const& file)
{
    if (file.empty() || path.size() < file.size()
        || path.compare(path.size() - file.size(), file.size(), file) != 0)
        return false;
    return path.size() == file.size() || file.front() == '/'
           || path[path.size() - file.size() - 1] == '/';
}

// `file` with its "%p" (when it has one) replaced by this process's id.
std::string with_pid(std::string file)
{
    const std::size_t at = file.find("%p");
    return at == std::string::npos ? file : file.replace(at, 2, std::to_string(getpid()));
}

// True when this call on `name` (relative to `dir`, as path_from takes
// them) is the one that fails: the n-th, counted in `calls`, of the calls
// on the file that `file_variable` names. errno is then set.
bool call_fails(int& calls, const char* file_variable, const char* at_variable, int dir,
                const char* name)
{
    const char* file = std::getenv(file_variable);
    if (file == nullptr || !is_named(path_from(dir, name), with_pid(file))
        || ++calls != number_in(at_variable))
        return false;
    const char* error = std::getenv("DROV_FAIL_READ_ERROR");
    errno = error != nullptr ? std::atoi(error) : EIO;
    return true;
}

bool open_fails(int dir, const char* name, int flags)
{
    static int opens = 0;
    if ((flags & O_CREAT) == 0 && number_in("DROV_FAIL_OPEN_MAKING") == 1)
        return false;
    // Where a rename is asked for, the open that would fail renames instead
    // and goes on, errno as it was before it.
    const int before = errno;
    if (!call_fails(opens, "DROV_FAIL_OPEN_FILE", "DROV_FAIL_OPEN_AT", dir, name))
        return false;
    if (!renamed_as_asked("DROV_RENAME_AT_OPEN"))
        return true;
    errno = before;
    return false;
}

bool look_fails(int dir, const char* name)
{
    static int looks = 0;
    return call_fails(looks, "DROV_FAIL_LOOK_FILE", "DROV_FAIL_LOOK_AT", dir, name);
}

// The mode of an open that makes a file, from the arguments after the flags.
int mode_of(int flags, va_list arguments)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, int)
                                                                        : 0;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...)
{
    static OpenFunction const system_open =
        reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "open"));
    va_list arguments;
    va_start(arguments, flags);
    const int mode = mode_of(flags, arguments);
    va_end(arguments);
    return open_fails(AT_FDCWD, path, flags) ? -1 : system_open(path, flags, mode);
}

extern "C" int openat(int dir, const char* path, int flags, ...)
{
    static OpenatFunction const system_openat =
        reinterpret_cast<OpenatFunction>(dlsym(RTLD_NEXT, "openat"));
    va_list arguments;
    va_start(arguments, flags);
    const int mode = mode_of(flags, arguments);
    va_end(arguments);
    return open_fails(dir, path, flags) ? -1 : system_openat(dir, path, flags, mode);
}

extern "C" int stat(const char* path, struct stat* info)
{
    static StatFunction const system_stat =
        reinterpret_cast<StatFunction>(dlsym(RTLD_NEXT, "stat"));
    return look_fails(AT_FDCWD, path) ? -1 : system_stat(path, info);
}

extern "C" int fstat(int fd, struct stat* info)
{
    static FstatFunction const system_fstat =
        reinterpret_cast<FstatFunction>(dlsym(RTLD_NEXT, "fstat"));
    return look_fails(fd, "") ? -1 : system_fstat(fd, info);
}

extern "C" int fstatat(int dir, const char* path, struct stat* info, int flags)
{
    static FstatatFunction const system_fstatat =
        reinterpret_cast<FstatatFunction>(dlsym(RTLD_NEXT, "fstatat"));
    return look_fails(dir, path) ? -1 : system_fstatat(dir, path, info, flags);
}

// The failing writes and reservations of room.
namespace {

using WriteFunction = ssize_t (*)(int, const void*, size_t);
using PwriteFunction = ssize_t (*)(int, const void*, size_t, off_t);
using FallocateFunction = int (*)(int, int, off_t, off_t);
using CloseFunction = int (*)(int);
using FcntlFunction = int (*)(int, int, ...);
using FlockFunction = int (*)(int, int);

// True when this call on the descriptor is the one that fails: among the
// calls on the file that `file_variable` names, counted in `calls`, one
// numbered from `from_variable` to `to_variable`. errno is then set, to
// `error_variable`'s or EIO.
bool numbered_call_fails(int& calls, int fd, const char* file_variable,
                         const char* from_variable, const char* to_variable,
                         const char* error_variable)
{
    const char* file = std::getenv(file_variable);
    if (file == nullptr || !is_the_file(fd, file))
        return false;
    ++calls;
    if (calls < number_in(from_variable) || calls > number_in(to_variable))
        return false;
    const char* error = std::getenv(error_variable);
    errno = error != nullptr ? std::atoi(error) : EIO;
    return true;
}

bool write_fails(int fd)
{
    static int writes = 0;
    return numbered_call_fails(writes, fd, "DROV_FAIL_WRITE_FILE", "DROV_FAIL_WRITES_FROM",
                               "DROV_FAIL_WRITES_TO", "DROV_FAIL_WRITE_ERROR");
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t count)
{
    static WriteFunction const system_write =
        reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
    return write_fails(fd) ? -1 : system_write(fd, buffer, count);
}

// pwrite and pwrite64 are one function of the C library under two names.
extern "C" ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    static PwriteFunction const system_pwrite =
        reinterpret_cast<PwriteFunction>(dlsym(RTLD_NEXT, "pwrite"));
    return write_fails(fd) ? -1 : system_pwrite(fd, buffer, count, offset);
}

extern "C" ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset)
{
    return pwrite(fd, buffer, count, offset);
}

// fallocate and fallocate64 are one function of the C library under two names.
extern "C" int fallocate(int fd, int mode, off_t offset, off_t length)
{
    static FallocateFunction const system_fallocate =
        reinterpret_cast<FallocateFunction>(dlsym(RTLD_NEXT, "fallocate"));
    static int reserves = 0;
    if (numbered_call_fails(reserves, fd, "DROV_FAIL_RESERVE_FILE", "DROV_FAIL_RESERVES_FROM",
                            "DROV_FAIL_RESERVES_TO", "DROV_FAIL_RESERVE_ERROR"))
        return -1;
    return system_fallocate(fd, mode, offset, length);
}

extern "C" int fallocate64(int fd, int mode, off_t offset, off_t length)
{
    return fallocate(fd, mode, offset, length);
}

extern "C" int close(int fd)
{
    static CloseFunction const system_close =
        reinterpret_cast<CloseFunction>(dlsym(RTLD_NEXT, "close"));
    static int closes = 0;
    if (!numbered_call_fails(closes, fd, "DROV_FAIL_CLOSE_FILE", "DROV_FAIL_CLOSES_FROM",
                             "DROV_FAIL_CLOSES_TO", "DROV_FAIL_CLOSE_ERROR"))
        return system_close(fd);
    const int error = errno;
    static bool renamed = false;
    if (!renamed)
        renamed = renamed_as_asked("DROV_RENAME_AT_CLOSE");
    system_close(fd);
    errno = error;
    return -1;
}

// fcntl and fcntl64 are one function of the C library under two names. Its
// third argument, where a command takes one, is an int or a pointer, passed
// on as the word it came in.
extern "C" int fcntl(int fd, int command, ...)
{
    static FcntlFunction const system_fcntl =
        reinterpret_cast<FcntlFunction>(dlsym(RTLD_NEXT, "fcntl"));
    va_list arguments;
    va_start(arguments, command);
    void* const argument = va_arg(arguments, void*);
    va_end(arguments);
    static int dups = 0;
    if ((command == F_DUPFD || command == F_DUPFD_CLOEXEC)
        && numbered_call_fails(dups, fd, "DROV_FAIL_DUP_FILE", "DROV_FAIL_DUPS_FROM",
                               "DROV_FAIL_DUPS_TO", "DROV_FAIL_DUP_ERROR"))
        return -1;
    return system_fcntl(fd, command, argument);
}

extern "C" int fcntl64(int fd, int command, ...)
{
    va_list arguments;
    va_start(arguments, command);
    void* const argument = va_arg(arguments, void*);
    va_end(arguments);
    return fcntl(fd, command, argument);
}

extern "C" int flock(int fd, int operation)
{
    static FlockFunction const system_flock =
        reinterpret_cast<FlockFunction>(dlsym(RTLD_NEXT, "flock"));
    static int locks = 0;
    if (numbered_call_fails(locks, fd, "DROV_FAIL_LOCK_FILE", "DROV_FAIL_LOCKS_FROM",
                            "DROV_FAIL_LOCKS_TO", "DROV_FAIL_LOCK_ERROR"))
        return -1;
    return system_flock(fd, operation);
}

// The run held after a cut.
namespace {

using FtruncateFunction = int (*)(int, off_t);

// Holds the run after the first cut of the file DROV_HOLD_AT_CUT_FILE, when
// the descriptor is open on it: its process id goes into the marker file
// DROV_HOLD_MARKER, and the run waits until the marker is removed (a minute
// at most, so that a test that never removes it cannot hang the run), errno
// kept.
void hold_after_cut(int fd)
{
    static bool held = false;
    const char* file = std::getenv("DROV_HOLD_AT_CUT_FILE");
    const char* marker = std::getenv("DROV_HOLD_MARKER");
    if (held || file == nullptr || marker == nullptr || !is_the_file(fd, file))
        return;
    held = true;
    const int error = errno;
    if (std::FILE* written = std::fopen(marker, "w")) {
        std::fprintf(written, "%d\n", static_cast<int>(getpid()));
        std::fclose(written);
    }
    for (int turn = 0; turn < 12000 && access(marker, F_OK) == 0; ++turn)
        usleep(5000);
    errno = error;
}

}  // namespace

// ftruncate and ftruncate64 are one function of the C library under two names.
extern "C" int ftruncate(int fd, off_t length)
{
    static FtruncateFunction const system_ftruncate =
        reinterpret_cast<FtruncateFunction>(dlsym(RTLD_NEXT, "ftruncate"));
    const int result = system_ftruncate(fd, length);
    if (result == 0)
        hold_after_cut(fd);
    return result;
}

extern "C" int ftruncate64(int fd, off_t length)
{
    return ftruncate(fd, length);
}
