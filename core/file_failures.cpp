#include "core/file_failures.h"

#include <algorithm>
#include <cstring>

#include "core/file_buffer.h"

namespace {

// What each scope holds, the run's own record first and the innermost
// scope's last: what is noted goes to the last.
std::vector<std::vector<FileFailure>*>& levels()
{
    static std::vector<FileFailure> run_failures;
    static std::vector<std::vector<FileFailure>*> held{&run_failures};
    return held;
}

std::vector<FileFailure>& innermost_failures()
{
    return *levels().back();
}

}  // namespace

FileFailureScope::FileFailureScope()
{
    levels().push_back(&failures_);
}

namespace {

bool holds(std::vector<FileFailure> const& failures, FileFailure const& failure)
{
    return std::any_of(failures.begin(), failures.end(), [&](FileFailure const& noted) {
        return noted.file == failure.file && noted.reading == failure.reading;
    });
}

}  // namespace

FileFailureScope::~FileFailureScope()
{
    levels().pop_back();
    std::vector<FileFailure>& around = innermost_failures();
    for (FileFailure& failure : failures_)
        if (!holds(around, failure))
            around.push_back(std::move(failure));
}

void FileFailureScope::said_reads()
{
    failures_.erase(std::remove_if(failures_.begin(), failures_.end(),
                                   [](FileFailure const& failure) { return failure.reading; }),
                    failures_.end());
}

std::vector<FileFailure> take_file_failures()
{
    std::vector<FileFailure> taken;
    taken.swap(innermost_failures());
    return taken;
}

bool file_failures_noted()
{
    return !innermost_failures().empty();
}

bool read_failure_noted()
{
    std::vector<FileFailure> const& failures = innermost_failures();
    return std::any_of(failures.begin(), failures.end(),
                       [](FileFailure const& failure) { return failure.reading; });
}

std::string file_failure_text(FileFailure const& failure)
{
    if (failure.changed)
        return failure.file + " " + kChangedWhileRead;
    if (failure.reading)
        return failure.file + " cannot be read: " + failure.reason;
    return "cannot write " + failure.file + ": " + failure.reason;
}

namespace {

// A failure the system gave no reason for must not read "Success".
std::string system_reason(int error)
{
    return error != 0 ? std::strerror(error) : "the system gave no reason";
}

// False where the file's failure (of a read, or of a write) is noted
// already, in any scope: a file opened again for each entry (the tree file)
// is reported once. The innermost scope holds it all the same: it failed
// there too.
bool note(FileFailure failure)
{
    bool first = true;
    for (std::vector<FileFailure> const* failures : levels())
        first = first && !holds(*failures, failure);
    if (!holds(innermost_failures(), failure))
        innermost_failures().push_back(std::move(failure));
    return first;
}

}  // namespace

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

bool note_changed_while_read(std::string const& file)
{
    return note({file, "", true, true});
}
