/*
 * Runs commands as other users for the tests. Each call forks; the child switches groups, gid and
 * uid in become() and execs /bin/sh, while the parent waits in status_of(). can_switch_users()
 * makes one trial switch in a child, so the test process keeps its own ids. share_with_group()
 * regroups a folder tree in place.
 */
#include "support/other_user.h"

#include <cerrno>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// In the child: becomes the user, or ends with status 127.
void become(uid_t uid, std::vector<gid_t> const& groups, mode_t mask)
{
    // Groups and gid go first, because once setuid drops root the process may no longer change
    // them.
    if (groups.empty() || setgroups(groups.size(), groups.data()) != 0
        || setgid(groups.front()) != 0 || setuid(uid) != 0)
        _exit(127);
    umask(mask);
}

// Exit status of the child `pid`; -1 when it died or could not switch.
int status_of(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    // 127 is also the child's own failure code, so a command exiting 127 counts as -1.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 127)
        return -1;
    return WEXITSTATUS(status);
}

}  // namespace

bool can_switch_users()
{
    if (geteuid() != 0)
        return false;
    const std::vector<gid_t> groups{kLabGroup};
    const pid_t pid = fork();
    if (pid == 0) {
        become(kMemberA, groups, 022);
        _exit(0);
    }
    return pid > 0 && status_of(pid) == 0;
}

int run_as_user(uid_t uid, gid_t group, mode_t mask, std::string const& command,
                std::filesystem::path const& out, std::filesystem::path const& err)
{
    return run_as_user(uid, std::vector<gid_t>{group}, mask, command, out, err);
}

int run_as_user(uid_t uid, std::vector<gid_t> const& groups, mode_t mask,
                std::string const& command, std::filesystem::path const& out,
                std::filesystem::path const& err)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // Opened before the switch, with the test process's rights.
        const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out_fd < 0 || err_fd < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0)
            _exit(127);
        become(uid, groups, mask);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid > 0 ? status_of(pid) : -1;
}

void share_with_group(std::filesystem::path const& folder, gid_t group)
{
    namespace fs = std::filesystem;
    auto share = [group](fs::path const& path) {
        // lchown regroups a link itself, not its target, and links get no mode change.
        if (lchown(path.c_str(), static_cast<uid_t>(-1), group) != 0)
            return;
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode))
            return;
        mode_t mode = info.st_mode & 07777;
        // Folders get setgid and group rwx, files group read and write; other bits stay.
        mode |= S_ISDIR(info.st_mode) ? (S_ISGID | S_IRWXG) : (S_IRGRP | S_IWGRP);
        chmod(path.c_str(), mode);
    };
    share(folder);
    for (auto const& entry : fs::recursive_directory_iterator(folder))
        share(entry.path());
}
