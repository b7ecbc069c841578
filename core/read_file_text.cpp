#include "core/read_file_text.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "core/file_buffer.h"
#include "core/open_file.h"

TextRead read_file_text(const char* path, std::string& text, std::string& refusal)
{
    text.clear();
    Refusal why;
    FileDescriptor file = open_file(path, FileUse::read, why);
    // Nothing at the name is an empty text; what cannot be read says why.
    refusal = why.kind == Refusal::missing ? "" : refusal_words(why);
    if (!file.is_open())
        return refusal.empty() ? TextRead::whole : TextRead::refused;
    // What it is compared with at its end; one that cannot be looked at
    // could never be told whole.
    struct stat opened, now;
    if (fstat(file.get(), &opened) != 0) {
        refusal = std::strerror(errno);
        return TextRead::refused;
    }
    if (!read_whole(file.get(), text)) {
        refusal = std::strerror(errno);
        return TextRead::refused;
    }
    // At its end the file is looked at once more, as an InputFile is.
    if (fstat(file.get(), &now) != 0) {
        refusal = std::strerror(errno);
        return TextRead::refused;
    }
    if (changed_since(opened, now)) {
        refusal = kChangedWhileRead;
        return TextRead::changed;
    }
    return TextRead::whole;
}

bool read_whole(int fd, std::string& text)
{
    text.clear();
    char block[65536];
    for (;;) {
        const ssize_t got = pread(fd, block, sizeof block, static_cast<off_t>(text.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        text.append(block, static_cast<std::size_t>(got));
    }
}
