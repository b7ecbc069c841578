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

protected:
    // Called with errno set where a write of the file fails.
    virtual void on_write_failure() {}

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
    std::vector<char> buffer_;
};

#endif
