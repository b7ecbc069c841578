// The walker of the open layer: a path walked a name at a time, each folder
// on the way held open, a link followed only where the rule of
// core/open_file.h trusts its maker. What may be opened, and for what, is
// the rule's; this is how its paths are reached.
//
// Internal to the open layer: only core/open_file.cpp and core/path_walk.cpp
// include it; the rest of the program opens files through core/open_file.h.
#ifndef DROV_CORE_PATH_WALK_H
#define DROV_CORE_PATH_WALK_H

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "core/open_file.h"

namespace path_walk {

// Links followed one after another before the open is refused, as the
// system refuses a path (ELOOP).
constexpr int kMaxLinks = 40;

// The held result folder: its path as the run names it, ending with '/'.
struct Held {
    std::string prefix;
    int fd = -1;
};
// Set while a HeldFolder holds the result folder; fd -1 otherwise.
Held& held();

// The system's error as a refusal: missing for ENOENT.
Refusal system_refusal(int error);

// Gives `why` as the refusal, its error in errno; false, for the caller to return.
bool refuse(Refusal const& why, Refusal& refusal);

// What the system names the open folder: its path; empty where it cannot tell.
std::string name_of_open(int fd);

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
    // else the walk ends at the link itself. Without `look_at_last`, it
    // ends at the last name without opening or looking at it (`found`
    // false): what only removes the name, and so never follows a link
    // there, is not kept from it by a look that fails.
    explicit Walk(bool follow_last, bool look_at_last = true)
        : follow_last_(follow_last), look_at_last_(look_at_last)
    {
    }

    // The spot at the end of `path`; false, with why, where it cannot be reached.
    bool to(std::string const& path, Spot& spot, Refusal& refusal);
    // Counts a walk started again; false once the budget is spent.
    bool again() { return ++links_ <= kMaxLinks; }

private:
    bool follow_last_;
    bool look_at_last_;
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

}  // namespace path_walk

#endif
