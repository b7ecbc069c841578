#include "core/refusal.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>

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
