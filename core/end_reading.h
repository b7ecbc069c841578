// How a reader that cannot go on with part of its file ends its reading: by
// a ReadFailed that carries the file's failure, which in the middle of an
// analysis ends the project's run.
#ifndef DROV_CORE_END_READING_H
#define DROV_CORE_END_READING_H

#include "core/input_file.h"
#include "core/read_failed.h"

// For a reader done with its file: ends it (InputFile::end) and throws its
// failure as a ReadFailed, where a read failed, the file changed while it
// was read or its open failed for the system's reason. A file never opened
// passes.
void end_reading(InputFile& in);

// For a reader in the middle of its file, which cannot go on with part of
// it nor take a file it could not open for one not there: a read of `in`
// that failed so far, or an open of it that failed (InputFile::open_failed),
// ends the reading there, by a ReadFailed. The file still has to be ended.
void end_run_if_read_failed(InputFile const& in);

#endif
