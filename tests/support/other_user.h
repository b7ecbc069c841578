// Runs a command as another user, for the tests of folders that the members
// of a group share. Only the superuser can switch users: elsewhere the tests
// that need it run as the user they are, or are skipped.
#ifndef DROV_TESTS_SUPPORT_OTHER_USER_H
#define DROV_TESTS_SUPPORT_OTHER_USER_H

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

// Two members of one group, with ids no system account uses.
inline constexpr uid_t kMemberA = 4201;
inline constexpr uid_t kMemberB = 4202;
inline constexpr gid_t kLabGroup = 4200;

// True when this process may run commands as kMemberA and kMemberB.
bool can_switch_users();

// Runs `command` through /bin/sh as the user `uid`, whose one group is
// `group`, under the umask `mask`, its output and error going to the files
// `out` and `err` (opened before the switch, so that the user need not
// write where they are). Its exit status; -1 when it could not switch or
// died.
int run_as_user(uid_t uid, gid_t group, mode_t mask, std::string const& command,
                std::filesystem::path const& out, std::filesystem::path const& err);
// As above, the user being a member of `groups`: the first is the group of
// the files they make, the others the groups they may give files to.
int run_as_user(uid_t uid, std::vector<gid_t> const& groups, mode_t mask,
                std::string const& command, std::filesystem::path const& out,
                std::filesystem::path const& err);

// Gives the folder and all below it to `group`, writable by the group, the
// folders setgid so that what is made in them stays the group's: a folder a
// lab group shares ("chgrp lab w; chmod 2775 w").
void share_with_group(std::filesystem::path const& folder, gid_t group);

#endif
