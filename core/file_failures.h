// The record of the files whose write or read failed.
//
// A failure is noted where it happens, with the file's name and the
// system's reason as the system gave it then: a write, flush or close of an
// OutputFile (core/output_file.h), a read of an InputFile
// (core/file_helpers.h), a file copied or renamed by other means. The
// outcome that depends on the files takes the notes (take_file_failures)
// and fails for them: a project's run when it ends, the start of a run, a
// translation. So truncated results, or an analysis of part of a file,
// never pass for a successful run.
//
// A step whose outcome is its own (the settings read for one project, one
// step of a translation) holds a FileFailureScope: what is noted while it
// lives is its own, told apart from what was noted before it began, and
// passes on to the outcome around it when it ends, unless the step said it.
#ifndef DROV_CORE_FILE_FAILURES_H
#define DROV_CORE_FILE_FAILURES_H

#include <string>
#include <vector>

// A write or a read that failed: the file and the system's reason ("No
// space left on device", "Input/output error"). So is an input that changed
// while it was read, which has no system reason: what was read of it may be
// part of one version and part of another.
struct FileFailure {
    std::string file;
    std::string reason;
    bool reading = false;
    bool changed = false;  // a read: the file changed while it was read
};

// The failures noted while one lives, apart from those noted before it;
// scopes nest, the last made holding what is noted.
class FileFailureScope {
public:
    FileFailureScope();
    // What it still holds passes to the scope around it.
    ~FileFailureScope();
    FileFailureScope(FileFailureScope const&) = delete;
    FileFailureScope& operator=(FileFailureScope const&) = delete;

    // True when a failure was noted while it lived (and is still held).
    bool failed() const { return !failures_.empty(); }
    // The failed reads noted while it lived are said by the step itself:
    // they are taken out, so that the outcome around does not say them again.
    void said_reads();

private:
    std::vector<FileFailure> failures_;
};

// The failures noted since the last call, in the order met, of the
// innermost scope (or of the run, where none lives); they are taken out.
std::vector<FileFailure> take_file_failures();

// True when a failure is held there and not yet taken.
bool file_failures_noted();
// True when a failed read is among them.
bool read_failure_noted();

// "cannot write FILE: REASON", "FILE cannot be read: REASON", or "FILE
// changed while it was read", the text that reports a failure.
std::string file_failure_text(FileFailure const& failure);

// Notes a failure of a file that is written by other means than an
// OutputFile (a copy, a renamed file); `error` is the errno value.
void note_write_failure(std::string const& file, int error);
// As above, with the reason in words.
void note_write_failure(std::string const& file, std::string const& reason);
// Notes a read of the file that failed; `error` is the errno value.
void note_read_failure(std::string const& file, int error);
// As above, with the reason in words.
void note_read_failure(std::string const& file, std::string const& reason);
// Notes an input that changed while it was read, as a read that failed;
// false where a failed read of the file is noted already.
bool note_changed_while_read(std::string const& file);

#endif
