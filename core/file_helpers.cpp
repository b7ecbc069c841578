#include "core/file_helpers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "core/errors.h"
#include "core/input_file.h"
#include "core/open_file.h"
#include "core/output_file.h"

bool is_folder(const char* path)
{
    struct stat info;
    Refusal refusal;
    return look_at_file(path, info, refusal) == 0 && S_ISDIR(info.st_mode);
}

// A folder that another user's link stands for, or that cannot be opened,
// is not a folder the run can write into.
int MY_CreateDirectory(const char* path)
{
    const int made = make_folder(path);
    const int error = errno;
    std::string refusal;
    if (open_file(path, FileUse::folder, refusal).is_open())
        return 1;
    errno = made == 0 || error == EEXIST ? errno : error;
    return 0;
}

int MY_DeleteFile(const char* path)
{
    return remove_file(path) == 0 ? 1 : 0;
}

void remove_or_say_left(const char* path, const char* what, bool folder, const char* function)
{
    if ((folder ? remove_folder(path) : remove_file(path)) == 0 || errno == ENOENT)
        return;
    const std::string text = std::string(what) + " " + path + " cannot be removed: "
                             + std::strerror(errno) + ": it is left";
    E.error(WARNING, function, 229);
    *_ZOS_ << "\t" << text << std::endl;
    std::cerr << "drovexec: WARNING: " << text << std::endl;
}

namespace {

FileRefusal refusal_of(Refusal const& why)
{
    return {why.kind, refusal_as_read(why)};
}

}  // namespace

FileRefusal unreadable_file_reason(const char* path)
{
    InputFile file(path);
    // Ended as a reader ends it: one that changed while it was looked at,
    // or cannot be looked at, says so.
    (void)file.end();
    return {file.refused_as(), file.refusal()};
}

FileRefusal look_refusal(const char* path, struct stat& info)
{
    Refusal why;
    return look_at_file(path, info, why) == 0 ? FileRefusal{} : refusal_of(why);
}

FileRefusal unopenable_file_reason(const char* path)
{
    Refusal why;
    FileDescriptor file = open_file(path, FileUse::read, why);
    return file.is_open() ? FileRefusal{} : refusal_of(why);
}

bool can_read(const char* path)
{
    return unreadable_file_reason(path).words.empty();
}

bool same_file(const char* a, const char* b)
{
    struct stat sa, sb;
    Refusal refusal;
    return look_at_file(a, sa, refusal) == 0 && look_at_file(b, sb, refusal) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

namespace {

// Copies what is left of `in` to the file `dest`, emptied first; false
// when it cannot be opened or a write fails.
bool copy_lines(InputFile& in, const char* dest)
{
    OutputFile out(dest);
    if (!out)
        return false;
    std::string line;
    while (!in.fail()) {
        line.clear();  // getline leaves it alone when the source is already at its end
        std::getline(in, line);
        out << line << '\n';
    }
    return out.close();
}

}  // namespace

// Each read, the last one that meets the end of the source included, writes
// its line and a line feed: the copy ends with one line feed more than the
// source needs ("a\nb\n" gives "a\nb\n\n").
int MY_CopyFile(const char* dest, const char* src)
{
    InputFile in(src);
    if (!in.is_open())
        return 0;
    // Opening the source as the destination would empty it before reading;
    // one whose first read failed is not copied.
    const bool copied = !in.fail() && !same_file(dest, src) && copy_lines(in, dest);
    return in.end() || !copied ? 0 : 1;
}

bool read_int32(std::istream& is, std::int32_t& value)
{
    return static_cast<bool>(is.read(reinterpret_cast<char*>(&value), sizeof value));
}

clock_t get_sys_clock()
{
    return clock();
}

namespace {

// The results folder of a project, "<folder><base>.res/": its folder part
// (up to its last separator) and its base name (without folder, cut at the
// first ".drp"), which is also given back in `base`.
my_string results_folder(my_string const& project, my_string& base)
{
    my_string folder = project;
    folder.extract_path();
    base = project;
    base.rm_path();
    int extension = base.rfind(".drp");
    if (extension >= 0)
        base.remove(extension, base.length - extension);
    folder += base;
    folder += ".res";
    folder += '/';
    return folder;
}

} // namespace

my_string buildDrovalenResultFileName(my_string const& project)
{
    my_string base;
    my_string name = results_folder(project, base);
    name += base;
    name += "_main.htm";
    return name;
}

my_string buildDrovalenLogFileName(my_string const& project)
{
    my_string base;
    my_string name = results_folder(project, base);
    name += "Drovalen_log.txt";
    return name;
}
