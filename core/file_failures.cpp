/*
 * Collects file failures in one process-wide list that the note functions fill and
 * take_file_failures empties, and words each as report text. Errno values become strerror text,
 * zero a fixed phrase.
 */
#include "core/file_failures.h"

#include <algorithm>
#include <cstring>

#include "core/file_buffer.h"

namespace {

std::vector<FileFailure>& noted_failures()
{
    static std::vector<FileFailure> failures;
    return failures;
}

// Each file's failure, of a read or of a write, is noted once.
void note(FileFailure failure)
{
    std::vector<FileFailure>& failures = noted_failures();
    const bool noted = std::any_of(failures.begin(), failures.end(), [&](FileFailure const& f) {
        // Only file name and direction are compared, so a changed-while-read note for a file
        // already noted as a failed read is dropped.
        return f.file == failure.file && f.reading == failure.reading;
    });
    if (!noted)
        failures.push_back(std::move(failure));
}

// A failure the system gave no reason for must not read "Success".
std::string system_reason(int error)
{
    return error != 0 ? std::strerror(error) : "the system gave no reason";
}

}  // namespace

std::vector<FileFailure> take_file_failures()
{
    std::vector<FileFailure> taken;
    // Swapping leaves the static list empty, so the next call returns only failures noted after
    // this one.
    taken.swap(noted_failures());
    return taken;
}

bool file_failures_noted()
{
    return !noted_failures().empty();
}

std::string file_failure_text(FileFailure const& failure)
{
    // The changed check comes first: such a failure also has reading set and an empty reason.
    if (failure.changed)
        return failure.file + " " + kChangedWhileRead;
    if (failure.reading)
        return failure.file + " cannot be read: " + failure.reason;
    return "cannot write " + failure.file + ": " + failure.reason;
}

void note_write_failure(std::string const& file, int error)
{
    note_write_failure(file, system_reason(error));
}

void note_write_failure(std::string const& file, std::string const& reason)
{
    note({file, reason, false});
}

void note_read_failure(std::string const& file, int error)
{
    note_read_failure(file, system_reason(error));
}

void note_read_failure(std::string const& file, std::string const& reason)
{
    note({file, reason, true});
}

void note_changed_while_read(std::string const& file)
{
    note({file, "", true, true});
}
