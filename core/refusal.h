// Why a file is not opened, and the words that say so after its name.
//
// The rule of opening (core/open_file.h) gives a refusal as a value, so that
// a caller can tell a missing file from one the rule refuses; these are the
// words the run shows for it.
#ifndef DROV_CORE_REFUSAL_H
#define DROV_CORE_REFUSAL_H

#include <string>

#include <sys/types.h>

// Why a file is not opened, as a value; refusal_words says it.
struct Refusal {
    enum Kind {
        none,          // opened
        missing,       // nothing stands at the name, or at a folder on the way (ENOENT)
        system,        // the system's error
        not_regular,   // a FIFO, a device, a socket or a folder where a file is read
        foreign_link,  // a link that another user made, which is not followed
    };
    // Where a link refused stands.
    enum Place {
        at_the_name,  // the file's own name
        led_to,       // where the user's own links lead
        on_the_way,   // a folder on the way to the file
    };
    Kind kind = none;
    int error = 0;       // the system's error: ENOENT when missing, EPERM for what the rule refuses
    mode_t mode = 0;     // not_regular: what stands there (stat's st_mode)
    uid_t maker = 0;     // foreign_link: who made the link
    Place place = at_the_name;  // foreign_link
    std::string link;    // led_to: the link's path; on_the_way: its name
    std::string folder;  // the folder below the held result folder that cannot be walked
};

// The words of a refusal, which follow the file's name: the system's reason
// ("Permission denied", "No such file or directory"), "is a FIFO, not a
// regular file", "is a folder, not a file", "is a link that another user
// (bob, uid 4202) made, which is not followed", "leads to /w/middle, a link
// that ...", "is reached through data, a link that ...", "is a link shown
// as the overflow user (nobody, uid 65534): on this file system its maker
// cannot be told, so it is not followed"; below the held
// result folder "its folder sub: No such file or directory", "its folder
// sub is a link that ...". Empty for none.
std::string refusal_words(Refusal const& refusal);

// Why a file of these modes (stat's st_mode) is no regular file: "is a
// FIFO, not a regular file", "is a folder, not a file"; empty for a
// regular file.
std::string not_regular_reason(mode_t mode);

// The owner that the system shows for the files of an owner it cannot map
// to one of its own: root's and everyone's on a network file system that
// squashes owners, every other user's inside a user namespace. The system's
// overflow uid, 65534 when it cannot be read.
uid_t overflow_uid();

#endif
