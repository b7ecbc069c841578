#include "core/input_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <utility>

#include "core/open_file.h"
#include "core/read_failed.h"

namespace {

const char byte_order_mark[] = "\xef\xbb\xbf";

}  // namespace

void skip_byte_order_mark(std::istream& in)
{
    if (in.peek() != static_cast<unsigned char>(byte_order_mark[0]))
        return;
    const std::streampos start = in.tellg();
    char read[3] = {};
    if (in.read(read, 3) && std::memcmp(read, byte_order_mark, 3) == 0)
        return;
    in.clear();
    in.seekg(start);
}

std::string without_byte_order_mark(std::string const& text)
{
    return text.compare(0, 3, byte_order_mark) == 0 ? text.substr(3) : text;
}

// The system's own reasons say why the file cannot be read; the words of the
// refusal (a FIFO, a folder, a link) say what it is.
std::string refusal_as_read(Refusal const& why)
{
    if (why.kind == Refusal::missing)
        return kDoesNotExist;
    if (why.kind == Refusal::system && why.folder.empty())
        return kCannotBeRead + refusal_words(why);
    return refusal_words(why);
}

InputFile::InputFile() : std::istream(nullptr), buffer_(*this)
{
    init(&buffer_);
}

InputFile::InputFile(const char* name, bool binary) : InputFile()
{
    open(name, binary);
}

InputFile::~InputFile()
{
    check_ended();
    buffer_.close();
}

void InputFile::check_ended() const
{
#ifndef NDEBUG
    if (is_open() && std::uncaught_exceptions() <= exceptions_at_open_) {
        std::cerr << "drovexec: internal error: the input file " << path_
                  << " was left open, never ended by its reader" << std::endl;
        std::abort();
    }
#endif
}

std::optional<FileFailure> InputFile::end()
{
    buffer_.close();
    return failure();
}

void InputFile::Buffer::on_read_failure()
{
    file_.setstate(std::ios::badbit);
    if (failure_said_)
        return;
    failure_said_ = true;
    if (ReadFailureReports::active())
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

void InputFile::open(const char* name, bool binary)
{
    check_ended();
    buffer_.close();
    name_ = name;
    path_ = name;
    exceptions_at_open_ = std::uncaught_exceptions();
    Refusal why;
    FileDescriptor file = open_file(name, FileUse::read, why);
    const int error = errno;
    refused_as_ = why.kind;
    // A file opened anew has no failure of the one read before, even where
    // it cannot be opened.
    buffer_.reset_failure();
    buffer_.attach(std::move(file), false);
    if (!buffer_.is_open()) {
        refusal_ = refusal_as_read(why);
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
