#include "core/path_walk.h"

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace path_walk {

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

bool refuse(Refusal const& why, Refusal& refusal)
{
    refusal = why;
    errno = why.error;
    return false;
}

std::string name_of_open(int fd)
{
    std::vector<char> text(4096);
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), text.data(), text.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= text.size())
        return "";
    return std::string(text.data(), static_cast<std::size_t>(length));
}

namespace {

// True when the user running or the superuser made the link: it is followed.
// A link shown as the overflow user is not: anyone's may show so (the local
// nobody account's, another user's seen from a user namespace, root's
// through a mount that squashes it).
bool trusted_maker(uid_t uid)
{
    return uid != overflow_uid() && (uid == geteuid() || uid == 0);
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

}  // namespace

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
        // A path that ends with '/' is looked at still: only a folder may
        // stand there.
        if (last && !look_at_last_ && !folder_named_)
            return end_at(step, nullptr, spot);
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

}  // namespace path_walk
