#include "core/open_file.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/path_walk.h"

using path_walk::held;
using path_walk::Held;
using path_walk::name_of_open;
using path_walk::refuse;
using path_walk::Spot;
using path_walk::system_refusal;
using path_walk::Walk;

FileDescriptor::~FileDescriptor()
{
    if (fd_ >= 0) {
        const int error = errno;  // a close must not change the reason of a refusal
        close(fd_);
        errno = error;
    }
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        FileDescriptor closing(fd_);
        fd_ = other.release();
    }
    return *this;
}

int FileDescriptor::release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

namespace {

Refusal not_regular(mode_t mode)
{
    Refusal refusal;
    refusal.kind = Refusal::not_regular;
    refusal.error = EPERM;
    refusal.mode = mode;
    return refusal;
}

// Why what stands at the name (stat's st_mode) is not opened for `use`;
// none where it may be.
Refusal refusal_for(mode_t mode, FileUse use)
{
    if (use == FileUse::folder)
        return S_ISDIR(mode) ? Refusal() : system_refusal(ENOTDIR);
    if (use == FileUse::new_file)
        return system_refusal(EEXIST);
    if (S_ISREG(mode))
        return Refusal();
    // As the system refuses a folder opened for writing.
    if (S_ISDIR(mode) && use != FileUse::read)
        return system_refusal(EISDIR);
    return not_regular(mode);
}

// Refuses what the walk found where it is not to be opened for `use`; a
// missing name where the use needs an existing file.
bool may_open(Spot const& spot, FileUse use, Refusal& refusal)
{
    if (!spot.found) {
        if (use == FileUse::read || use == FileUse::overwrite || use == FileUse::folder)
            return refuse(system_refusal(ENOENT), refusal);
        // A file is never made at a name that ends with '/', as by the system.
        return !spot.folder_named || refuse(system_refusal(EISDIR), refusal);
    }
    Refusal why = refusal_for(spot.info.st_mode, use);
    if (why.kind == Refusal::none && spot.no_path)
        why = system_refusal(ENOENT);  // an open file no path reaches is not opened
    return why.kind == Refusal::none || refuse(why, refusal);
}

int open_flags(FileUse use)
{
    const int always = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    switch (use) {
    case FileUse::read:
        return O_RDONLY | always;
    case FileUse::write:
        return O_WRONLY | O_CREAT | always;
    case FileUse::overwrite:
        return O_RDWR | always;
    case FileUse::append:
        return O_WRONLY | O_CREAT | O_APPEND | always;
    case FileUse::update:
        return O_RDWR | O_CREAT | O_APPEND | always;
    case FileUse::new_file:
        return O_WRONLY | O_CREAT | O_EXCL | always;
    case FileUse::lock:
        return O_RDWR | O_CREAT | always;
    case FileUse::folder:
        return O_PATH | O_DIRECTORY | always;
    }
    return always;
}

// Opens the name itself, never through a link. A lock file that this user
// may not write (another member's) is opened for reading: it locks as well.
int open_name(Spot const& spot, FileUse use)
{
    const int fd = openat(spot.dir, spot.name.c_str(), open_flags(use), 0666);
    if (fd >= 0 || use != FileUse::lock || errno != EACCES)
        return fd;
    const int read_only =
        openat(spot.dir, spot.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (read_only < 0 && errno == ENOENT)
        errno = EACCES;  // missing, in a folder this user cannot write
    return read_only;
}

// True when the name no longer stands for what the walk found there.
bool changed(Spot const& spot)
{
    struct stat now;
    const bool found = fstatat(spot.dir, spot.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
    if (found != spot.found)
        return true;
    return found
           && (now.st_dev != spot.info.st_dev || now.st_ino != spot.info.st_ino
               || (now.st_mode & S_IFMT) != (spot.info.st_mode & S_IFMT));
}

// Keeps the open file where it is of the kind the use needs (`info` its
// fstat); a file to be written anew is emptied only then.
FileDescriptor kept(FileDescriptor file, struct stat const& info, FileUse use,
                    Refusal& refusal)
{
    const bool folder = use == FileUse::folder;
    if (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode)) {
        refuse(folder ? system_refusal(ENOTDIR) : not_regular(info.st_mode), refusal);
        return FileDescriptor();
    }
    if (use == FileUse::write && info.st_size > 0 && ftruncate(file.get(), 0) != 0) {
        refuse(system_refusal(errno), refusal);
        return FileDescriptor();
    }
    return file;
}

}  // namespace

FileDescriptor open_file(std::string const& path, FileUse use, Refusal& refusal)
{
    refusal = Refusal();
    // A part file is never whatever stands at its name, a link included.
    Walk walk(use != FileUse::new_file);
    for (;;) {
        Spot spot;
        if (!walk.to(path, spot, refusal) || !may_open(spot, use, refusal))
            return FileDescriptor();
        FileDescriptor file(open_name(spot, use));
        if (file.is_open()) {
            struct stat info;
            if (fstat(file.get(), &info) != 0) {
                const int error = errno;
                // A new file was made here, where nothing stood: refused,
                // it is the run's own to remove, not to leave behind.
                if (use == FileUse::new_file)
                    unlinkat(spot.dir, spot.name.c_str(), 0);
                refuse(system_refusal(error), refusal);
                return FileDescriptor();
            }
            if (!S_ISLNK(info.st_mode))  // a link opened by path only: the name changed
                return kept(std::move(file), info, use, refusal);
        } else {
            // ELOOP: the name, opened without following, is a link now,
            // whatever stands there by the time it is looked at again (a
            // file made anew may even reuse the inode the walk saw).
            const int error = errno;
            if (error != ELOOP && !changed(spot)) {
                refuse(system_refusal(error), refusal);
                return FileDescriptor();
            }
        }
        // Changed between the look and the open (a link appeared, the file
        // went): walked again, as a link followed.
        if (!walk.again()) {
            refuse(system_refusal(ELOOP), refusal);
            return FileDescriptor();
        }
    }
}

FileDescriptor open_file(std::string const& path, FileUse use, std::string& refusal)
{
    Refusal why;
    FileDescriptor file = open_file(path, use, why);
    refusal = refusal_words(why);
    errno = why.error;  // the words may have looked up a user's name
    return file;
}

bool followed_path(std::string const& path, std::string& target, std::string& refusal)
{
    Walk walk(true);
    Spot spot;
    Refusal why;
    const bool placed = walk.to(path, spot, why) && may_open(spot, FileUse::write, why);
    refusal = refusal_words(why);
    errno = why.error;
    if (placed)
        target = spot.path;
    return placed;
}

namespace {

// `act` on the folder and the last name of `path`, a link there not
// followed; -1, with errno set and why, when the walk there fails.
template <class Act>
int at_name(std::string const& path, Act act, Refusal& refusal)
{
    Walk walk(false);
    Spot spot;
    return walk.to(path, spot, refusal) ? act(spot.dir, spot.name.c_str()) : -1;
}

template <class Act>
int at_name(std::string const& path, Act act)
{
    Refusal refusal;
    return at_name(path, act, refusal);
}

// `act` on the folder and the last name of `path`, the name itself never
// opened or looked at: an act that removes it follows no link there, and a
// look that fails must not leave behind the file it was to remove.
template <class Act>
int at_unlooked_name(std::string const& path, Act act)
{
    Walk walk(false, false);
    Spot spot;
    Refusal refusal;
    return walk.to(path, spot, refusal) ? act(spot.dir, spot.name.c_str()) : -1;
}

// `act` on the folders and last names of `from` and of `to`, as at_name.
template <class Act>
int at_names(std::string const& from, std::string const& to, Act act)
{
    return at_name(from, [&](int from_dir, const char* from_name) {
        return at_name(to, [&](int to_dir, const char* to_name) {
            return act(from_dir, from_name, to_dir, to_name);
        });
    });
}

// The path without the '/' that end it (the root kept).
std::string without_final_slashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

int make_folder(std::string const& path, std::string* refusal)
{
    // A folder is made at a name that ends with '/' (and where a file
    // stands there, it exists, as the system says).
    const std::string folder = without_final_slashes(path);
    Refusal why;
    const int made =
        at_name(folder, [](int dir, const char* name) { return mkdirat(dir, name, 0777); }, why);
    if (made != 0 && refusal != nullptr) {
        const int error = errno;
        *refusal = why.kind != Refusal::none ? refusal_words(why) : std::strerror(error);
        errno = error;
    }
    return made;
}

int remove_file(std::string const& path)
{
    return at_unlooked_name(path,
                            [](int dir, const char* name) { return unlinkat(dir, name, 0); });
}

int rename_file(std::string const& from, std::string const& to)
{
    return at_names(from, to, renameat);
}

int remove_folder(std::string const& path)
{
    // Only a folder is removed: no look at the name is needed to tell.
    return at_unlooked_name(without_final_slashes(path), [](int dir, const char* name) {
        return unlinkat(dir, name, AT_REMOVEDIR);
    });
}

int link_file(std::string const& from, std::string const& to)
{
    return at_names(from, to, [](int from_dir, const char* from_name, int to_dir,
                                 const char* to_name) {
        return linkat(from_dir, from_name, to_dir, to_name, 0);
    });
}

int look_at(std::string const& path, struct stat& info)
{
    return at_name(path, [&info](int dir, const char* name) {
        return fstatat(dir, name, &info, AT_SYMLINK_NOFOLLOW);
    });
}

bool folder_names(std::string const& path, std::vector<std::string>& names,
                  std::string& refusal)
{
    names.clear();
    FileDescriptor folder = open_file(path, FileUse::folder, refusal);
    if (!folder.is_open())
        return false;
    // The folder open by path only (O_PATH) is opened again to be read.
    DIR* listing = nullptr;
    const int readable = openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readable >= 0 && (listing = fdopendir(readable)) == nullptr)
        close(readable);
    if (listing == nullptr) {
        refusal = std::strerror(errno);
        return false;
    }
    errno = 0;
    while (struct dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    const int error = errno;
    closedir(listing);
    if (error != 0)
        refusal = std::strerror(error);
    return error == 0;
}

HeldFolder::HeldFolder(std::string const& path)
{
    path_ = path;
    while (path_.size() > 1 && path_.back() == '/')
        path_.pop_back();
    folder_ = open_file(path_, FileUse::folder, refusal_);
    if (!folder_.is_open()) {
        error_ = errno;
        return;
    }
    held().prefix = path_ + "/";
    held().fd = folder_.get();
}

HeldFolder::~HeldFolder()
{
    if (folder_.is_open() && held().fd == folder_.get())
        held() = Held();
}

std::string HeldFolder::path_now() const
{
    return folder_.is_open() && !removed() ? name_of_open(folder_.get()) : "";
}

bool HeldFolder::removed() const
{
    struct stat info;
    return folder_.is_open() && fstat(folder_.get(), &info) == 0 && info.st_nlink == 0;
}

bool HeldFolder::still_in_place() const
{
    // The path walked by the rule, a name at a time, as the folder was
    // opened: the system's own walk refuses a path longer than PATH_MAX.
    std::string refusal;
    FileDescriptor now = open_file(path_, FileUse::folder, refusal);
    struct stat at_path, kept;
    return folder_.is_open() && now.is_open() && fstat(now.get(), &at_path) == 0
           && fstat(folder_.get(), &kept) == 0 && at_path.st_dev == kept.st_dev
           && at_path.st_ino == kept.st_ino;
}

int look_at_file(std::string const& path, struct stat& info, Refusal& refusal)
{
    refusal = Refusal();
    Walk walk(true);
    Spot spot;
    if (!walk.to(path, spot, refusal))
        return -1;
    if (!spot.found) {
        refuse(system_refusal(ENOENT), refusal);
        return -1;
    }
    info = spot.info;
    return 0;
}
