// A file read whole into memory, by the rule of open_file, with the same
// end check as an InputFile.
#ifndef DROV_CORE_READ_FILE_TEXT_H
#define DROV_CORE_READ_FILE_TEXT_H

#include <string>

// How read_file_text ended.
enum class TextRead {
    whole,    // the whole text, or none where no file stands at the name
    refused,  // the file cannot be read: why in `refusal`
    changed,  // the file changed while it was read (its size or times)
};

// The whole content of the file at `path`, byte for byte, into `text`;
// empty when no file stands there. Why a file that stands there cannot be
// read goes into `refusal` (the words of open_file, or the system's reason):
// opened by the rule of open_file, a FIFO, a device or another user's link
// is refused. The file is looked at once more at its end: one whose size or
// times differ from those at its open changed while it was read, and what
// was read of it may be part of one version and part of another
// (`refusal` is then kChangedWhileRead).
TextRead read_file_text(const char* path, std::string& text, std::string& refusal);

// The whole content of the open file, from its start, into `text`, the
// descriptor's offset kept; false, with errno set, when a read fails.
bool read_whole(int fd, std::string& text);

#endif
