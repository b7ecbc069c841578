// The stream buffer of the program's input and output files: a file opened
// by open_file (core/open_file.h), read or written through its descriptor.
#ifndef DROV_CORE_FILE_BUFFER_H
#define DROV_CORE_FILE_BUFFER_H

#include <streambuf>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "core/open_file.h"

// The words that follow the name of an input that changed while it was read.
inline const std::string kChangedWhileRead = "changed while it was read";

// True when the file looked at in `now` is no longer as it was looked at in
// `before`: its size, or the time of its last write or change (to the
// nanosecond), differs.
bool changed_since(struct stat const& before, struct stat const& now);

class FileBuffer : public std::streambuf {
public:
    FileBuffer() = default;
    ~FileBuffer() override;
    FileBuffer(FileBuffer const&) = delete;
    FileBuffer& operator=(FileBuffer const&) = delete;

    // Reads or writes the open file from now on (an open file is closed
    // first, without a word on its failure).
    void attach(FileDescriptor file, bool for_output);
    bool is_open() const { return file_.is_open(); }
    int descriptor() const { return file_.get(); }
    // Writes what is buffered and closes the file; false, with errno set,
    // when that write or the close failed. An input read since it was last
    // looked at is looked at once more first (see changed_while_read).
    bool close();
    // The system's error of the read of the file that failed (EIO, say); 0
    // while none has. A read that fails is never taken for the end of the
    // file: the file then reads nothing more, so that no piece of it is
    // passed over unsaid.
    int read_error() const { return read_error_; }
    // True once an input is found changed since it was opened (its size or
    // times, see changed_since), looked at where a read meets its end and
    // where it is closed after a read: what was read may be part of one
    // version of the file and part of another. It then fails as a read does.
    bool changed_while_read() const { return changed_; }
    // True once a read failed or the file changed while it was read.
    bool read_failed() const { return read_error_ != 0 || changed_; }

protected:
    // Called with errno set where a write of the file fails.
    virtual void on_write_failure() {}
    // Called with errno set where a read of the file fails (0 where the
    // file changed while it was read), and again at each read asked of the
    // file after that.
    virtual void on_read_failure() {}

    int_type underflow() override;
    int_type pbackfail(int_type c) override;
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;
    pos_type seekoff(off_type off, std::ios_base::seekdir way,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

private:
    bool write_out(const char* data, std::size_t size);
    bool flush_buffer();
    void look_again();

    FileDescriptor file_;
    bool output_ = false;
    int read_error_ = 0;
    bool changed_ = false;
    struct stat opened_ {};        // the input as looked at when opened
    bool look_due_ = false;        // bytes read since the input was last looked at
    std::vector<char> buffer_;
};

#endif
