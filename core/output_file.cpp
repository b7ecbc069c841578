#include "core/output_file.h"

#include <cerrno>
#include <cstring>

#include "core/file_helpers.h"

namespace {

std::vector<WriteFailure>& noted()
{
    static std::vector<WriteFailure> failures;
    return failures;
}

}  // namespace

std::vector<WriteFailure> take_write_failures()
{
    std::vector<WriteFailure> taken;
    taken.swap(noted());
    return taken;
}

bool write_failures_noted()
{
    return !noted().empty();
}

std::string write_failure_text(WriteFailure const& failure)
{
    return "cannot write " + failure.file + ": " + failure.reason;
}

void note_write_failure(std::string const& file, int error)
{
    // A failure the system gave no reason for must not read "Success".
    note_write_failure(file, error != 0 ? std::strerror(error) : "the system gave no reason");
}

void note_write_failure(std::string const& file, std::string const& reason)
{
    // A file opened again for each entry (the tree file) is reported once.
    for (WriteFailure const& failure : noted())
        if (failure.file == file)
            return;
    noted().push_back({file, reason});
}

// Every failure is noted (a file written again after a failure, as the batch
// files are for each project, fails again); the record keeps one per file.
void OutputFile::Buffer::note_failure()
{
    int error = errno;
    if (!is_open())
        return;
    failed = true;
    if (!closing_failed)
        note_write_failure(name, error);
}

OutputFile::Buffer::int_type OutputFile::Buffer::overflow(int_type c)
{
    int_type result = std::filebuf::overflow(c);
    if (traits_type::eq_int_type(result, traits_type::eof()))
        note_failure();
    return result;
}

std::streamsize OutputFile::Buffer::xsputn(const char* s, std::streamsize n)
{
    std::streamsize written = std::filebuf::xsputn(s, n);
    if (written < n)
        note_failure();
    return written;
}

int OutputFile::Buffer::sync()
{
    int result = std::filebuf::sync();
    if (result != 0)
        note_failure();
    return result;
}

OutputFile::OutputFile() : std::ostream(nullptr)
{
    init(&buffer_);
}

OutputFile::OutputFile(std::string const& name, std::ios::openmode mode) : OutputFile()
{
    open(name, mode);
}

OutputFile::~OutputFile()
{
    close();
}

void OutputFile::report_as(std::string const& name)
{
    reported_name_ = name;
    buffer_.name = name;
}

void OutputFile::open(std::string const& name, std::ios::openmode mode)
{
    if (is_open())
        close();
    buffer_.name = reported_name_.empty() ? name : reported_name_;
    buffer_.failed = false;
    const std::string foreign = foreign_link_reason(name.c_str());
    if (!foreign.empty()) {
        buffer_.failed = true;
        note_write_failure(buffer_.name, foreign);
        setstate(std::ios::failbit);
        errno = EPERM;
        return;
    }
    errno = 0;
    if (buffer_.open(name, mode | std::ios::out)) {
        clear();
        return;
    }
    // The caller may still want the system's reason (errno).
    const int error = errno;
    buffer_.failed = true;
    note_write_failure(buffer_.name, error);
    setstate(std::ios::failbit);
    errno = error;
}

bool OutputFile::close()
{
    if (!is_open())
        return !buffer_.failed;
    errno = 0;
    // The buffer's overflow notes a failure of the last write; the close of
    // the file itself may fail as well. A file that has failed holds in its
    // buffer the text whose failure was noted then: its close, which fails
    // on that text again, is not noted twice (a batch file, written for each
    // project, is closed after the last).
    buffer_.closing_failed = buffer_.failed;
    if (buffer_.close() == nullptr) {
        buffer_.failed = true;
        if (!buffer_.closing_failed)
            note_write_failure(buffer_.name, errno);
    }
    buffer_.closing_failed = false;
    if (buffer_.failed)
        setstate(std::ios::badbit);
    return !buffer_.failed;
}
