// File and system helpers: folders, deleting and copying files, the
// processor clock, and the names of a project's result and log files.
#ifndef DROV_CORE_FILE_HELPERS_H
#define DROV_CORE_FILE_HELPERS_H

#include <cstdint>
#include <ctime>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

#include "core/file_buffer.h"
#include "core/file_failures.h"
#include "core/my_string.h"
#include "core/open_file.h"

// Passes over a UTF-8 byte-order mark (EF BB BF) at the stream's position,
// which text editors may write at the start of a file: read as text it would
// make the first key or line unknown. Any other start is left unread.
void skip_byte_order_mark(std::istream& in);

// An input file that keeps its name, so that a reader stopped by what it
// finds can say in which file (a line too long to read names its file and
// line, see my_string::read_line). It is opened once, by the rule of
// open_file (core/open_file.h): a link another user made, a FIFO, a device
// or a folder is refused, never read or waited on. The name is the one
// given to the constructor or to open. A byte-order mark at its start is
// passed over.
//
// A cleaned copy of a project file lacks the comment and empty lines of the
// file: numbered as the file it was made from, its lines are reported by
// that file's name and line numbers, which the user can look up.
class InputFile : public std::istream {
public:
    InputFile();
    // `binary`: the bytes are read as they are, a byte-order mark included.
    explicit InputFile(const char* name, bool binary = false);
    ~InputFile() override;
    // An open file is closed first.
    void open(const char* name, bool binary = false);
    bool is_open() const { return buffer_.is_open(); }
    // A file read since it was last looked at is looked at once more, as at
    // its end (see read_failed).
    void close() { buffer_.close(); }
    const char* name() const { return name_.str; }
    // Why the file could not be opened, in words that follow its name:
    // empty when it is open; kDoesNotExist, "is a FIFO, not a regular
    // file" (or a folder, a device, a socket), "is a link that another user
    // (uid 4202) made, which is not followed", or "cannot be read: " and
    // the system's reason. Once a read of the open file has failed, that
    // failure: "cannot be read: Input/output error", or kChangedWhileRead.
    std::string refusal() const;
    // True when the refusal says what stands at the name and must never be
    // read (a FIFO, a device, a folder, another user's link), not that
    // nothing can be read there.
    bool refused_for_what_it_is() const;
    // True when the file could not be opened for the system's reason
    // ("cannot be read: Input/output error"), which says nothing of whether
    // one stands there: never to be taken for a missing file.
    bool open_failed() const { return !is_open() && refused_as_ == Refusal::system; }
    // True once a read of the file has failed, or the file was found
    // changed since its open (its size or times), looked at where a read
    // meets its end and where it is closed after a read: what was read may
    // be part of one version and part of another. The stream is then bad (a
    // failed read is never its end). The file carries its failure
    // (failure): its reader returns it to the outcome that depends on the
    // file. While a ReadFailureReports lives, the failure is reported in
    // the log as well.
    bool read_failed() const { return buffer_.read_failed(); }
    // The failure of the file, for the outcome that depends on it: a read
    // that failed (read_failed), or an open that failed for the system's
    // reason (open_failed); none while neither has happened.
    std::optional<FileFailure> failure() const;

    // Line k of this file is line source_lines[k - 1] of `source` (numbers
    // that grow with k), which name() then gives.
    void number_lines_as(my_string const& source, std::vector<int> source_lines);
    // The number of line k of this file (k itself unless numbered as another file).
    int line_number(int k) const;
    // The number of the line that follows the line numbered `number`.
    int number_after(int number) const;

private:
    // Sets the stream bad where a read fails, and reports it.
    class Buffer : public FileBuffer {
    public:
        explicit Buffer(InputFile& file) : file_(file) {}
        // A file opened anew has no failure said yet.
        void reset_failure() { failure_said_ = false; }

    protected:
        void on_read_failure() override;

    private:
        InputFile& file_;
        bool failure_said_ = false;  // reported already
    };
    Buffer buffer_;
    std::string path_;  // as opened
    my_string name_;
    std::string refusal_;
    Refusal::Kind refused_as_ = Refusal::none;
    std::vector<int> source_lines_;
};

// A read of an input that failed, or its open that failed for the system's
// reason, as it travels from the reader that met it to the outcome that
// depends on the file; what() is the failure's text ("HapFreqPar.txt
// cannot be read: Input/output error").
class ReadFailed : public std::runtime_error {
public:
    explicit ReadFailed(FileFailure failed);
    FileFailure const& failure() const { return failure_; }

private:
    FileFailure failure_;
};

// For a reader that cannot go on with part of its file, nor take a file it
// could not open for one not there: a read of `in` that failed, or an open
// of it that failed (InputFile::open_failed), ends the reading there, by a
// ReadFailed that carries the file's failure. In the middle of an analysis
// it ends the project's run.
void end_run_if_read_failed(InputFile const& in);

// For a reader done with its file: closes it, looked at once more, and
// ends the reading as end_run_if_read_failed does where a read of it failed
// or it changed while it was read. A file never opened passes.
void end_reading(InputFile& in);

// While one lives, a read of an InputFile that fails is reported at once in
// the log, where it stands, as a line too long to read is (an ERROR, then
// the file and the system's reason): the readers of a project stop at the
// bad stream, and what they say after it never comes first. A project's run
// and its exploration hold one.
class ReadFailureReports {
public:
    ReadFailureReports();
    ~ReadFailureReports();
    ReadFailureReports(ReadFailureReports const&) = delete;
    ReadFailureReports& operator=(ReadFailureReports const&) = delete;

private:
    bool outer_;  // whether failures were reported before this one
};

// Reports in the log, as a ReadFailureReports does, a read of `path` that
// failed, `refusal` saying why (InputFile::refusal): for a read made before
// the log was open.
void report_read_failure(std::string const& path, std::string const& refusal);

// The number of the line read after the line numbered `number` of `in`: one
// more, but in an InputFile numbered as another file.
int next_line_number(std::istream& in, int number);

// Creates the folder with the permissions the umask allows (in a folder
// shared by a group, umask 002 lets every member write into it). Returns 1 when the folder exists
// afterwards (made now or already there), 0 otherwise, with the system's
// reason left in errno.
int MY_CreateDirectory(const char* path);

// Removes the file. Returns 1 on success, 0 when it cannot be removed (the
// file is then left as it was).
int MY_DeleteFile(const char* path);

// Copies the text file src to dest line by line, each line followed by a
// line feed, and one more empty line at the end. Returns 0, writing nothing,
// when src cannot be opened or dest cannot be created; 0 as well when a read
// or a write fails.
int MY_CopyFile(const char* dest, const char* src);

// True when `path` names an existing folder, looked at by the rule of
// open_file (look_at_file).
bool is_folder(const char* path);

// The reason unreadable_file_reason gives for a path that names nothing.
inline const char* const kDoesNotExist = "does not exist";
// The words before the system's reason for a file that cannot be read.
inline const std::string kCannotBeRead = "cannot be read: ";

// Why the file at `path` cannot be read (InputFile::refusal): empty when
// it can. Opens the file by the rule of open_file and closes it: for a
// file of the user's choosing, looked at before anything is written; a
// reader opens the file itself (an InputFile) and takes its refusal.
std::string unreadable_file_reason(const char* path);

// As unreadable_file_reason, the file only opened, never read: for a file
// whose reads are those of its own run (a project of the run list, which
// fails alone where a read of it fails).
std::string unopenable_file_reason(const char* path);

// Why the file at `path` cannot be looked at (look_at_file): empty, with
// its stat in `info`, when it can; else in the words of
// InputFile::refusal, kDoesNotExist only where nothing stands there.
std::string look_refusal(const char* path, struct stat& info);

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
