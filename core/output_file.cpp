#include "core/output_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "core/open_file.h"

// Every failure is noted (a file written again after a failure, as the batch
// files are for each project, fails again); the record keeps one per file.
void OutputFile::Buffer::on_write_failure()
{
    failed = true;
    if (!closing_failed)
        note_write_failure(name, errno);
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
    refusal_.clear();
    const FileUse use = !(mode & std::ios::app) ? FileUse::write
                        : mode & std::ios::in   ? FileUse::update
                                                : FileUse::append;
    FileDescriptor file = open_file(name, use, refusal_);
    if (file.is_open()) {
        buffer_.attach(std::move(file), true);
        clear();
        return;
    }
    // The caller may still want the system's reason (errno).
    const int error = errno;
    buffer_.failed = true;
    note_write_failure(buffer_.name, refusal_);
    setstate(std::ios::failbit);
    errno = error;
}

bool OutputFile::cut_end(std::string const& end, std::size_t cut)
{
    if (!is_open() || !flush())
        return false;
    const int fd = buffer_.descriptor();
    struct stat info;
    if (fstat(fd, &info) != 0)
        return failed_at_end(false);
    if (static_cast<std::size_t>(info.st_size) < std::max(end.size(), cut))
        return false;
    std::string tail(end.size(), '\0');
    const off_t at = info.st_size - static_cast<off_t>(end.size());
    ssize_t got;
    do
        got = pread(fd, &tail[0], tail.size(), at);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        return failed_at_end(false);
    if (got != static_cast<ssize_t>(tail.size()) || tail != end)
        return false;
    return ftruncate(fd, info.st_size - static_cast<off_t>(cut)) == 0 || failed_at_end(true);
}

// A file that cannot be looked at, or whose end cannot be read or cut, is
// never taken for one that is empty or does not end as expected: the
// failure is noted and the stream is bad.
bool OutputFile::failed_at_end(bool writing)
{
    if (writing)
        note_write_failure(buffer_.name, errno);
    else
        note_read_failure(buffer_.name, errno);
    setstate(std::ios::badbit);
    return false;
}

std::optional<std::size_t> OutputFile::size()
{
    if (!is_open() || !flush())
        return std::nullopt;
    struct stat info;
    if (fstat(buffer_.descriptor(), &info) != 0) {
        failed_at_end(false);
        return std::nullopt;
    }
    return static_cast<std::size_t>(info.st_size);
}

bool OutputFile::close()
{
    if (!is_open())
        return !buffer_.failed;
    errno = 0;
    // The buffer notes a failure of the last write; the close of the file
    // itself may fail as well. A file that has failed is not noted again at
    // its close (a batch file, written for each project, is closed after
    // the last).
    buffer_.closing_failed = buffer_.failed;
    if (!buffer_.close()) {
        buffer_.failed = true;
        if (!buffer_.closing_failed)
            note_write_failure(buffer_.name, errno);
    }
    buffer_.closing_failed = false;
    if (buffer_.failed)
        setstate(std::ios::badbit);
    return !buffer_.failed;
}
