// The record of the failures of the run's outputs, and the failure a file
// carries.
//
// A read of an input that fails travels with its file: the InputFile
// carries it (core/file_helpers.h), its reader returns it, and the outcome
// that depends on the file fails for it (report_file_failures,
// core/errors.h). An output's failure is noted here where it happens, with
// the file's name and the system's reason as the system gave it then: a
// write, flush or close of an OutputFile (core/output_file.h), a file
// copied or renamed by other means, or a read of an output the run
// appends to (its end, the result tree, the allele-frequency table). The
// outcome that wrote the files takes the notes (take_file_failures) and
// fails for them: a project's run when it ends, the start of a run, a
// translation. So truncated results, or an analysis of part of a file,
// never pass for a successful run.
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

// The failures of outputs noted since the last call, in the order met; they
// are taken out.
std::vector<FileFailure> take_file_failures();

// True when a failure is noted and not yet taken.
bool file_failures_noted();

// "cannot write FILE: REASON", "FILE cannot be read: REASON", or "FILE
// changed while it was read", the text that reports a failure.
std::string file_failure_text(FileFailure const& failure);

// Notes a failure of a file that is written by other means than an
// OutputFile (a copy, a renamed file); `error` is the errno value. A file
// whose failure is noted already (one opened again for each entry, as the
// tree file) is noted once.
void note_write_failure(std::string const& file, int error);
// As above, with the reason in words.
void note_write_failure(std::string const& file, std::string const& reason);
// Notes a read of an output the run appends to that failed; `error` is the
// errno value.
void note_read_failure(std::string const& file, int error);
// As above, with the reason in words.
void note_read_failure(std::string const& file, std::string const& reason);
// Notes an output the run appends to that changed while it was read, as a
// read that failed.
void note_changed_while_read(std::string const& file);

#endif
