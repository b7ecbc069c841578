// One run at a time in a working folder, one project run at a time in a
// result folder.
//
// A run writes the run list "dro_run.txt" and the settings "dro_run.drs" of
// its working folder and reads them back: two runs at once in one folder
// would run one project with the other's settings. A run therefore holds a
// lock on a file of the folder from before it writes them until it ends; the
// system releases it when the run ends or dies, however it dies. A second run
// waits for the first, saying so. A project's result folder stands beside
// the project, whatever the working folder: a run holds a lock on a file of
// that folder in the same way while the project writes into it.
//
// The lock is a lock of the whole file (flock), which a read-only
// descriptor can take as well: in a folder shared by a group, the lock file
// that one member's run created may be read-only for another member (made
// under a umask that keeps others from writing), and it must lock for both.
// A lock file is created with the permissions the umask allows, so that in a
// folder shared by a group (umask 002) every member can open it for writing.
//
// A lock file that cannot be opened at all (a folder in its place, a file of
// another user that cannot be read, a folder that cannot be written) is
// refused: without it a second run would write over the first one's files
// unsaid. It is opened by the rule of open_file (core/open_file.h): a link
// that the user or the superuser made is followed, another user's is
// refused naming its maker, and a FIFO or a device is refused for what it
// is, never waited on. A file system that keeps no locks is not
// refused: there the run goes on unlocked, as it can do no better. A network
// file system that locks only files open for writing cannot lock a
// read-only lock file: that is refused, as the run would go on unlocked.
#ifndef DROV_CORE_RUN_LOCK_H
#define DROV_CORE_RUN_LOCK_H

#include <string>

// Takes an exclusive lock of the whole file open as `fd` (flock), which goes
// with the last descriptor of that open file; `wait` blocks until it is
// free. False, with errno set (EWOULDBLOCK: another holds it), where it is
// not taken.
bool lock_file(int fd, bool wait);

class RunLock {
public:
    // Takes the lock of the file `path` (created when missing), waiting for
    // the run that holds it; `on_wait`, when given, is said once before
    // waiting.
    RunLock(std::string const& path, void (*on_wait)(std::string const& path));
    ~RunLock();
    RunLock(RunLock const&) = delete;
    RunLock& operator=(RunLock const&) = delete;

    // Empty when the lock is held (or the file system keeps no locks); else
    // "cannot open the lock file PATH: REASON", the system's reason, or
    // "cannot lock the lock file PATH: REASON".
    std::string const& refusal() const { return refusal_; }

private:
    int fd_ = -1;
    std::string refusal_;
};

#endif
