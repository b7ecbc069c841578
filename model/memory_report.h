// Running a step whose allocations may fail: an exhausted heap becomes the
// reporter's MEMORY report ("not enough memory") under the caller's function
// name, which ends the computation with the reporter's exception.
#ifndef DROV_MODEL_MEMORY_REPORT_H
#define DROV_MODEL_MEMORY_REPORT_H

#include <new>
#include <string>

#include "core/errors.h"
#include "core/xml.h"

template <class Step>
void with_memory_report(const char* where, Step&& step)
{
    try {
        step();
    } catch (std::bad_alloc const&) {
        E.error(MEMORY, where, 0);
    }
}

// The sample a step that ran out of memory worked on, for its report:
// `sample "A" (40 gene copies)`.
inline std::string named_sample(const char* name, double gene_copies)
{
    return "sample \"" + std::string(name) + "\" ("
           + std::to_string(static_cast<long long>(gene_copies)) + " gene copies)";
}

// The line that names the step which ran out of memory, in the log and in
// the results (escaped there as the rest of the page).
inline void name_step_out_of_memory(std::string const& step)
{
    const std::string detail = step + " ran out of memory";
    *_ZOS_ << "\t" << detail << std::endl;
    if (E.results_stream)
        *E.results_stream << "\n" << xml_escape(detail.c_str(), false) << "\n";
}

// The end of a project whose data the memory cannot hold: the log and the
// results say which step ran out for which sample ("Reading sample \"A\"",
// the name escaped in the results as on the rest of the page), then the
// MEMORY report of `where` throws the reporter's exception, which ends the
// project's run or translation. The caller has released what it
// could, so that the texts can be written.
[[noreturn]] inline void end_project_for_memory(const char* where, std::string const& step)
{
    name_step_out_of_memory(step);
    E.error(MEMORY, where, 0);
    throw NOT_ENOUGH_MEMORY;  // as E.error does after every MEMORY report
}

// Runs `work`, one step of a project's run, whose memory may run out deep
// inside it: a failed allocation ends the project as end_project_for_memory
// does, and the reporter's exception of a MEMORY report made inside (which
// names a function, not the step) goes on with the step named. `step` gives
// the step's text; `release` frees what the step's results hold, before the
// texts are written (the step's locals are gone by then).
template <class Work, class StepText, class Release>
void run_named_step(const char* where, StepText&& step, Work&& work, Release&& release)
{
    try {
        work();
    } catch (std::bad_alloc const&) {
        release();
        end_project_for_memory(where, step());
    } catch (ExceptionType) {
        release();
        name_step_out_of_memory(step());
        throw;
    }
}

#endif
