// A failed read of an input, as it travels from the reader that met it to
// the outcome that depends on the file, and its report in the log.
#ifndef DROV_CORE_READ_FAILED_H
#define DROV_CORE_READ_FAILED_H

#include <stdexcept>
#include <string>

#include "core/file_failures.h"

// A read of an input that failed, or its open that failed for the system's
// reason; what() is the failure's text ("HapFreqPar.txt cannot be read:
// Input/output error").
class ReadFailed : public std::runtime_error {
public:
    explicit ReadFailed(FileFailure failed);
    FileFailure const& failure() const { return failure_; }

private:
    FileFailure failure_;
};

// While one lives, a read of an InputFile that fails is reported at once in
// the log, where it stands, as a line too long to read is (an ERROR, then
// the file and the system's reason): the readers of a project stop at the
// bad stream, and what they say after it never comes first. A project's run
// and its exploration hold one.
class ReadFailureReports {
public:
    ReadFailureReports();
    ~ReadFailureReports();
    ReadFailureReports(ReadFailureReports const&) = delete;
    ReadFailureReports& operator=(ReadFailureReports const&) = delete;

    // True while one lives.
    static bool active();

private:
    bool outer_;  // whether failures were reported before this one
};

// Reports in the log, as a ReadFailureReports does, a read of `path` that
// failed, `why` saying why (InputFile::refusal): for a read made before the
// log was open.
void report_read_failure(std::string const& path, std::string const& why);

#endif
