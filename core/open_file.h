// Where every file the program reads or writes is opened: once, by one rule.
//
// In a folder shared by a lab group, another member may stand something at a
// name the run is about to open: a link to a private file of the user, a
// FIFO that would block the open for good, a device that reads without end.
// Looking at the name first and then opening it leaves a gap between the
// two; so a path is walked a name at a time, each folder on the way held
// open, the last name opened relative to the folder that holds it, and what
// was opened looked at (fstat) before a byte is cut, written or read:
//
// - A link, at the file's own name or at a folder on the way, is followed
//   only where the user running or the superuser made it; any other is
//   refused, naming its maker. A link shown as the overflow user (nobody,
//   whom a network file system or a user namespace shows for the owners it
//   maps away) is refused too: its maker cannot be told. A link
//   followed is read (its own descriptor, then its text) and what it names
//   walked by the same rule, so that what is opened is what that link
//   names. At most 40 links are followed in one open, as by the system.
// - The open never follows a link itself (O_NOFOLLOW) and never waits
//   (O_NONBLOCK): a FIFO is refused, never waited on. A name that changed
//   between the look and the open is walked again.
// - Only a regular file (or a folder, for a folder) is kept; a file to be
//   written anew is emptied only then. A path that ends with '/' names a
//   folder, as the system reads it: "south.txt/" is refused ("Not a
//   directory"), never taken for south.txt.
//
// The result folder of the project that runs is held open (HeldFolder):
// every path within it is walked from that descriptor, so that a result
// folder renamed or replaced by a link while the project runs receives
// nothing of the run.
//
// The words that say why a file is refused are in core/refusal.h; the walk
// of a path a name at a time is in core/path_walk.cpp.
#ifndef DROV_CORE_OPEN_FILE_H
#define DROV_CORE_OPEN_FILE_H

#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

#include "core/refusal.h"

// What a file is opened for.
enum class FileUse {
    read,      // an existing regular file, read
    write,     // a regular file, made when missing, emptied once it is known to be one
    overwrite, // an existing regular file, read and written, neither made nor emptied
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
// the descriptor closed, says why, and leaves its error in errno. A new
// file made and then refused (its look failed) is removed.
FileDescriptor open_file(std::string const& path, FileUse use, Refusal& refusal);
// As above, why in words (refusal_words).
FileDescriptor open_file(std::string const& path, FileUse use, std::string& refusal);

// Where a file that replaces the one at `path` is placed: `path` itself, or
// where a link stands there that the rule above follows, the path that the
// link names (and so on, for a link to a link). False, with why, where
// another user's link or something other than a regular file (a FIFO, a
// folder) stands at the name: nothing is to replace it.
bool followed_path(std::string const& path, std::string& target, std::string& refusal);

// Makes the folder `path` with the permissions the umask allows. As mkdir;
// where it fails, `refusal` (when given) says why in the words above.
int make_folder(std::string const& path, std::string* refusal = nullptr);

// The name itself, a link at it never followed, in its folder reached by
// the rule above; as unlink, rename, rmdir (the folder must be empty),
// link (`to` made a second name of the file at `from`) and lstat. A name
// to be removed is not looked at first: a look that fails leaves nothing
// behind that the system would remove.
int remove_file(std::string const& path);
int rename_file(std::string const& from, std::string const& to);
int remove_folder(std::string const& path);
int link_file(std::string const& from, std::string const& to);
int look_at(std::string const& path, struct stat& info);

// The names in the folder `path` ("." and ".." left out), the folder opened
// by the rule above. False, with why in its words, when it cannot be opened
// or read.
bool folder_names(std::string const& path, std::vector<std::string>& names,
                  std::string& refusal);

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
    // replaced since), the path walked by the rule above.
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

// What stands at `path` as the rule above reaches it: a link that the rule
// follows is followed to what it names, with no file opened. 0, with its
// stat in `info`; else -1, with why in `refusal` and its error in errno:
// Refusal::missing only where nothing stands at the name (or at a folder
// on the way), another user's link refused, the system's error otherwise.
int look_at_file(std::string const& path, struct stat& info, Refusal& refusal);

#endif
