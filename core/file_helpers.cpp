#include "core/file_helpers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "core/errors.h"
#include "core/open_file.h"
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

InputFile::InputFile() : std::istream(nullptr), buffer_(*this)
{
    init(&buffer_);
}

namespace {

// A ReadFailureReports lives.
bool reporting_read_failures = false;

// Why a file refused by the rule of open_file cannot be read, in the words
// of InputFile::refusal: the system's own reasons say why the file cannot be
// read; the words of the refusal (a FIFO, a folder, a link) say what it is.
std::string reason_not_read(Refusal const& why)
{
    if (why.kind == Refusal::missing)
        return kDoesNotExist;
    if (why.kind == Refusal::system && why.folder.empty())
        return kCannotBeRead + refusal_words(why);
    return refusal_words(why);
}

}  // namespace

// `why` follows the file's name: "cannot be read: Input/output error".
void report_read_failure(std::string const& path, std::string const& why)
{
    E.error(ERROR, "InputFile::read()", 228);
    *_ZOS_ << "\tFile \"" << path << "\" " << why << ", reading stopped" << std::endl;
}

ReadFailed::ReadFailed(FileFailure failed)
    : std::runtime_error(file_failure_text(failed)), failure_(std::move(failed))
{
}

void end_run_if_read_failed(InputFile const& in)
{
    if (std::optional<FileFailure> failed = in.failure())
        throw ReadFailed(std::move(*failed));
}

void end_reading(InputFile& in)
{
    in.close();
    end_run_if_read_failed(in);
}

ReadFailureReports::ReadFailureReports() : outer_(reporting_read_failures)
{
    reporting_read_failures = true;
}

ReadFailureReports::~ReadFailureReports()
{
    reporting_read_failures = outer_;
}

void InputFile::Buffer::on_read_failure()
{
    file_.setstate(std::ios::badbit);
    if (failure_said_)
        return;
    failure_said_ = true;
    if (reporting_read_failures)
        report_read_failure(file_.path_, file_.refusal());
}

std::optional<FileFailure> InputFile::failure() const
{
    if (read_failed()) {
        const bool changed = buffer_.changed_while_read();
        return FileFailure{path_, changed ? "" : std::strerror(buffer_.read_error()), true, changed};
    }
    if (open_failed()) {
        const bool worded = refusal_.compare(0, kCannotBeRead.size(), kCannotBeRead) == 0;
        return FileFailure{path_, worded ? refusal_.substr(kCannotBeRead.size()) : refusal_, true};
    }
    return std::nullopt;
}

bool InputFile::refused_for_what_it_is() const
{
    return refused_as_ == Refusal::not_regular || refused_as_ == Refusal::foreign_link;
}

std::string InputFile::refusal() const
{
    if (buffer_.changed_while_read())
        return kChangedWhileRead;
    if (read_failed())
        return kCannotBeRead + std::strerror(buffer_.read_error());
    return refusal_;
}

InputFile::InputFile(const char* name, bool binary) : InputFile()
{
    open(name, binary);
}

// Closed here, while the failure of its last look can still be noted.
InputFile::~InputFile()
{
    close();
}

void InputFile::open(const char* name, bool binary)
{
    close();  // under the name it was opened by
    name_ = name;
    path_ = name;
    Refusal why;
    FileDescriptor file = open_file(name, FileUse::read, why);
    const int error = errno;
    refused_as_ = why.kind;
    // A file opened anew has no failure of the one read before, even where
    // it cannot be opened.
    buffer_.reset_failure();
    buffer_.attach(std::move(file), false);
    if (!buffer_.is_open()) {
        refusal_ = reason_not_read(why);
        setstate(std::ios::failbit);
        errno = error;
        return;
    }
    refusal_.clear();
    clear();
    // An input that cannot be looked at fails at its first read: here, where
    // the byte-order mark is looked for, or at once when read as it is.
    if (!binary)
        skip_byte_order_mark(*this);
    else if (read_failed())
        peek();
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

std::string unreadable_file_reason(const char* path)
{
    InputFile file(path);
    file.close();  // a file that changed while it was looked at says so
    return file.refusal();
}

std::string look_refusal(const char* path, struct stat& info)
{
    Refusal why;
    return look_at_file(path, info, why) == 0 ? "" : reason_not_read(why);
}

std::string unopenable_file_reason(const char* path)
{
    Refusal why;
    FileDescriptor file = open_file(path, FileUse::read, why);
    return file.is_open() ? "" : reason_not_read(why);
}

bool can_read(const char* path)
{
    return unreadable_file_reason(path).empty();
}

bool same_file(const char* a, const char* b)
{
    struct stat sa, sb;
    Refusal refusal;
    return look_at_file(a, sa, refusal) == 0 && look_at_file(b, sb, refusal) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Each read, the last one that meets the end of the source included, writes
// its line and a line feed: the copy ends with one line feed more than the
// source needs ("a\nb\n" gives "a\nb\n\n").
int MY_CopyFile(const char* dest, const char* src)
{
    InputFile in(src);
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
