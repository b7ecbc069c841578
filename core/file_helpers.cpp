#include "core/file_helpers.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/output_file.h"

void skip_byte_order_mark(std::istream& in)
{
    static const char mark[] = "\xef\xbb\xbf";
    if (in.peek() != static_cast<unsigned char>(mark[0]))
        return;
    const std::streampos start = in.tellg();
    char read[3] = {};
    if (in.read(read, 3) && std::memcmp(read, mark, 3) == 0)
        return;
    in.clear();
    in.seekg(start);
}

void InputFile::number_lines_as(my_string const& source, std::vector<int> source_lines)
{
    if (!source.is_null())
        name_ = source;
    source_lines_ = std::move(source_lines);
}

int InputFile::line_number(int k) const
{
    if (k >= 1 && k <= static_cast<int>(source_lines_.size()))
        return source_lines_[k - 1];
    // Past the numbered lines (the empty line that ends a copy), one by one.
    int last = source_lines_.empty() ? 0 : source_lines_.back();
    return last + k - static_cast<int>(source_lines_.size());
}

int InputFile::number_after(int number) const
{
    auto next = std::upper_bound(source_lines_.begin(), source_lines_.end(), number);
    return next == source_lines_.end() ? number + 1 : *next;
}

int next_line_number(std::istream& in, int number)
{
    if (auto const* file = dynamic_cast<InputFile const*>(&in))
        return file->number_after(number);
    return number + 1;
}

bool is_folder(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

int MY_CreateDirectory(const char* path)
{
    const int made = mkdir(path, 0755);
    const int error = errno;
    if (is_folder(path))
        return 1;
    errno = made == 0 ? 0 : error;
    return 0;
}

int MY_DeleteFile(const char* path)
{
    return unlink(path) == 0 ? 1 : 0;
}

namespace {

// What a file that is neither a folder nor a regular file is.
const char* special_file_kind(mode_t mode)
{
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a special file";
}

// The reason for a file of these modes that is no regular file; empty for one.
std::string not_regular_reason(mode_t mode)
{
    if (S_ISDIR(mode))
        return "is a folder, not a file";
    if (!S_ISREG(mode))
        return std::string("is ") + special_file_kind(mode) + ", not a regular file";
    return "";
}

}  // namespace

std::string not_regular_file_reason(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 ? not_regular_reason(info.st_mode) : "";
}

// The file is looked at before it is opened: a FIFO would block the open
// until a writer came, and a device would be read without end.
std::string unreadable_file_reason(const char* path)
{
    struct stat info;
    if (stat(path, &info) != 0)
        return errno == ENOENT ? kDoesNotExist
                               : std::string("cannot be read: ") + std::strerror(errno);
    std::string not_regular = not_regular_reason(info.st_mode);
    if (!not_regular.empty())
        return not_regular;
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return std::string("cannot be read: ") + std::strerror(errno);
    std::fclose(file);
    return "";
}

bool can_read(const char* path)
{
    return unreadable_file_reason(path).empty();
}

bool same_file(const char* a, const char* b)
{
    struct stat sa, sb;
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev
           && sa.st_ino == sb.st_ino;
}

// Each read, the last one that meets the end of the source included, writes
// its line and a line feed: the copy ends with one line feed more than the
// source needs ("a\nb\n" gives "a\nb\n\n").
int MY_CopyFile(const char* dest, const char* src)
{
    std::ifstream in(src);
    if (!in)
        return 0;
    // Opening the source as the destination would empty it before reading.
    if (same_file(dest, src))
        return 0;
    OutputFile out(dest);
    if (!out)
        return 0;
    std::string line;
    while (!in.fail()) {
        line.clear();  // getline leaves it alone when the source is already at its end
        std::getline(in, line);
        out << line << '\n';
    }
    out.close();
    return in.bad() || out.fail() ? 0 : 1;
}

bool read_int32(std::istream& is, std::int32_t& value)
{
    return static_cast<bool>(is.read(reinterpret_cast<char*>(&value), sizeof value));
}

clock_t get_sys_clock()
{
    return clock();
}

void convert_to_slash(char* s)
{
    for (; *s; ++s)
        if (*s == '\\')
            *s = '/';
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

namespace {

std::string part_name(FileText const& file)
{
    return file.path + file.part_suffix;
}

// The name a file keeps its old content under while it is replaced with others.
std::string kept_name(std::string const& path)
{
    return path + ".kept";
}

// Writes the text into the part file of `file`; a part file that cannot be
// written whole is removed, its failure noted under the file's path.
bool write_part(FileText const& file)
{
    const std::string part = part_name(file);
    OutputFile out;
    out.report_as(file.path);
    out.open(part, std::ios::out | std::ios::trunc | std::ios::binary);
    out.write(file.text.data(), static_cast<std::streamsize>(file.text.size()));
    if (out.close())
        return true;
    MY_DeleteFile(part.c_str());
    return false;
}

// Removes the part files of the first `count` files, those written.
void remove_parts(std::vector<FileText> const& files, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        MY_DeleteFile(part_name(files[i]).c_str());
}

}  // namespace

HeldSignals::HeldSignals()
{
    sigset_t held;
    sigemptyset(&held);
    for (int number : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&held, number);
    sigprocmask(SIG_BLOCK, &held, &before_);
}

HeldSignals::~HeldSignals()
{
    sigprocmask(SIG_SETMASK, &before_, nullptr);
}

namespace {

// Keeps the file at `path` under its kept name until every file is
// replaced: a second name of the file (a hard link), so that the file stays
// in place meanwhile; moved there on a file system without hard links. False
// when no file stands at `path` (a folder there is left to refuse the rename).
bool keep_old(std::string const& path)
{
    const std::string kept = kept_name(path);
    std::remove(kept.c_str());  // left by a run killed while it replaced the files
    if (link(path.c_str(), kept.c_str()) == 0)
        return true;
    if (errno == ENOENT || is_folder(path.c_str()))
        return false;
    return std::rename(path.c_str(), kept.c_str()) == 0;
}

// After the rename of file `failed` failed: every file up to it gets its
// old file back, or, replaced and without one, is removed; the part files go.
void put_back(std::vector<FileText> const& files, std::vector<char> const& kept,
              std::size_t failed)
{
    for (std::size_t i = 0; i <= failed; ++i) {
        const std::string& path = files[i].path;
        const std::string old = kept_name(path);
        // A rename onto a second name of the same file does nothing: that
        // name is then removed.
        if (kept[i] && std::rename(old.c_str(), path.c_str()) == 0)
            std::remove(old.c_str());
        else if (!kept[i] && i < failed)
            std::remove(path.c_str());
    }
    remove_parts(files, files.size());
}

} // namespace

bool read_file_text(const char* path, std::string& text)
{
    text.clear();
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return errno == ENOENT;
    std::ostringstream copy;
    if (in.peek() != std::ifstream::traits_type::eof())
        copy << in.rdbuf();
    text = copy.str();
    return !in.bad();
}

bool replace_file(const char* path, std::string const& text)
{
    return replace_files({{path, text}});
}

bool replace_shared_file(const char* path, std::string const& text)
{
    FileText file{path, text};
    file.part_suffix = "." + std::to_string(getpid()) + ".part";
    return replace_files({file});
}

bool replace_files(std::vector<FileText> const& files)
{
    for (std::size_t written = 0; written < files.size(); ++written) {
        if (!write_part(files[written])) {
            remove_parts(files, written);
            return false;
        }
    }
    // A failed rename leaves its own file as it was; only files replaced
    // together need their old ones kept, to be put back.
    const bool keep = files.size() > 1;
    std::vector<char> kept(files.size(), 0);
    HeldSignals held;
    for (std::size_t i = 0; i < files.size(); ++i) {
        kept[i] = keep && keep_old(files[i].path);
        std::error_code error;
        std::filesystem::rename(part_name(files[i]), files[i].path, error);
        if (error) {
            note_write_failure(files[i].path, error.value());
            put_back(files, kept, i);
            return false;
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i)
        if (kept[i])
            std::remove(kept_name(files[i].path).c_str());
    return true;
}
