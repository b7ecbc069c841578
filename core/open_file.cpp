#include "core/open_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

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

// What a file that is neither a folder nor a regular file is.
const char* file_kind_name(mode_t mode)
{
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a file of another kind";
}

// The owner that the system shows for the files of an owner it cannot map
// to one of its own: root's and everyone's on a network file system that
// squashes owners, every other user's inside a user namespace. The system's
// overflow uid, 65534 when it cannot be read.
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

// Links shown as the overflow user may be anyone's, so their maker is never
// trusted; the words say why, where another user's name the maker.
std::string foreign_link_words(Refusal const& refusal)
{
    const std::string link =
        refusal.maker == overflow_uid()
            ? "a link shown as the overflow user (" + user_named(refusal.maker)
                  + "): on this file system its maker cannot be told, so it is not followed"
            : "a link that another user (" + user_named(refusal.maker)
                  + ") made, which is not followed";
    switch (refusal.place) {
    case Refusal::led_to:
        return "leads to " + refusal.link + ", " + link;
    case Refusal::on_the_way:
        return "is reached through " + refusal.link + ", " + link;
    case Refusal::at_the_name:
        break;
    }
    return "is " + link;
}

}  // namespace

std::string not_regular_reason(mode_t mode)
{
    if (S_ISDIR(mode))
        return "is a folder, not a file";
    if (!S_ISREG(mode))
        return std::string("is ") + file_kind_name(mode) + ", not a regular file";
    return "";
}

std::string refusal_words(Refusal const& refusal)
{
    std::string words;
    switch (refusal.kind) {
    case Refusal::none:
        return "";
    case Refusal::missing:
    case Refusal::system:
        words = std::strerror(refusal.error);
        break;
    case Refusal::not_regular:
        words = not_regular_reason(refusal.mode);
        break;
    case Refusal::foreign_link:
        words = foreign_link_words(refusal);
        break;
    }
    if (refusal.folder.empty())
        return words;
    // The system's reason follows a colon; the words of the rule follow the name.
    const bool systems = refusal.kind == Refusal::missing || refusal.kind == Refusal::system;
    return "its folder " + refusal.folder + (systems ? ": " : " ") + words;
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

Refusal system_refusal(int error)
{
    Refusal refusal;
    refusal.kind = error == ENOENT ? Refusal::missing : Refusal::system;
    refusal.error = error;
    return refusal;
}

Refusal not_regular(mode_t mode)
{
    Refusal refusal;
    refusal.kind = Refusal::not_regular;
    refusal.error = EPERM;
    refusal.mode = mode;
    return refusal;
}

// Gives `why` as the refusal, its error in errno; false, for the caller to return.
bool refuse(Refusal const& why, Refusal& refusal)
{
    refusal = why;
    errno = why.error;
    return false;
}

// True when the user running or the superuser made the link: it is followed.
// A link shown as the overflow user is not: anyone's may show so (the local
// nobody account's, another user's seen from a user namespace, root's
// through a mount that squashes it).
bool trusted_maker(uid_t uid)
{
    return uid != overflow_uid() && (uid == geteuid() || uid == 0);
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

// The name itself, never followed (a link is opened as the link), opened
// by path only and looked at; closed, with errno set, where it cannot be.
FileDescriptor open_itself(int dir, std::string const& name, struct stat& info)
{
    FileDescriptor itself(openat(dir, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (itself.is_open() && fstat(itself.get(), &info) != 0)
        itself = FileDescriptor();
    return itself;
}

// The text of the link open (O_PATH) as `link`, whose size is `size`; 0, or
// the system's error.
int link_text(int link, off_t size, std::string& text)
{
    std::vector<char> target(static_cast<std::size_t>(size > 0 ? size : 4095) + 1);
    const ssize_t length = readlinkat(link, "", target.data(), target.size());
    if (length < 0)
        return errno;
    if (static_cast<std::size_t>(length) >= target.size())
        return ENAMETOOLONG;
    text.assign(target.data(), static_cast<std::size_t>(length));
    return 0;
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

// The names of `path`, in order; "." alone for a path of none ("/").
std::vector<std::string> names_of(std::string const& path)
{
    std::vector<std::string> names;
    std::size_t begin = 0;
    while (begin < path.size()) {
        std::size_t end = path.find('/', begin);
        if (end == std::string::npos)
            end = path.size();
        if (end > begin)
            names.push_back(path.substr(begin, end - begin));
        begin = end + 1;
    }
    if (names.empty())
        names.push_back(".");
    return names;
}

// A name still to be walked, and how a refusal there is worded.
struct Step {
    std::string name;
    // The last name of what it resolves (of the path, or of a folder below
    // the held result folder): a link refused there is named at the name,
    // or where the user's links led, not as one on the way.
    bool ends_origin = false;
    bool through_link = false;  // a link's text gave it
    std::string origin;         // the folder below the held result folder that it resolves
};

// Where a walk ends: the folder that holds the last name, open, the name,
// and what stands there.
struct Spot {
    FileDescriptor owned;  // the folder, when the walk opened it
    int dir = AT_FDCWD;    // the folder: owned, the held result folder or the working folder
    std::string name;
    bool found = false;    // something stands at the name, as `info` says
    struct stat info {};   // the name itself: a link there is looked at, not followed
    bool no_path = false;  // a link to an open file that no path reaches: `info` is the file's
    bool folder_named = false;  // the path ends with '/': it names a folder
    std::string path;      // the name's path as walked, links' texts in place of the links
};

// Walks a path a name at a time from the working folder, the root or the
// held result folder. Each name is opened itself (O_PATH, O_NOFOLLOW) and
// looked at: a folder is held open to walk on from, a link followed where
// its maker is trusted, its text read from the link opened, so that what is
// walked is what that link names. Links followed, and walks started again,
// count against one budget of kMaxLinks.
class Walk {
public:
    // `follow_last`: a link at the last name is followed to what it names;
    // else the walk ends at the link itself.
    explicit Walk(bool follow_last) : follow_last_(follow_last) {}

    // The spot at the end of `path`; false, with why, where it cannot be reached.
    bool to(std::string const& path, Spot& spot, Refusal& refusal);
    // Counts a walk started again; false once the budget is spent.
    bool again() { return ++links_ <= kMaxLinks; }

private:
    bool follow_last_;
    bool folder_named_ = false;  // the path ends with '/'
    int links_ = 0;
    std::vector<Step> steps_;  // taken from the back
    FileDescriptor folder_;    // the folder walked to, when the walk opened it
    int at_ = AT_FDCWD;        // the folder walked to
    std::string walked_;       // its path as walked, ending with '/' (empty: the working folder)

    void start(std::string const& path);
    void move_to(FileDescriptor folder, std::string const& path);
    bool read_link(Step const& step, int link, struct stat const& info, std::string& text,
                   Refusal& refusal);
    void follow(Step const& step, std::string const& text);
    bool end_at_open_file(Step const& step, Spot& spot, Refusal& refusal);
    bool end_at(Step const& step, struct stat const* info, Spot& spot);
    bool refused(Step const& step, Refusal why, Refusal& refusal) const;
    Refusal foreign_link(Step const& step, uid_t maker) const;
    std::string path_of(std::string const& name) const;
};

bool Walk::to(std::string const& path, Spot& spot, Refusal& refusal)
{
    if (path.empty())
        return refuse(system_refusal(ENOENT), refusal);
    start(path);
    for (;;) {  // the last step ends the walk
        const Step step = steps_.back();
        steps_.pop_back();
        const bool last = steps_.empty();
        if (step.name == "." && !last)
            continue;
        struct stat info;
        FileDescriptor itself = open_itself(at_, step.name, info);
        if (!itself.is_open()) {
            if (last && errno == ENOENT)
                return end_at(step, nullptr, spot);
            return refused(step, system_refusal(errno), refusal);
        }
        if (S_ISLNK(info.st_mode) && (follow_last_ || !last)) {
            std::string text;
            if (!read_link(step, itself.get(), info, text, refusal))
                return false;
            if (names_an_open_file(itself.get(), text))
                return end_at_open_file(step, spot, refusal);
            follow(step, text);
            continue;
        }
        if (last && folder_named_ && !S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode))
            return refused(step, system_refusal(ENOTDIR), refusal);
        if (last)
            return end_at(step, &info, spot);
        if (!S_ISDIR(info.st_mode))
            return refused(step, system_refusal(ENOTDIR), refusal);
        move_to(std::move(itself), walked_ + step.name + "/");
    }
}

// The names of `path`, from where it starts. Below the held result folder
// each folder resolves on its own: a refusal there is one of that folder.
void Walk::start(std::string const& path)
{
    Held const& result = held();
    const bool below_held = result.fd >= 0 && path.size() > result.prefix.size()
                            && path.compare(0, result.prefix.size(), result.prefix) == 0;
    // As the system reads a path, a final '/' names a folder: "south.txt/"
    // never reads the file south.txt.
    folder_named_ = path.size() > 1 && path.back() == '/';
    folder_ = FileDescriptor();
    at_ = below_held ? result.fd : AT_FDCWD;
    walked_ = below_held ? result.prefix : "";
    if (!below_held && path.front() == '/')
        move_to(FileDescriptor(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)), "/");
    const std::vector<std::string> names =
        names_of(below_held ? path.substr(result.prefix.size()) : path);
    steps_.clear();
    for (std::size_t i = names.size(); i-- > 0;) {
        const bool last = i + 1 == names.size();
        steps_.push_back({names[i], below_held || last, false,
                          below_held && !last ? names[i] : std::string()});
    }
}

void Walk::move_to(FileDescriptor folder, std::string const& path)
{
    folder_ = std::move(folder);
    at_ = folder_.get();
    walked_ = path;
}

// The text of the link at the step, open as `link`, where its maker is
// trusted and the budget lasts.
bool Walk::read_link(Step const& step, int link, struct stat const& info, std::string& text,
                     Refusal& refusal)
{
    if (!trusted_maker(info.st_uid))
        return refused(step, foreign_link(step, info.st_uid), refusal);
    if (++links_ > kMaxLinks)
        return refused(step, system_refusal(ELOOP), refusal);
    const int error = link_text(link, info.st_size, text);
    return error == 0 || refused(step, system_refusal(error), refusal);
}

// The names of the link's text take the place of the link at the step.
void Walk::follow(Step const& step, std::string const& text)
{
    if (!text.empty() && text.front() == '/')
        move_to(FileDescriptor(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)), "/");
    const std::vector<std::string> names = names_of(text);
    for (std::size_t i = names.size(); i-- > 0;) {
        const bool last = i + 1 == names.size();
        steps_.push_back({names[i], last && step.ends_origin, true, step.origin});
    }
}

// The walk ends at the open file that the link at the step names without a
// path, as the link's descriptor, followed by the system, shows it.
bool Walk::end_at_open_file(Step const& step, Spot& spot, Refusal& refusal)
{
    if (!steps_.empty())
        return refused(step, system_refusal(ENOTDIR), refusal);
    struct stat file;
    FileDescriptor opened(openat(at_, step.name.c_str(), O_PATH | O_CLOEXEC));
    if (!opened.is_open() || fstat(opened.get(), &file) != 0)
        return refused(step, system_refusal(errno), refusal);
    spot.no_path = true;
    return end_at(step, &file, spot);
}

bool Walk::end_at(Step const& step, struct stat const* info, Spot& spot)
{
    spot.owned = std::move(folder_);
    spot.dir = at_;
    spot.name = step.name;
    spot.found = info != nullptr;
    spot.folder_named = folder_named_;
    if (info != nullptr)
        spot.info = *info;
    spot.path = walked_ + step.name;
    return true;
}

bool Walk::refused(Step const& step, Refusal why, Refusal& refusal) const
{
    why.folder = step.origin;
    return refuse(why, refusal);
}

// Another user's link at the step, named where it stands: at the name, as
// the folder that holds it names it where the user's links led there, or by
// its own name on the way.
Refusal Walk::foreign_link(Step const& step, uid_t maker) const
{
    Refusal why;
    why.kind = Refusal::foreign_link;
    why.error = EPERM;
    why.maker = maker;
    if (!step.ends_origin) {
        why.place = Refusal::on_the_way;
        why.link = step.name;
    } else if (step.through_link) {
        why.place = Refusal::led_to;
        why.link = path_of(step.name);
    }
    return why;
}

// The path of the name in the folder walked to: from the folder's own path
// where the system tells it, else as the walk reached it.
std::string Walk::path_of(std::string const& name) const
{
    if (at_ == AT_FDCWD)
        return name;
    const std::string folder = name_of_open(at_);
    if (folder.empty())
        return walked_ + name;
    return folder + (folder == "/" ? "" : "/") + name;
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
        if (use == FileUse::read || use == FileUse::folder)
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
                refuse(system_refusal(errno), refusal);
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

}  // namespace

int make_folder(std::string const& path, std::string* refusal)
{
    // A folder is made at a name that ends with '/' (and where a file
    // stands there, it exists, as the system says).
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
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
    return at_name(path, [](int dir, const char* name) { return unlinkat(dir, name, 0); });
}

int rename_file(std::string const& from, std::string const& to)
{
    return at_names(from, to, renameat);
}

int remove_folder(std::string const& path)
{
    return at_name(path,
                   [](int dir, const char* name) { return unlinkat(dir, name, AT_REMOVEDIR); });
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
