#include "core/open_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "core/file_helpers.h"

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

// Links followed one after another before the open is refused, as the
// system refuses a path (ELOOP).
constexpr int kMaxLinks = 40;

// The held result folder: its path as the run names it, ending with '/'.
struct Held {
    std::string prefix;
    int fd = -1;
};

Held& held()
{
    static Held folder;
    return folder;
}

// A folder, open, and a name in it.
struct Place {
    FileDescriptor owned;  // the folder when opened for this place
    int dir = AT_FDCWD;
    std::string name;
    std::string shown;          // the path of the name as the user reaches it
    bool through_link = false;  // a link led here
};

std::string without_trailing_slashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

void refused(int error, std::string const& reason, std::string& refusal)
{
    refusal = reason;
    errno = error;
}

FileDescriptor open_at(int dir, std::string const& path, FileUse use, std::string& refusal,
                       int links, std::string const& shown, bool through_link);
FileDescriptor open_in_place(Place const& place, FileUse use, std::string& refusal, int links);

// "uid 4202", with the user's name where the system knows it ("bob, uid 4202").
std::string user_named(uid_t uid)
{
    std::string named = "uid " + std::to_string(uid);
    struct passwd entry;
    struct passwd* found = nullptr;
    std::vector<char> text(4096);
    if (getpwuid_r(uid, &entry, text.data(), text.size(), &found) == 0 && found != nullptr)
        named = std::string(found->pw_name) + ", " + named;
    return named;
}

// `what` ("leads to t2"), then ", a link that another user (uid 4202) made,
// which is not followed".
std::string another_users_link(std::string const& what, uid_t uid)
{
    return what + ", a link that another user (" + user_named(uid) + ") made, which is not followed";
}

// What the system names the open folder: its path; empty where it cannot tell.
std::string name_of_open(int fd)
{
    std::vector<char> text(4096);
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), text.data(), text.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= text.size())
        return "";
    return std::string(text.data(), static_cast<std::size_t>(length));
}

// The path that the link at `link` (a path) names by `text`: a relative
// text is taken from the link's folder.
std::string linked_path(std::string const& link, std::string const& text)
{
    const std::size_t slash = link.find_last_of('/');
    if ((!text.empty() && text.front() == '/') || slash == std::string::npos)
        return text;
    return link.substr(0, slash + 1) + text;
}

// The path of the place's name as the user reaches it: from the folder's
// own path where the system tells it, else as the links led there.
std::string where(Place const& place)
{
    const std::string folder = place.dir == AT_FDCWD ? "" : name_of_open(place.dir);
    if (place.dir != AT_FDCWD && folder.empty())
        return place.shown;
    return folder.empty() ? place.name : folder + (folder == "/" ? "" : "/") + place.name;
}

// The owner that a network file system shows for the files of an owner it
// maps away (root's under root_squash, everyone's under all_squash): the
// system's overflow uid, 65534 when it cannot be read.
uid_t overflow_uid()
{
    static const uid_t uid = [] {
        long value = 65534;
        if (FILE* file = std::fopen("/proc/sys/fs/overflowuid", "r")) {
            if (std::fscanf(file, "%ld", &value) != 1)
                value = 65534;
            std::fclose(file);
        }
        return static_cast<uid_t>(value);
    }();
    return uid;
}

// True when the user running or the superuser made the link: it is followed.
// A link shown as the overflow user's may be root's (or, under all_squash,
// the user's own) on a mount that squashes owners: no one else can be told
// from them there, so it is followed as root's is.
bool trusted_maker(uid_t uid)
{
    return uid == geteuid() || uid == 0 || uid == overflow_uid();
}

// The text of the link open (O_PATH) as `link`, whose size is `size`.
bool link_text(int link, off_t size, std::string& text, std::string& refusal)
{
    std::vector<char> target(static_cast<std::size_t>(size > 0 ? size : 4095) + 1);
    const ssize_t length = readlinkat(link, "", target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
        const int error = length < 0 ? errno : ENAMETOOLONG;
        refused(error, std::strerror(error), refusal);
        return false;
    }
    text.assign(target.data(), static_cast<std::size_t>(length));
    return true;
}

// True when the link, open (O_PATH) as `link`, names by `text` an open
// file that no path reaches: a link of /proc/<pid>/fd to a pipe, a socket or
// an inode of no folder ("pipe:[4026]", "socket:[17]", "anon_inode:[eventfd]").
bool names_an_open_file(int link, std::string const& text)
{
    struct statfs system;
    const std::size_t colon = text.find(':');
    return colon != std::string::npos && text.find('/') > colon && fstatfs(link, &system) == 0
           && system.f_type == PROC_SUPER_MAGIC;
}

// The name itself, never followed (a link is opened as the link), opened
// by path only and looked at; closed, with errno set, where it cannot be.
FileDescriptor open_itself(int dir, std::string const& name, struct stat& info)
{
    FileDescriptor itself(openat(dir, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (itself.is_open() && fstat(itself.get(), &info) != 0)
        itself = FileDescriptor();
    return itself;
}

// The names of `path` from its last to its first, to be taken from the back.
void push_names(std::string const& path, std::vector<std::string>& names)
{
    std::size_t end = path.size();
    while (end > 0) {
        const std::size_t slash = path.find_last_of('/', end - 1);
        const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
        if (end > begin)
            names.push_back(path.substr(begin, end - begin));
        if (slash == std::string::npos)
            break;
        end = slash;
    }
}

// Opens the folder `folder` relative to `dir` one name at a time, so that a
// link on the way, as at the file's own name, is followed only where its
// maker is trusted; `folder` itself when that is `dir`.
bool open_folder_path(int dir, std::string const& folder, Place& place, std::string& refusal)
{
    std::vector<std::string> names;
    push_names(folder, names);
    FileDescriptor current;
    int at = dir;
    if (!folder.empty() && folder.front() == '/') {
        current = FileDescriptor(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        at = current.get();
    }
    int links = 0;
    while (!names.empty()) {
        const std::string name = names.back();
        names.pop_back();
        if (name == ".")
            continue;
        struct stat info;
        FileDescriptor next = open_itself(at, name, info);
        if (!next.is_open()) {
            refused(errno, std::strerror(errno), refusal);
            return false;
        }
        if (S_ISLNK(info.st_mode)) {
            std::string text;
            if (!trusted_maker(info.st_uid)) {
                refused(EPERM, another_users_link("is reached through " + name, info.st_uid),
                        refusal);
                return false;
            }
            if (++links > kMaxLinks) {
                refused(ELOOP, std::strerror(ELOOP), refusal);
                return false;
            }
            if (!link_text(next.get(), info.st_size, text, refusal))
                return false;
            push_names(text, names);
            if (!text.empty() && text.front() == '/') {
                current = FileDescriptor(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                at = current.get();
            }
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            refused(ENOTDIR, std::strerror(ENOTDIR), refusal);
            return false;
        }
        current = std::move(next);
        at = current.get();
    }
    place.owned = std::move(current);
    place.dir = place.owned.is_open() ? place.owned.get() : dir;
    return true;
}

// The folder that holds the last name of `path`, relative to `dir`.
bool place_in(int dir, std::string const& path, Place& place, std::string& refusal)
{
    const std::string whole = without_trailing_slashes(path);
    const std::size_t slash = whole.find_last_of('/');
    place.dir = dir;
    if (slash == std::string::npos) {
        place.name = whole;
        return true;
    }
    place.name = whole.substr(slash + 1);
    return open_folder_path(dir, slash == 0 ? "/" : whole.substr(0, slash), place, refusal);
}

// The place of `path`: within the held result folder, relative to it,
// each folder below it opened by the rule of open_file; elsewhere as
// place_in finds it.
bool place_of(std::string const& path, Place& place, std::string& refusal)
{
    Held const& folder = held();
    if (folder.fd < 0 || path.size() <= folder.prefix.size()
        || path.compare(0, folder.prefix.size(), folder.prefix) != 0)
        return place_in(AT_FDCWD, path, place, refusal);
    std::string rest = without_trailing_slashes(path.substr(folder.prefix.size()));
    place.dir = folder.fd;
    for (std::size_t slash; (slash = rest.find('/')) != std::string::npos;) {
        const std::string name = rest.substr(0, slash);
        rest.erase(0, rest.find_first_not_of('/', slash));
        std::string why;
        FileDescriptor below = open_at(place.dir, name, FileUse::folder, why, 0, name, false);
        if (!below.is_open()) {
            // The system's reason follows a colon; the words of a refusal
            // ("is a link ...") follow the name.
            const int error = errno;
            refused(error, "its folder " + name + (why == std::strerror(error) ? ": " : " ") + why,
                    refusal);
            return false;
        }
        place.owned = std::move(below);
        place.dir = place.owned.get();
    }
    place.name = rest;
    return true;
}

int open_flags(FileUse use)
{
    const int always = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    switch (use) {
    case FileUse::read:
        return O_RDONLY | always;
    case FileUse::write:
        return O_WRONLY | O_CREAT | always;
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
int open_name(Place const& place, FileUse use)
{
    const int fd = openat(place.dir, place.name.c_str(), open_flags(use), 0666);
    if (fd >= 0 || use != FileUse::lock || errno != EACCES)
        return fd;
    const int read_only =
        openat(place.dir, place.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (read_only < 0 && errno == ENOENT)
        errno = EACCES;  // missing, in a folder this user cannot write
    return read_only;
}

// Refuses the open file that the link at the place names without a path,
// for what its descriptor shows it is (a pipe: "is a FIFO, not a regular
// file"). False, with why, where it cannot be looked at.
bool refuse_open_file(Place const& place, FileUse use, std::string& refusal)
{
    struct stat info;
    FileDescriptor file(openat(place.dir, place.name.c_str(), O_PATH | O_CLOEXEC));
    if (!file.is_open() || fstat(file.get(), &info) != 0)
        refused(errno, std::strerror(errno), refusal);
    else if (use == FileUse::folder)
        refused(ENOTDIR, std::strerror(ENOTDIR), refusal);
    else
        refused(EPERM, not_regular_reason(info.st_mode), refusal);
    return false;
}

// Follows the link at the place, where its maker is trusted: the link is
// opened itself, its maker looked at, and its text read from that very
// link, so that what is then opened is what that link names.
FileDescriptor follow_link(Place const& place, FileUse use, std::string& refusal, int links)
{
    if (use == FileUse::new_file) {
        refused(EEXIST, std::strerror(EEXIST), refusal);
        return FileDescriptor();
    }
    if (links >= kMaxLinks) {
        refused(ELOOP, std::strerror(ELOOP), refusal);
        return FileDescriptor();
    }
    struct stat info;
    FileDescriptor link = open_itself(place.dir, place.name, info);
    if (!link.is_open()) {
        refused(errno, std::strerror(errno), refusal);
        return FileDescriptor();
    }
    if (!S_ISLNK(info.st_mode))  // replaced since: open what stands there now
        return open_at(place.dir, place.name, use, refusal, links + 1, place.shown,
                       place.through_link);
    if (!trusted_maker(info.st_uid)) {
        refused(EPERM,
                place.through_link ? another_users_link("leads to " + where(place), info.st_uid)
                                   : foreign_link_refusal(info.st_uid),
                refusal);
        return FileDescriptor();
    }
    std::string target;
    if (!link_text(link.get(), info.st_size, target, refusal))
        return FileDescriptor();
    if (names_an_open_file(link.get(), target)) {
        refuse_open_file(place, use, refusal);
        return FileDescriptor();
    }
    return open_at(place.dir, target, use, refusal, links + 1, linked_path(place.shown, target),
                   true);
}

// Why the open of the name failed, in words: a link, a FIFO or a socket
// (which a non-blocking open refuses with ENXIO) say what they are.
FileDescriptor refuse_open(Place const& place, FileUse use, std::string& refusal, int links)
{
    const int error = errno;
    struct stat info;
    const bool found = fstatat(place.dir, place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (found && S_ISLNK(info.st_mode))
        return follow_link(place, use, refusal, links);
    if (found && error == ENXIO && !S_ISDIR(info.st_mode)) {
        refused(EPERM, not_regular_reason(info.st_mode), refusal);
        return FileDescriptor();
    }
    // A link when it was opened, and no link since (another file, or none):
    // opened again, as often as links are followed.
    if (error == ELOOP && links < kMaxLinks)
        return open_in_place(place, use, refusal, links + 1);
    refused(error, std::strerror(error), refusal);
    return FileDescriptor();
}

// Keeps the open file where it is of the kind the use needs; a file to be
// written anew is emptied only then.
FileDescriptor check_opened(FileDescriptor file, Place const& place, FileUse use,
                            std::string& refusal, int links)
{
    struct stat info;
    if (fstat(file.get(), &info) != 0) {
        refused(errno, std::strerror(errno), refusal);
        return FileDescriptor();
    }
    if (S_ISLNK(info.st_mode))  // a folder's open of the link itself
        return follow_link(place, use, refusal, links);
    const bool wanted = use == FileUse::folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
    if (!wanted) {
        refused(use == FileUse::folder ? ENOTDIR : EPERM,
                use == FileUse::folder ? std::strerror(ENOTDIR) : not_regular_reason(info.st_mode),
                refusal);
        return FileDescriptor();
    }
    if (use == FileUse::write && info.st_size > 0 && ftruncate(file.get(), 0) != 0) {
        refused(errno, std::strerror(errno), refusal);
        return FileDescriptor();
    }
    return file;
}

FileDescriptor open_in_place(Place const& place, FileUse use, std::string& refusal, int links)
{
    FileDescriptor file(open_name(place, use));
    if (!file.is_open())
        return refuse_open(place, use, refusal, links);
    return check_opened(std::move(file), place, use, refusal, links);
}

// The path (a link's text) relative to `dir`; `shown` as the user reaches it.
FileDescriptor open_at(int dir, std::string const& path, FileUse use, std::string& refusal,
                       int links, std::string const& shown, bool through_link)
{
    Place place;
    place.shown = shown;
    place.through_link = through_link;
    if (!place_in(dir, path, place, refusal))
        return FileDescriptor();
    return open_in_place(place, use, refusal, links);
}

}  // namespace

FileDescriptor open_file(std::string const& path, FileUse use, std::string& refusal)
{
    refusal.clear();
    Place place;
    place.shown = path;
    if (!place_of(path, place, refusal))
        return FileDescriptor();
    return open_in_place(place, use, refusal, 0);
}

bool followed_path(std::string const& path, std::string& target, std::string& refusal)
{
    refusal.clear();
    target = path;
    for (int links = 0;; ++links) {
        Place place;
        if (!place_of(target, place, refusal))
            return false;
        struct stat info;
        FileDescriptor name = open_itself(place.dir, place.name, info);
        if (!name.is_open()) {
            if (errno == ENOENT)
                return true;
            refused(errno, std::strerror(errno), refusal);
            return false;
        }
        if (S_ISREG(info.st_mode))
            return true;
        if (S_ISDIR(info.st_mode)) {  // as an open for writing says it
            refused(EISDIR, std::strerror(EISDIR), refusal);
            return false;
        }
        if (!S_ISLNK(info.st_mode)) {
            refused(EPERM, not_regular_reason(info.st_mode), refusal);
            return false;
        }
        if (!trusted_maker(info.st_uid)) {
            refused(EPERM,
                    links == 0 ? foreign_link_refusal(info.st_uid)
                               : another_users_link("leads to " + where(place), info.st_uid),
                    refusal);
            return false;
        }
        if (links >= kMaxLinks) {
            refused(ELOOP, std::strerror(ELOOP), refusal);
            return false;
        }
        std::string text;
        if (!link_text(name.get(), info.st_size, text, refusal))
            return false;
        if (names_an_open_file(name.get(), text))
            return refuse_open_file(place, FileUse::write, refusal);
        target = linked_path(target, text);
    }
}

namespace {

// `act` on the folder and the name of `path`; -1, with errno set, when its
// folder cannot be found, why in `refusal`.
template <class Act>
int at_place(std::string const& path, Act act, std::string& refusal)
{
    Place place;
    return place_of(path, place, refusal) ? act(place.dir, place.name.c_str()) : -1;
}

template <class Act>
int at_place(std::string const& path, Act act)
{
    std::string refusal;
    return at_place(path, act, refusal);
}

}  // namespace

int make_folder(std::string const& path, std::string* refusal)
{
    std::string why;
    const int made =
        at_place(path, [](int dir, const char* name) { return mkdirat(dir, name, 0777); }, why);
    if (made != 0 && refusal != nullptr) {
        const int error = errno;
        *refusal = why.empty() ? std::strerror(error) : why;
        errno = error;
    }
    return made;
}

int remove_file(std::string const& path)
{
    return at_place(path, [](int dir, const char* name) { return unlinkat(dir, name, 0); });
}

int rename_file(std::string const& from, std::string const& to)
{
    return at_place(from, [&to](int from_dir, const char* from_name) {
        return at_place(to, [from_dir, from_name](int to_dir, const char* to_name) {
            return renameat(from_dir, from_name, to_dir, to_name);
        });
    });
}

int remove_folder(std::string const& path)
{
    return at_place(path,
                    [](int dir, const char* name) { return unlinkat(dir, name, AT_REMOVEDIR); });
}

int link_file(std::string const& from, std::string const& to)
{
    return at_place(from, [&to](int from_dir, const char* from_name) {
        return at_place(to, [from_dir, from_name](int to_dir, const char* to_name) {
            return linkat(from_dir, from_name, to_dir, to_name, 0);
        });
    });
}

int look_at(std::string const& path, struct stat& info)
{
    return at_place(path, [&info](int dir, const char* name) {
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
        refused(errno, std::strerror(errno), refusal);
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
        refused(error, std::strerror(error), refusal);
    return error == 0;
}

std::string foreign_link_refusal(uid_t uid)
{
    return "is a link that another user (" + user_named(uid) + ") made, which is not followed";
}

HeldFolder::HeldFolder(std::string const& path) : path_(without_trailing_slashes(path))
{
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
