// The error reporter: numbered report lines in the project log, their echo in
// the result file, and the exception that follows a MEMORY report.

#include "core/errors.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

Errors E;
// Points at standard error until the first init_log_file, so that it is never null.
std::ostream* _ZOS_ = &std::cerr;

namespace {

// The running number of every report line and the count of each kind. They
// live for the whole process, so the numbering of one project's log runs on
// from the previous one; only a report with index -1 sets them back to 1.
int mess_count = 1;
int warning_count = 1;
int error_count = 1;
int memory_count = 1;
int info_count = 1;

struct KindLabel {
    const char* tag;
    int* count;
};

// DEBUG shares the ERROR count; any value outside the enumeration is an ERROR.
KindLabel label_of(ErrorType kind)
{
    switch (kind) {
    case WARNING: return {" #[WARNING # ", &warning_count};
    case MEMORY:  return {" #[MEMORY # ", &memory_count};
    case INFO:    return {" #[INFO # ", &info_count};
    case DEBUG:   return {" #[DEBUG # ", &error_count};
    default:      return {" #[ERROR # ", &error_count};
    }
}

void reset_counters()
{
    mess_count = warning_count = error_count = memory_count = info_count = 1;
}

}  // namespace

Errors::Errors()
    : log_open(0), log_stream(nullptr), log_name(), messages(NUM_MESSAGES - 1L, 10L),
      results_stream(nullptr), last_error(-1),
      last_warning(-1)
{
    fill_message_table();
}

Errors::~Errors()
{
    release_log_stream();
}

void Errors::release_log_stream()
{
    // Later free text must not go to a deleted stream.
    if (_ZOS_ == log_stream)
        _ZOS_ = &std::cerr;
    delete log_stream;
    log_stream = nullptr;
}

void Errors::write_message(std::ostream& os, int index)
{
    if (index >= 0 && index < NUM_MESSAGES)
        os << messages[index];
    else
        os << "unknown message " << index;
}

void Errors::error(ErrorType kind, my_string function_name, int index)
{
    if (index == -1) {
        if (log_open)
            reset_counters();
        return;
    }
    if (kind == WARNING
        && std::find(muted_warnings.begin(), muted_warnings.end(), index) != muted_warnings.end())
        return;

    // Without a log (before the first project, or when it failed to open)
    // the report stays visible on standard error but is not counted.
    std::ostream& out = log_open ? *_ZOS_ : std::cerr;
    // The line goes to the stream piece by piece, with no string of its own:
    // a MEMORY report comes when the heap is spent, and a string that had to
    // grow would cut the line short.
    KindLabel label = label_of(kind);
    char head[48];
    std::snprintf(head, sizeof head, "%4d%s%d] ", mess_count, label.tag, *label.count);
    out << head;
    if (kind == DEBUG) {
        out << function_name;
    } else {
        out << "from function \"" << function_name << "\" : ";
        write_message(out, index);
    }
    out << '\n' << std::flush;

    if (log_open) {
        if (results_stream != nullptr && kind != DEBUG) {
            *results_stream << label.tag << *label.count << "] : ";
            write_message(*results_stream, index);
            *results_stream << '\n' << std::flush;
        }
        ++mess_count;
        ++*label.count;
        if (kind == WARNING)
            last_warning = index;
        else if (kind != INFO && kind != DEBUG)
            last_error = index;
    }

    if (kind == MEMORY)
        throw NOT_ENOUGH_MEMORY;
}

int Errors::reported(ErrorType kind) const
{
    return *label_of(kind).count - 1;
}

void Errors::init_log_file(my_string const& path, bool append)
{
    if (log_stream != nullptr)
        log_stream->close();
    release_log_stream();

    std::ios::openmode mode = std::ios::out | (append ? std::ios::app : std::ios::trunc);
    log_stream = new OutputFile(path.str, mode);
    log_open = log_stream->is_open() ? 1 : 0;
    log_name = path;
    _ZOS_ = log_stream;
}

bool Errors::CloseLog_file()
{
    return log_stream == nullptr || log_stream->close();
}

bool report_file_failures(const char* project, std::string* first,
                          std::vector<FileFailure> reads)
{
    std::vector<FileFailure> failures = std::move(reads);
    for (FileFailure& failure : take_file_failures())
        failures.push_back(std::move(failure));
    if (first != nullptr && !failures.empty()) {
        // A read that failed is the cause of what its reader then found
        // wrong with the data: it names the project's failure.
        auto read = std::find_if(failures.begin(), failures.end(),
                                 [](FileFailure const& failure) { return failure.reading; });
        if (read != failures.end())
            *first = file_failure_text(*read);
        else if (first->empty())
            *first = file_failure_text(failures.front());
    }
    for (FileFailure const& failure : failures) {
        std::string text = file_failure_text(failure);
        std::cerr << "drovexec: " << text;
        if (project != nullptr)
            std::cerr << " (" << project << " counts as not run)";
        std::cerr << std::endl;
        OutputFile* log = E.log_stream;
        if (E.log_open && log != nullptr && log->is_open() && log->good()
            && failure.file != log->name())
            *log << "ERROR: " << text << std::endl;
    }
    return !failures.empty();
}
