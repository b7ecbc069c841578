/*
 * Builds ReadFailed from a file failure's text and keeps one process-wide flag: each
 * ReadFailureReports sets it on construction and puts back the earlier value on destruction.
 * report_read_failure logs an ERROR line that names the file and the reason.
 */
#include "core/read_failed.h"

#include <ostream>
#include <utility>

#include "core/errors.h"

namespace {

// A ReadFailureReports lives.
bool reporting_read_failures = false;

}  // namespace

ReadFailed::ReadFailed(FileFailure failed)
    : std::runtime_error(file_failure_text(failed)), failure_(std::move(failed))
{
}

ReadFailureReports::ReadFailureReports() : outer_(reporting_read_failures)
{
    reporting_read_failures = true;
}

ReadFailureReports::~ReadFailureReports()
{
    // Putting back the value seen at construction, rather than clearing the flag, keeps reporting
    // on when an inner holder ends while an outer one still lives.
    reporting_read_failures = outer_;
}

bool ReadFailureReports::active()
{
    return reporting_read_failures;
}

// `why` follows the file's name: "cannot be read: Input/output error".
void report_read_failure(std::string const& path, std::string const& why)
{
    E.error(ERROR, "InputFile::read()", 228);
    *_ZOS_ << "\tFile \"" << path << "\" " << why << ", reading stopped" << std::endl;
}
