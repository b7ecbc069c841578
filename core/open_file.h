// Where every file the program reads or writes is opened: once, by one rule.
//
// In a folder shared by a lab group, another member may stand something at a
// name the run is about to open: a link to a private file of the user, a
// FIFO that would block the open for good, a device that reads without end.
// Looking at the name first and then opening it leaves a gap between the
// two; so a file is opened once, and what was opened is looked at (fstat)
// before a byte is cut, written or read:
//
// - A link is followed only where the user running or the superuser made
//   it; any other is refused, naming its maker. A link followed is read
//   (its own descriptor, then its text) and its target opened by the same
//   rule, so that what is opened is what that link names.
// - The open never waits (O_NONBLOCK): a FIFO is refused, never waited on.
// - Only a regular file (or a folder, for a folder) is kept; a file to be
//   written anew is emptied only then.
//
// The result folder of the project that runs is held open (HeldFolder):
// every path within it is opened relative to that descriptor, so that a
// result folder renamed or replaced by a link while the project runs
// receives nothing of the run.
#ifndef DROV_CORE_OPEN_FILE_H
#define DROV_CORE_OPEN_FILE_H

#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

// What a file is opened for.
enum class FileUse {
    read,      // an existing regular file, read
    write,     // a regular file, made when missing, emptied once it is known to be one
    append,    // a regular file, made when missing, written at its end
    update,    // a regular file, made when missing, read and written at its end
    new_file,  // a new file of the run's own, never whatever stands at its name
    lock,      // a lock file, made when missing, for writing or else for reading
    folder,    // an existing folder
};

// A descriptor, closed with the object.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(FileDescriptor const&) = delete;
    FileDescriptor& operator=(FileDescriptor const&) = delete;

    int get() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }
    // Gives the descriptor up, to be closed by the caller.
    int release();

private:
    int fd_ = -1;
};

// Opens the file at `path` for `use`, by the rule above. A refusal leaves
// the descriptor closed and says why in words that follow the file's name:
// the system's reason ("Permission denied", "No such file or directory"),
// "is a FIFO, not a regular file", "is a folder, not a file", or "is a link
// that another user (uid 4202) made, which is not followed"; errno then
// holds the system's error (EPERM for a link or a file refused for its
// kind).
FileDescriptor open_file(std::string const& path, FileUse use, std::string& refusal);

// Where a file that replaces the one at `path` is placed: `path` itself, or
// where a link stands there that the rule above follows, the path that the
// link names (and so on, for a link to a link). False, with why, where
// another user's link or something other than a regular file (a FIFO, a
// folder) stands at the name: nothing is to replace it.
bool followed_path(std::string const& path, std::string& target, std::string& refusal);

// Makes the folder `path` with the permissions the umask allows; relative
// to the held result folder where the path lies within it. As mkdir; where
// it fails, `refusal` (when given) says why in the words of open_file.
int make_folder(std::string const& path, std::string* refusal = nullptr);

// Removes the file, or renames it, within the held result folder relative
// to it; as unlink and rename. A link at the name is removed or renamed
// itself, never followed.
int remove_file(std::string const& path);
int rename_file(std::string const& from, std::string const& to);

// Removes the folder, which must be empty; as rmdir, its parent found by
// the rule above.
int remove_folder(std::string const& path);

// Makes `to` a second name (a hard link) of the file at `from`, as link;
// a link at `from` gets the second name itself, never followed.
int link_file(std::string const& from, std::string const& to);

// What stands at the name of `path` itself, as lstat: a link is looked at,
// never followed; its folder is found by the rule above.
int look_at(std::string const& path, struct stat& info);

// The names in the folder `path` ("." and ".." left out), the folder opened
// by the rule above. False, with why in the words of open_file, when it
// cannot be opened or read.
bool folder_names(std::string const& path, std::vector<std::string>& names,
                  std::string& refusal);

// The refusal of a link that `uid` made: "is a link that another user
// (uid 4202) made, which is not followed", with the user's name where the
// system knows it ("(bob, uid 4202)").
std::string foreign_link_refusal(uid_t uid);

// The result folder of the project that runs, open for as long as the
// object lives: the files of the run within it are opened relative to it.
// One at a time.
class HeldFolder {
public:
    // `path` as the run names the folder ("dir/p.res/"); the folder itself
    // is opened by the rule above.
    explicit HeldFolder(std::string const& path);
    ~HeldFolder();
    HeldFolder(HeldFolder const&) = delete;
    HeldFolder& operator=(HeldFolder const&) = delete;

    // Empty when the folder is held; else why it cannot be ("Permission
    // denied", "is a link that another user ... made, which is not followed").
    std::string const& refusal() const { return refusal_; }
    // The system's error of the refusal (EPERM for a link refused).
    int error() const { return error_; }
    // The folder's path, without a final '/'.
    std::string const& path() const { return path_; }
    // True while `path` still names the folder held (not renamed, removed or
    // replaced since).
    bool still_in_place() const;
    // The path at which the folder held stands now, as the system names it;
    // empty where it was removed or the system cannot tell.
    std::string path_now() const;
    // True when the folder held was removed.
    bool removed() const;

private:
    std::string path_;
    FileDescriptor folder_;
    std::string refusal_;
    int error_ = 0;
};

#endif
