// The stream buffer of the program's input and output files: a file opened
// by open_file (core/open_file.h), read or written through its descriptor.
#ifndef DROV_CORE_FILE_BUFFER_H
#define DROV_CORE_FILE_BUFFER_H

#include <streambuf>
#include <vector>

#include "core/open_file.h"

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
    // when that write or the close failed.
    bool close();
    // The system's error of the read of the file that failed (EIO, say); 0
    // while none has. A read that fails is never taken for the end of the
    // file: the file then reads nothing more, so that no piece of it is
    // passed over unsaid.
    int read_error() const { return read_error_; }

protected:
    // Called with errno set where a write of the file fails.
    virtual void on_write_failure() {}
    // Called with errno set where a read of the file fails, and again at
    // each read asked of the file after that.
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

    FileDescriptor file_;
    bool output_ = false;
    int read_error_ = 0;
    std::vector<char> buffer_;
};

#endif
