#include "core/replace_file.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/file_buffer.h"
#include "core/open_file.h"
#include "core/output_file.h"
#include "core/read_file_text.h"
#include "core/run_lock.h"

HeldSignals::HeldSignals()
{
    sigset_t held;
    sigemptyset(&held);
    for (int number : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&held, number);
    sigprocmask(SIG_BLOCK, &held, &before_);
}

HeldSignals::~HeldSignals()
{
    sigprocmask(SIG_SETMASK, &before_, nullptr);
}

namespace {

std::string part_name(FileText const& file)
{
    return file.path + file.part_suffix;
}

// The name a file keeps its old content under while it is replaced with others.
std::string kept_name(std::string const& path)
{
    return path + ".kept";
}

// Writes all of `text` to the descriptor; false, with errno set, when a write fails.
bool write_all(int fd, std::string const& text)
{
    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = write(fd, next, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// "gid 4200", with the group's name where the system knows it ("lab, gid 4200").
std::string group_named(gid_t gid)
{
    std::string named = "gid " + std::to_string(gid);
    struct group entry;
    struct group* found = nullptr;
    std::vector<char> text(4096);
    if (getgrgid_r(gid, &entry, text.data(), text.size(), &found) == 0 && found != nullptr)
        named = std::string(found->gr_name) + ", " + named;
    return named;
}

// Gives the part file open as `fd`, of the group `own`, the group `group`
// of the file it replaces: a new file takes the group of the user, which
// other members of the old file's group may not be in. Only a member of the
// group (or the superuser) may give it; where it cannot be given, the words
// of a warning that says so once the file is replaced. The group's
// permission bits are then dropped: what the old group might read must not
// pass to the user's.
std::string keep_group(int fd, gid_t own, gid_t group, std::string const& path, mode_t& mode)
{
    if (own == group || fchown(fd, static_cast<uid_t>(-1), group) == 0)
        return "";
    const std::string why = errno == EPERM ? ", of which the user running is not a member"
                                           : std::string(" (") + std::strerror(errno) + ")";
    const bool dropped = (mode & 0070) != 0;
    mode &= ~static_cast<mode_t>(0070);
    return path + " is replaced, but cannot keep its group (" + group_named(group) + ")" + why
           + ": it is now of the group (" + group_named(own) + ")"
           + (dropped ? ", with no permission for that group" : "");
}

// Writes all of `text` into the open file and closes it: 0, or the errno
// of the write or the close that failed.
int write_and_close(FileDescriptor file, std::string const& text)
{
    const int fd = file.release();
    int error = write_all(fd, text) ? 0 : errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

// Where a file may be written in place when no part file can be made.
enum class InPlace {
    never,                     // files replaced together, a file that others' runs share
    where_the_folder_refuses,  // a folder the user may not write (EACCES, EPERM)
};

// What became of a file's new text.
enum class Written {
    failed,     // nothing, or not all of it: the failure is noted
    part_file,  // its part file, to be renamed
    in_place,   // the file itself
};

// True when the part file was refused by its folder, which the user may
// not write; every other failure (a full disk, a failing one, too many open
// files, a name too long) would refuse the file's own writes as well.
bool folder_refuses(Refusal const& why)
{
    return why.kind == Refusal::system && (why.error == EACCES || why.error == EPERM);
}

// Reserves room for the first `size` bytes of the open file, its size and
// text kept. False, with errno set, where the room cannot be had; true
// where it is the file's, or where the file system reserves none (the
// write then finds out).
bool reserve(int fd, std::size_t size)
{
    if (size == 0)
        return true;
    int reserved;
    do
        reserved = fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
    while (reserved != 0 && errno == EINTR);
    return reserved == 0 || errno == EOPNOTSUPP || errno == ENOSYS;
}

// Cuts the file written in place again and writes its old text back from
// its start, then closes it: the old text fits in the room the cut freed.
// False, with errno set, where it cannot be written back whole.
bool write_back(FileDescriptor file, std::string const& old)
{
    if (ftruncate(file.get(), 0) != 0 || lseek(file.get(), 0, SEEK_SET) != 0)
        return false;
    const int error = write_and_close(std::move(file), old);
    errno = error;
    return error == 0;
}

// Locks the file opened in place as `fd`, so that two runs writing it in
// place take turns: the second waits, saying so, until the first has closed
// it. The wait comes before anything is cut, the console signals free to
// end the run meanwhile. True where the lock is held, or where the file
// system keeps no locks (the file is then written unlocked, as it can be no
// better); false, with errno set, where the lock is refused otherwise.
bool take_turn(int fd, std::string const& path)
{
    if (lock_file(fd, false))
        return true;
    if (errno == EWOULDBLOCK) {
        std::cerr << "drovexec: another run is writing " << path
                  << " in place: waiting for it to end" << std::endl;
        if (lock_file(fd, true))
            return true;
    }
    return errno == ENOLCK || errno == EOPNOTSUPP;
}

// Why a file whose folder refuses its part file is not written in place
// either, after the words that say why no part file: nothing where no file
// stands there (nothing to write in place), else its open's refusal
// ("; nor can it be written in place: Permission denied").
std::string not_in_place(Refusal const& why)
{
    return why.kind == Refusal::missing ? ""
                                        : "; nor can it be written in place: " + refusal_words(why);
}

// Writes the text into the file itself, where its folder refuses a part
// file (`no_part` says why) and the file stands there as a regular file the
// user may read and write: the text, whole in memory, goes where the user
// asked. Nothing is cut before the old text is held, whole in memory too,
// and the room of the new text reserved, so that a full disk or quota keeps
// the old file. The file is then cut to nothing before it is written, so
// that a run killed meanwhile leaves a part of the new text, never new text
// over old; the console signals wait until it is written. Where the new
// text cannot be written after the cut (a failing disk, a file system that
// reserves no room, a close that fails), the old text is written back. The
// file is locked from before its old text is read until both its
// descriptors are closed, so that another run's write in place never falls
// between the cut and the write.
Written write_in_place(FileText const& file, std::string const& no_part)
{
    Refusal why;
    FileDescriptor in_place = open_file(file.path, FileUse::overwrite, why);
    if (!in_place.is_open()) {
        note_write_failure(file.path, no_part + not_in_place(why));
        return Written::failed;
    }
    const std::string left_as_it_was =
        "; it was to be written in place (its folder may not be written), and is left as it was";
    if (!take_turn(in_place.get(), file.path)) {
        note_write_failure(file.path, std::strerror(errno) + left_as_it_was);
        return Written::failed;
    }
    HeldSignals held;
    const int fd = in_place.get();
    // A second descriptor of the same open file, kept across the close: a
    // close that fails (a network file system writing the text out at the
    // close) gives the old text back through it. By then the name may stand
    // for another file, put there by whoever may write the folder. It holds
    // the lock as well, until it too is closed, on every way out.
    FileDescriptor kept(fcntl(fd, F_DUPFD_CLOEXEC, 0));
    std::string old;
    if (!kept.is_open() || !read_whole(fd, old) || !reserve(fd, file.text.size())
        || ftruncate(fd, 0) != 0) {
        note_write_failure(file.path, std::strerror(errno) + left_as_it_was);
        return Written::failed;
    }
    // The cut gave back the room reserved: it is taken again at once, before
    // another process may take it. The text is out once the close succeeds;
    // the kept descriptor's close then has nothing left to write.
    if (reserve(fd, file.text.size()) && write_all(fd, file.text)
        && close(in_place.release()) == 0)
        return Written::in_place;
    const int error = errno;
    if (write_back(std::move(kept), old)) {
        note_write_failure(file.path, std::strerror(error) + left_as_it_was);
        return Written::failed;
    }
    note_write_failure(file.path, std::string(std::strerror(error))
                                      + "; it was written in place (its folder may not be "
                                        "written), and is left cut: its old text is lost");
    return Written::failed;
}

// Writes the text into the part file of `file`, a new file of this run's
// own with the permissions and the group of the file it replaces (where the
// group cannot be kept, the warning's words in `lost_group`): a part file
// left by a run that was killed is removed first, and whatever then stands
// in its place (another user's link, in a folder that others may write) is
// never written through. A part file that cannot be written whole is
// removed, its failure noted under the file's path. Where no part file can
// be made, the file is written in place only as `in_place` allows it.
Written write_part(FileText const& file, std::string& lost_group, InPlace in_place)
{
    const std::string part = part_name(file);
    const int removed = remove_file(part) == 0 || errno == ENOENT ? 0 : errno;
    Refusal why;
    FileDescriptor made = open_file(part, FileUse::new_file, why);
    if (!made.is_open()) {
        // What stands there and cannot be removed says why better than "File exists".
        if (removed != 0 && why.error == EEXIST) {
            note_write_failure(file.path, "its part file " + part + " cannot be removed: "
                                              + std::strerror(removed));
            return Written::failed;
        }
        const std::string no_part = "its part file " + part + " cannot be made: "
                                    + refusal_words(why);
        if (in_place == InPlace::where_the_folder_refuses && folder_refuses(why))
            return write_in_place(file, no_part);
        note_write_failure(file.path, no_part);
        return Written::failed;
    }
    // The file replaced keeps its group (a lab's table stays the lab's) and
    // its permissions (a private file stays private); one that cannot be
    // looked at is not taken for none, whose permissions would be lost.
    // The part file is looked at too, for its own group: a look that fails
    // is no answer to keep them by.
    struct stat old, own;
    const bool found = look_at(file.path, old) == 0;
    const bool kept = found && S_ISREG(old.st_mode);
    if ((!found && errno != ENOENT) || (kept && fstat(made.get(), &own) != 0)) {
        note_write_failure(file.path, errno);
        made = FileDescriptor();
        remove_file(part);
        return Written::failed;
    }
    if (kept) {
        mode_t mode = old.st_mode & 0777;
        lost_group = keep_group(made.get(), own.st_gid, old.st_gid, file.path, mode);
        fchmod(made.get(), mode);
    }
    const int error = write_and_close(std::move(made), file.text);
    if (error == 0)
        return Written::part_file;
    note_write_failure(file.path, error);
    remove_file(part);
    return Written::failed;
}

// Removes the part files of the first `count` files, those written.
void remove_parts(std::vector<FileText> const& files, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        remove_file(part_name(files[i]));
}

// What stood at a file's path before it was replaced: nothing, the old
// file kept under a second name (linked) or moved to its kept name.
enum class Old { none, linked, moved, not_kept };

// Keeps the file at `path` under its kept name until every file is
// replaced: a second name of the file (a hard link), so that the file stays
// in place meanwhile; moved there on a file system without hard links.
// Old::none when no file stands at `path` (a folder there is left to refuse
// the rename); Old::not_kept, with errno set, when one stands there and
// cannot be kept, or when what stands there cannot be looked at.
Old keep_old(std::string const& path)
{
    const std::string kept = kept_name(path);
    remove_file(kept);  // left by a run killed while it replaced the files
    if (link_file(path, kept) == 0)
        return Old::linked;
    if (errno == ENOENT)
        return Old::none;
    struct stat info;
    if (look_at(path, info) != 0)
        return errno == ENOENT ? Old::none : Old::not_kept;
    if (S_ISDIR(info.st_mode))
        return Old::none;
    return rename_file(path, kept) == 0 ? Old::moved : Old::not_kept;
}

// Gives the file its old file back, or removes it where it had none and
// was `replaced`. Empty when nothing is left; else where its old file is
// left, in words that follow the file's name.
std::string put_back_one(std::string const& path, Old old, bool replaced)
{
    const std::string kept = kept_name(path);
    if (old == Old::linked && !replaced) {
        // Never replaced: the old file is still in place.
        if (remove_file(kept) == 0)
            return "";
        return "its old file is in place, and its second name " + kept + " is left: "
               + std::strerror(errno);
    }
    if (old == Old::linked || old == Old::moved) {
        if (rename_file(kept, path) == 0)
            return "";
        return "its old file cannot be put back and is kept as " + kept + ": "
               + std::strerror(errno);
    }
    if (replaced)
        remove_file(path);
    return "";
}

// Every file gets its old file back, or, among the first `replaced`, which
// were replaced, is removed when it had none; the part files go. A file
// whose old file cannot be put back is noted, with where that file is.
void put_back(std::vector<FileText> const& files, std::vector<Old> const& old,
              std::size_t replaced)
{
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string left = put_back_one(files[i].path, old[i], i < replaced);
        if (!left.empty())
            note_write_failure(files[i].path, left);
    }
    remove_parts(files, files.size());
}

// Keeps the old file of every file to replace; false, with every file as it
// was and the failure noted, when one cannot be kept: once replaced, it
// could not be put back.
bool keep_all(std::vector<FileText> const& files, std::vector<Old>& old)
{
    for (std::size_t i = 0; i < files.size(); ++i) {
        old[i] = keep_old(files[i].path);
        if (old[i] == Old::not_kept) {
            const std::string kept = kept_name(files[i].path);
            note_write_failure(files[i].path, "its old file cannot be kept as " + kept + ": "
                                                  + std::strerror(errno));
            put_back(files, old, 0);
            return false;
        }
    }
    return true;
}

// Replaces the files together (see replace_files); one alone is written in
// place where `in_place` allows it and no part file can be made.
bool replace_all(std::vector<FileText> files, InPlace in_place)
{
    for (FileText& file : files) {
        std::string target, refusal;
        if (!followed_path(file.path, target, refusal)) {
            note_write_failure(file.path, refusal);
            return false;
        }
        file.path = std::move(target);
    }
    std::vector<std::string> lost_groups(files.size());
    for (std::size_t written = 0; written < files.size(); ++written) {
        const Written made = write_part(files[written], lost_groups[written], in_place);
        if (made == Written::in_place)
            return true;
        if (made == Written::failed) {
            remove_parts(files, written);
            return false;
        }
    }
    HeldSignals held;
    // A failed rename leaves its own file as it was; only files replaced
    // together need their old ones kept, to be put back.
    std::vector<Old> old(files.size(), Old::none);
    if (files.size() > 1 && !keep_all(files, old))
        return false;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (rename_file(part_name(files[i]), files[i].path) != 0) {
            // The file that failed is noted first, as the cause, with where
            // its old file is left when it is.
            const std::string failure = std::strerror(errno);
            const std::string left = put_back_one(files[i].path, old[i], false);
            note_write_failure(files[i].path, left.empty() ? failure : failure + "; " + left);
            old[i] = Old::none;
            put_back(files, old, i);
            return false;
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i)
        if (old[i] != Old::none)
            remove_file(kept_name(files[i].path));
    for (std::string const& warning : lost_groups)
        if (!warning.empty())
            std::cerr << "drovexec: WARNING: " << warning << std::endl;
    return true;
}

}  // namespace

bool replace_file(const char* path, std::string const& text)
{
    return replace_all({{path, text}}, InPlace::where_the_folder_refuses);
}

// Every run that replaces the table wrote it whole: one written in place
// would leave it cut for all of them.
bool replace_shared_file(const char* path, std::string const& text)
{
    FileText file{path, text};
    file.part_suffix = "." + std::to_string(getpid()) + ".part";
    return replace_all({file}, InPlace::never);
}

// A file written in place could not be put back with the others.
bool replace_files(std::vector<FileText> files)
{
    return replace_all(std::move(files), InPlace::never);
}
