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

// The end of a project whose data the memory cannot hold: the log and the
// results say which step ran out for which sample ("Reading sample \"A\"",
// the name escaped in the results as on the rest of the page), then the
// MEMORY report of `where` throws the reporter's exception, which ends the
// project's run or translation. The caller has released what it
// could, so that the texts can be written.
[[noreturn]] inline void end_project_for_memory(const char* where, std::string const& step)
{
    const std::string detail = step + " ran out of memory";
    *_ZOS_ << "\t" << detail << std::endl;
    if (E.results_stream)
        *E.results_stream << "\n" << xml_escape(detail.c_str(), false) << "\n";
    E.error(MEMORY, where, 0);
    throw NOT_ENOUGH_MEMORY;  // as E.error does after every MEMORY report
}

#endif
