// Files replaced whole: the new text is written to a part file beside the
// file, which then takes the file's name by a rename, so that a failed write
// or a killed run never leaves the file cut short. Every name is reached by
// the rule of open_file (core/open_file.h): a link that the user or the
// superuser made at a file is followed (the file replaces what it names);
// another user's link, a FIFO or a folder there refuses the replacement,
// naming it. A part file is always a new file of the run's own, never
// written through what stands at its name.
#ifndef DROV_CORE_REPLACE_FILE_H
#define DROV_CORE_REPLACE_FILE_H

#include <string>
#include <vector>

#include <signal.h>

// Makes `text` the whole content of the file at `path`, through the part
// file path + ".part". The new file keeps the permissions of the old one,
// and its group where the user is a member of it (else a warning on the
// console says so, and the group is given none of its permissions). Only
// where the folder refuses the part file to the user (EACCES, EPERM: a
// folder the user may not write) and the file stands there as a regular
// file the user may read and write, the text is written into the file
// itself: its old text read and its room reserved first, then the file cut
// and written, the console signals held meanwhile. Two runs that write one
// file in place take turns: the second waits, saying so, until the first
// has closed it. False when it cannot be written; the file is then left as
// it was and the failure, under `path`, noted with the other write failures
// (core/output_file.h): every other failure to make the part file (a full
// disk, a failing one, too many open files, a name too long) keeps the old
// file. A write in place that fails after its cut (a failing disk, a file
// system that reserves no room, a close that fails) writes the old text
// back, through the file opened, never through its name again; only where
// that fails too is the file left cut, as its failure says.
bool replace_file(const char* path, std::string const& text);

// As replace_file, through a part file of this process's own
// (path + ".<pid>.part"), for a file that runs of other working folders may
// replace at the same time: each writes its own part file, so that the file
// is always the whole text of one of them. Never written in place.
bool replace_shared_file(const char* path, std::string const& text);

// A file to replace and its new content.
struct FileText {
    std::string path;
    std::string text;
    std::string part_suffix = ".part";  // the part file is path + part_suffix
};

// Replaces the files together, as replace_file replaces one: every part file
// is written before any file is replaced, so that one that cannot be written
// leaves them all as they were (and no part file). Each old file is kept as
// path + ".kept" until all are replaced; one that cannot be kept leaves them
// all as they were, as it could not be put back. When a rename fails, the
// files replaced before it get their old content back (or are removed when
// they had none); an old file that cannot be put back stays under its kept
// name, as the failure noted says. SIGINT, SIGTERM and SIGHUP wait until the
// files are replaced. Never written in place, one file alone included.
bool replace_files(std::vector<FileText> files);

// The signals that end a run from the console (SIGINT, SIGTERM, SIGHUP) are
// held while the object lives, so that none falls between two steps that
// must be taken together; a signal held meanwhile takes effect when they are
// released.
class HeldSignals {
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(HeldSignals const&) = delete;
    HeldSignals& operator=(HeldSignals const&) = delete;

private:
    sigset_t before_;
};

#endif
