/*
 * Turns the failure an InputFile carries into a thrown ReadFailed, either after ending the file or
 * midway.
 */
#include "core/end_reading.h"

#include <optional>
#include <utility>

void end_reading(InputFile& in)
{
    if (std::optional<FileFailure> failed = in.end())
        throw ReadFailed(std::move(*failed));
}

void end_run_if_read_failed(InputFile const& in)
{
    if (std::optional<FileFailure> failed = in.failure())
        throw ReadFailed(std::move(*failed));
}
