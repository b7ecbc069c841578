#include "core/file_buffer.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes read or written at once, as by the standard file buffer: larger
// pieces make the readers' getline copy more as their lines grow.
constexpr std::size_t kBufferSize = 8192;
// Characters kept before the read position when the buffer is refilled, so
// that a reader may put back what it has just read (unget).
constexpr std::size_t kPutBack = 8;

bool same_time(timespec const& a, timespec const& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

bool changed_since(struct stat const& before, struct stat const& now)
{
    return before.st_size != now.st_size || !same_time(before.st_mtim, now.st_mtim)
           || !same_time(before.st_ctim, now.st_ctim);
}

FileBuffer::~FileBuffer()
{
    close();
}

void FileBuffer::attach(FileDescriptor file, bool for_output)
{
    look_due_ = false;  // the file open before is closed without a word
    close();
    file_ = std::move(file);
    output_ = for_output;
    read_error_ = 0;
    changed_ = false;
    // What an input is compared with after its reads. An input that cannot
    // be looked at fails at its first read, as a read that fails: what it
    // reads could never be told whole.
    if (!output_ && file_.is_open() && fstat(file_.get(), &opened_) != 0)
        read_error_ = errno;
    buffer_.resize(kBufferSize + (for_output ? 0 : kPutBack));
    if (output_) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        setg(nullptr, nullptr, nullptr);
    } else {
        setp(nullptr, nullptr);
        char* start = buffer_.data() + kPutBack;
        setg(start, start, start);
    }
}

bool FileBuffer::close()
{
    if (!file_.is_open())
        return true;
    if (look_due_)
        look_again();
    bool closed = !output_ || flush_buffer();
    int error = errno;
    if (::close(file_.release()) != 0 && closed) {
        closed = false;
        error = errno;
    }
    setp(nullptr, nullptr);
    setg(nullptr, nullptr, nullptr);
    errno = error;
    return closed;
}

bool FileBuffer::write_out(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(file_.get(), data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            on_write_failure();
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// What is buffered is written; on a failure it is dropped, the failure
// being noted once.
bool FileBuffer::flush_buffer()
{
    const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
    const bool written = write_out(pbase(), size);
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return written;
}

FileBuffer::int_type FileBuffer::overflow(int_type c)
{
    if (!output_ || !file_.is_open())
        return traits_type::eof();
    if (!flush_buffer())
        return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize FileBuffer::xsputn(const char* s, std::streamsize n)
{
    if (!output_ || !file_.is_open())
        return 0;
    const std::size_t size = static_cast<std::size_t>(n);
    if (size <= static_cast<std::size_t>(epptr() - pptr())) {
        std::memcpy(pptr(), s, size);
        pbump(static_cast<int>(n));
        return n;
    }
    if (!flush_buffer())
        return 0;
    if (size >= buffer_.size())
        return write_out(s, size) ? n : 0;
    std::memcpy(pptr(), s, size);
    pbump(static_cast<int>(n));
    return n;
}

int FileBuffer::sync()
{
    if (!output_ || !file_.is_open())
        return 0;
    return flush_buffer() ? 0 : -1;
}

FileBuffer::int_type FileBuffer::underflow()
{
    if (output_ || !file_.is_open())
        return traits_type::eof();
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (read_failed()) {
        errno = read_error_;
        on_read_failure();
        return traits_type::eof();
    }
    // The last characters read stay before the new ones, to be put back.
    const std::size_t keep = std::min(kPutBack, static_cast<std::size_t>(gptr() - eback()));
    char* start = buffer_.data() + kPutBack;
    std::memmove(start - keep, gptr() - keep, keep);
    ssize_t got;
    do
        got = ::read(file_.get(), start, kBufferSize);
    while (got < 0 && errno == EINTR);
    if (got <= 0) {
        setg(start - keep, start, start);
        if (got < 0) {
            read_error_ = errno;
            on_read_failure();
        } else {
            look_again();
        }
        return traits_type::eof();
    }
    look_due_ = true;
    setg(start - keep, start, start + got);
    return traits_type::to_int_type(*gptr());
}

// One look (fstat) at the end of the file, or at its close after a read,
// rather than at each read: a file that changed since its open, or that can
// no longer be looked at, fails as a read does.
void FileBuffer::look_again()
{
    look_due_ = false;
    if (read_failed())
        return;
    struct stat now;
    if (fstat(file_.get(), &now) != 0) {
        read_error_ = errno;
    } else if (changed_since(opened_, now)) {
        changed_ = true;
        errno = 0;
    } else {
        return;
    }
    on_read_failure();
}

FileBuffer::int_type FileBuffer::pbackfail(int_type c)
{
    // Only what was read is put back; the buffer keeps it.
    if (gptr() == eback())
        return traits_type::eof();
    gbump(-1);
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        *gptr() = traits_type::to_char_type(c);
    return traits_type::not_eof(c);
}

FileBuffer::pos_type FileBuffer::seekoff(off_type off, std::ios_base::seekdir way,
                                         std::ios_base::openmode)
{
    if (!file_.is_open() || (output_ && !flush_buffer()))
        return pos_type(off_type(-1));
    int whence = way == std::ios_base::beg ? SEEK_SET : way == std::ios_base::end ? SEEK_END
                                                                                  : SEEK_CUR;
    if (!output_ && whence == SEEK_CUR) {
        const off_type ahead = egptr() - gptr();  // read ahead of the stream's position
        if (off == 0) {
            // Only the position is asked for (tellg): the buffer stays.
            const off_t at = lseek(file_.get(), 0, SEEK_CUR);
            return at < 0 ? pos_type(off_type(-1)) : pos_type(static_cast<off_type>(at) - ahead);
        }
        off -= ahead;
    }
    const off_t at = lseek(file_.get(), static_cast<off_t>(off), whence);
    if (at < 0)
        return pos_type(off_type(-1));
    if (!output_) {
        char* start = buffer_.data() + kPutBack;
        setg(start, start, start);
    }
    return pos_type(static_cast<off_type>(at));
}

FileBuffer::pos_type FileBuffer::seekpos(pos_type pos, std::ios_base::openmode which)
{
    return seekoff(off_type(pos), std::ios_base::beg, which);
}
