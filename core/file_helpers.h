// File and system helpers: folders, deleting and copying files, the
// processor clock, and the names of a project's result and log files.
#ifndef DROV_CORE_FILE_HELPERS_H
#define DROV_CORE_FILE_HELPERS_H

#include <cstdint>
#include <ctime>
#include <istream>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>

#include "core/my_string.h"
#include "core/refusal.h"

// Creates the folder with the permissions the umask allows (in a folder
// shared by a group, umask 002 lets every member write into it). Returns 1 when the folder exists
// afterwards (made now or already there), 0 otherwise, with the system's
// reason left in errno.
int MY_CreateDirectory(const char* path);

// Removes the file. Returns 1 on success, 0 when it cannot be removed (the
// file is then left as it was).
int MY_DeleteFile(const char* path);

// Removes a temporary file of the run's own, or (`folder`) an empty folder
// of its own; one that cannot be removed is left, and never silently: a
// WARNING of `function` names it, `what` and its path, with the system's
// reason ("the copy p.res/p.drp cannot be removed: Input/output error: it
// is left"), in the log and on the console.
void remove_or_say_left(const char* path, const char* what, bool folder, const char* function);

// Copies the text file src to dest line by line, each line followed by a
// line feed, and one more empty line at the end. Returns 0, writing nothing,
// when src cannot be opened or dest cannot be created; 0 as well when a read
// or a write fails.
int MY_CopyFile(const char* dest, const char* src);

// True when `path` names an existing folder, looked at by the rule of
// open_file (look_at_file).
bool is_folder(const char* path);

// Why a file cannot be read or looked at: what the rule of open_file
// found there, and the words that follow the file's name.
struct FileRefusal {
    Refusal::Kind kind = Refusal::none;
    // In the words of InputFile::refusal; empty when the file can be read
    // (or looked at).
    std::string words;
    bool missing() const { return kind == Refusal::missing; }
};

// Why the file at `path` cannot be read: none when it can. Opens the file
// by the rule of open_file, reads nothing and ends it: for a file of the
// user's choosing, looked at before anything is written; a reader opens
// the file itself (an InputFile) and takes its refusal.
FileRefusal unreadable_file_reason(const char* path);

// As unreadable_file_reason, the file only opened, never looked at again:
// for a file whose reads are those of its own run (a project of the run
// list, which fails alone where a read of it fails).
FileRefusal unopenable_file_reason(const char* path);

// Why the file at `path` cannot be looked at (look_at_file): none, with
// its stat in `info`, when it can.
FileRefusal look_refusal(const char* path, struct stat& info);

// True when the file is a regular file that can be opened for reading.
bool can_read(const char* path);

// True when both paths name one existing file or folder, looked at by the
// rule of open_file (look_at_file).
bool same_file(const char* a, const char* b);

// Reads a 32-bit int stored in the machine's byte order (the binary matrix
// files); false when the stream ends first.
bool read_int32(std::istream& is, std::int32_t& value);

// Processor time in clock ticks.
clock_t get_sys_clock();

// "dir/run1.drp" gives "dir/run1.res/run1_main.htm" (the frameset page) and
// "dir/run1.res/Drovalen_log.txt" (the log).
my_string buildDrovalenResultFileName(my_string const& project);
my_string buildDrovalenLogFileName(my_string const& project);

#endif
