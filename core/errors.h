// The one error reporter of the program and the project log.
//
// Every failure, warning and note goes through E.error(kind, function, index):
// the report becomes one numbered line of the current project's log
// ("Drovalen_log.txt"), a short echo in the result file when one is attached,
// and, for a MEMORY report, a thrown ExceptionType. Free-text lines of the log
// (progress, detail lines after a report) are written through *_ZOS_.
#ifndef DROV_CORE_ERRORS_H
#define DROV_CORE_ERRORS_H

#include <ostream>
#include <string>
#include <vector>

#include "core/file_failures.h"
#include "core/my_string.h"
#include "core/output_file.h"
#include "core/value_array.h"

// Kind of a report. The underlying type is fixed so that any int value can be
// held; values outside 0..4 are reported as ERROR.
enum ErrorType : int { WARNING, ERROR, MEMORY, INFO, DEBUG };

// Thrown (with value 0) after every MEMORY report; the reporter never catches it.
enum ExceptionType { NOT_ENOUGH_MEMORY };

class Errors {
public:
    static const int NUM_MESSAGES = 230;

    int log_open;                           // 1 while the last init_log_file succeeded
    OutputFile* log_stream;              // owned; replaced by each init_log_file
    my_string log_name;                     // path given to the last init_log_file
    MY_TArrayAsVector<my_string> messages;  // the fixed message table, indices 0..228
    std::ostream* results_stream;           // not owned; set by the run control
    // WARNING reports of these indices are left out, neither written nor
    // counted: a step that reads text of its own making sets them for the
    // warnings its text causes on purpose, and clears them after.
    std::vector<int> muted_warnings;
    // The message of the last ERROR or MEMORY report counted in a log, -1
    // when none; the run control sets it back to -1 for each project.
    int last_error;
    // The message of the last WARNING report counted in a log, -1 when none.
    int last_warning;

    Errors();
    ~Errors();
    Errors(Errors const&) = delete;
    Errors& operator=(Errors const&) = delete;

    // Index -1 resets the running number and the per-kind counts to 1.
    void error(ErrorType kind, my_string function_name, int index);
    void init_log_file(my_string const& path, bool append);
    // Closes the log; false when it could not be written whole.
    bool CloseLog_file();
    // Reports of this kind counted so far (ERROR and DEBUG share a count).
    int reported(ErrorType kind) const;

private:
    void fill_message_table();  // defined with the texts in core/messages.cpp
    void write_message(std::ostream& os, int index);
    void release_log_stream();
};

extern Errors E;
extern std::ostream* _ZOS_;

// Reports the failed reads that the outcome's readers returned (`reads`,
// each the failure of the file it read), then the failures of its outputs
// noted since the last call (core/file_failures.h): each on standard
// error, with `project` (the project that counts as not run) when given,
// and in the log while the log is open and is not the file that failed.
// True when there was one; `first`, when given, then receives the text of
// the first read that failed (the cause of what followed), else, when
// still empty, of the first failure: for the run list's closing line.
bool report_file_failures(const char* project, std::string* first = nullptr,
                          std::vector<FileFailure> reads = {});

#endif
