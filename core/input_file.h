// The program's input files: opened once by the rule of open_file, read
// through a FileBuffer that tells a failed read from the file's end, and
// ended by one call that closes the file, looks at it once more and gives
// its failure.
//
// A reader must end every file it opened (InputFile::end, or end_reading in
// core/end_reading.h), on every path but an exception: a file that changed
// while it was read is told only at that last look. In the debug and
// sanitizer builds an InputFile destroyed while still open aborts, naming
// the file, so that the test suite checks every reader.
#ifndef DROV_CORE_INPUT_FILE_H
#define DROV_CORE_INPUT_FILE_H

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "core/file_buffer.h"
#include "core/file_failures.h"
#include "core/my_string.h"
#include "core/refusal.h"

// Passes over a UTF-8 byte-order mark (EF BB BF) at the stream's position,
// which text editors may write at the start of a file: read as text it would
// make the first key or line unknown. Any other start is left unread.
void skip_byte_order_mark(std::istream& in);
// `text`, the whole content of a file, as an InputFile reads it: after a
// byte-order mark at its start, passed over as above.
std::string without_byte_order_mark(std::string const& text);

// The words InputFile::refusal gives for a file that the rule of open_file
// refused: "does not exist" (kDoesNotExist) where nothing stands at the name,
// "cannot be read: " and the system's reason, or what stands there ("is a
// FIFO, not a regular file", another user's link).
std::string refusal_as_read(Refusal const& why);

// The words for a file that is not there: for messages only. Whether a file
// is missing is told by Refusal::missing (InputFile::missing).
inline const char* const kDoesNotExist = "does not exist";
// The words before the system's reason for a file that cannot be read.
inline const std::string kCannotBeRead = "cannot be read: ";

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
    InputFile(InputFile const&) = delete;
    InputFile& operator=(InputFile const&) = delete;
    // Opens the file; one still open must have been ended first.
    void open(const char* name, bool binary = false);
    bool is_open() const { return buffer_.is_open(); }
    // The one way to finish reading the file: closes it, looked at once
    // more where it was read since its last look, and gives its failure (a
    // read that failed, the file changed while it was read, or its open that
    // failed for the system's reason); none when it was read whole, or never
    // opened. A file once ended stays so until opened again.
    [[nodiscard]] std::optional<FileFailure> end();
    const char* name() const { return name_.str; }
    // True when the file could not be opened because nothing stands at its
    // name (or at a folder on the way): the only refusal that is absence.
    bool missing() const { return !is_open() && refused_as_ == Refusal::missing; }
    // What the rule of open_file found where the file could not be opened;
    // Refusal::none once it was.
    Refusal::Kind refused_as() const { return refused_as_; }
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
    // meets its end and where it is ended: what was read may be part of one
    // version and part of another. The stream is then bad (a failed read is
    // never its end). While a ReadFailureReports lives (core/read_failed.h),
    // the failure is reported in the log as well.
    bool read_failed() const { return buffer_.read_failed(); }
    // The failure of the file so far, as end gives it.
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
    // In the debug builds, aborts naming the file where it is still open
    // and no exception is on its way out: its reader forgot to end it.
    void check_ended() const;

    Buffer buffer_;
    std::string path_;  // as opened
    my_string name_;
    std::string refusal_;
    Refusal::Kind refused_as_ = Refusal::none;
    std::vector<int> source_lines_;
    int exceptions_at_open_ = 0;  // std::uncaught_exceptions() when opened
};

// The number of the line read after the line numbered `number` of `in`: one
// more, but in an InputFile numbered as another file.
int next_line_number(std::istream& in, int number);

#endif
