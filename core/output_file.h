// Output files that remember a failed write.
//
// Every file the program writes is an OutputFile. An open, write, flush or
// close that the system refuses (a folder in the file's place, a full disk, a
// file grown past its limit) is noted with the file's name and the system's
// reason, as the system gave it at the moment of the failure, in the record
// of file failures (core/file_failures.h); the run takes the notes when a
// project ends and fails that project, so that truncated results never pass
// for a successful run. Writes are buffered and may fail only at the flush
// or the close: both are checked like the writes.
#ifndef DROV_CORE_OUTPUT_FILE_H
#define DROV_CORE_OUTPUT_FILE_H

#include <cstddef>
#include <ios>
#include <optional>
#include <ostream>
#include <string>

#include "core/file_buffer.h"
#include "core/file_failures.h"

class OutputFile : public std::ostream {
public:
    OutputFile();
    explicit OutputFile(std::string const& name,
                        std::ios::openmode mode = std::ios::out | std::ios::trunc);
    ~OutputFile() override;
    OutputFile(OutputFile const&) = delete;
    OutputFile& operator=(OutputFile const&) = delete;

    // Opens the file (an open file is closed first) by the one rule of
    // open_file: emptied, or written at its end with std::ios::app (and
    // read as well with std::ios::in, for cut_end). The
    // stream's state is cleared on success and set to fail otherwise, the
    // failure noted as a failed write: the file's text is lost as surely.
    void open(std::string const& name, std::ios::openmode mode = std::ios::out | std::ios::trunc);
    bool is_open() const { return buffer_.is_open(); }
    // Why the last open failed, in the words of the failure it noted (the
    // system's reason, "is a FIFO, not a regular file", ...); empty when it
    // succeeded.
    std::string const& refusal() const { return refusal_; }
    // When the open file ends with `end`, cuts its last `cut` bytes, so that
    // what is written next stands in their place (a file opened with
    // std::ios::in | std::ios::app); false, leaving the file as it is,
    // otherwise. A read interrupted by a signal is made again; a read, or the
    // cut, that fails gives false as well, with the stream bad and the
    // failure noted: the file's end is then unknown, not another one.
    bool cut_end(std::string const& end, std::size_t cut);
    // The bytes the open file holds, what is buffered included. None where
    // the file is not open, or its buffer cannot be written or the file
    // looked at: a failed look is noted as a failed read, with the stream
    // bad, and never stands for an empty file.
    std::optional<std::size_t> size();
    // Writes what is buffered and closes the file; false when a write, the
    // flush or the close failed since the file was opened.
    bool close();
    std::string const& name() const { return buffer_.name; }
    // The name the failures of this stream are noted under, in place of the
    // name of the file opened, from now on (given before the open, it covers
    // a failed open as well): the file that a temporary file is written for.
    void report_as(std::string const& name);

private:
    // A file buffer that notes every failure of its file, with errno taken
    // right where the system call failed.
    class Buffer : public FileBuffer {
    public:
        std::string name;
        bool failed = false;
        bool closing_failed = false;  // closing a file that has failed: noted already

    protected:
        void on_write_failure() override;
    };
    // size or cut_end where the file cannot be looked at, or its end read
    // (or, `writing`, cut).
    bool failed_at_end(bool writing);

    Buffer buffer_;
    std::string reported_name_;  // set by report_as; empty: the file's own name
    std::string refusal_;
};

#endif
