#include "project/cleaner.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/char_classes.h"
#include "core/errors.h"
#include "core/file_helpers.h"
#include "core/input_file.h"
#include "core/keyword_line.h"
#include "core/open_file.h"
#include "core/output_file.h"

namespace {

// Position of `upper_key` in the line, ignoring the case of the line; npos
// when it does not occur.
std::size_t upper_position(std::string const& line, const char* upper_key)
{
    std::size_t n = std::strlen(upper_key);
    if (n == 0 || line.size() < n)
        return std::string::npos;
    for (std::size_t i = 0; i + n <= line.size(); ++i) {
        std::size_t k = 0;
        while (k < n && ascii_upper(line[i + k]) == upper_key[k])
            ++k;
        if (k == n)
            return i;
    }
    return std::string::npos;
}

bool contains_upper(std::string const& line, const char* upper_key)
{
    return upper_position(line, upper_key) != std::string::npos;
}

// A key given the value EXTERN and a file name ("SampleData= EXTERN "a.txt""),
// as the readers take it; other lines may mention EXTERN in a title or a name.
bool gives_extern_value(std::string const& cleaned)
{
    std::size_t equals = cleaned.find('=');
    if (equals == std::string::npos)
        return false;
    std::size_t value = cleaned.find_first_not_of(' ', equals + 1);
    return value != std::string::npos && cleaned.compare(value, 6, "EXTERN") == 0;
}

// The value of a LocusSeparator line as the project reader reads it: TAB a
// tab, WHITESPACE a blank, NONE or \0 none, else the one character given
// (between quotes or not); any other value falls back to the reader's
// default, a blank. The value is what follows the '=' (or the key).
char declared_separator(std::string const& line, std::size_t key_end)
{
    std::size_t equals = line.find('=');
    std::size_t start = equals == std::string::npos ? key_end : equals + 1;
    std::string value;
    for (std::size_t i = start; i < line.size(); ++i)
        if (line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            value += line[i];
    if (value.size() >= 3 && (value[0] == '\'' || value[0] == '"') && value[2] == value[0])
        return value[1];
    std::size_t comment = value.find('#', 1);
    if (comment != std::string::npos)
        value.erase(comment);
    if (contains_upper(value, "TAB"))
        return '\t';
    if (contains_upper(value, "WHITESPACE"))
        return ' ';
    if (contains_upper(value, "NONE") || value.find("\\0") != std::string::npos)
        return 0;
    return value.size() == 1 ? value[0] : ' ';
}

// The separator of the project's own LocusSeparator line, searched in the
// profile (up to the [Data] section); `found` false when there is none.
char read_declared_separator(std::istream& in, bool& found)
{
    found = false;
    // A line too long to read ends the search: the cleaning stops there.
    std::vector<char> buffer(my_string::line_buffer_size);
    while (in.getline(buffer.data(), my_string::line_buffer_size)) {
        // The count includes the line feed, unless the file ended first.
        std::streamsize length = in.gcount() - (in.eof() ? 0 : 1);
        std::string line(buffer.data(), static_cast<std::size_t>(length));
        if (contains_upper(line, "[DATA]"))
            break;
        std::string before_comment = line.substr(0, line.find('#'));
        if (contains_upper(before_comment, "LOCUSSEPARATOR")) {
            found = true;
            std::size_t key_end = upper_position(line, "LOCUSSEPARATOR") + 14;
            return declared_separator(line, key_end);
        }
    }
    return 0;
}

// Separators that also occur in numbers, keywords or quoted values, or that
// mark the structure of the file (key=value, blocks, section heads), cannot
// be turned into blanks without changing a frequency, a name or a keyword.
bool separator_is_unsafe(char c)
{
    return is_alnum(static_cast<unsigned char>(c))
           || std::strchr(".+-\"'={}[]", c) != nullptr;
}

// The file name of a path, without any folder: after the last '/' (a
// backslash is part of a name).
my_string bare_file_name(my_string const& path)
{
    my_string name = path;
    name.rm_path();
    return name;
}

// Cleans a line piece by piece, by the rules of cleaned_line, into `text`,
// so that a line can be cleaned while it is read.
class LineCleaner {
public:
    LineCleaner(char locus_separator, std::string& text) : separator(locus_separator), text(text)
    {
        text.clear();
    }

    // False once a '#' has ended the line: what follows is not kept.
    bool add(std::string_view piece)
    {
        if (ended)
            return false;
        bool quoted = in_quotes, blank = last_blank;
        // The piece's characters are written in place, at most all of them.
        std::size_t size = text.size();
        text.resize(size + piece.size());
        for (char c : piece) {
            if (c == '"')
                quoted = !quoted;
            if (c == '\r' || c == '\t') {
                c = ' ';
            } else if (separator != 0 && c == separator) {
                if (!quoted)
                    c = ' ';
            } else if (c == '#') {
                ended = true;
                break;
            }
            if (c == ' ' && blank)
                continue;
            blank = c == ' ';
            text[size++] = c;
        }
        text.resize(size);
        in_quotes = quoted;
        last_blank = blank;
        return !ended;
    }

    // The cleaned line is left without its trailing blanks.
    void finish()
    {
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
    }

private:
    char separator;
    std::string& text;
    bool in_quotes = false;
    bool last_blank = false;  // the text ends with a blank
    bool ended = false;
};

// The next line of `in` into `line`, cleaned while it is read in pieces, so
// that a line of any length costs no more memory than its cleaned text may
// hold. False at the end of the input, and when the cleaned text is longer
// than my_string::max_length characters, which the project reader refuses
// (`too_long`): the rest of the input is then left unread, as the reader
// leaves it.
bool read_cleaned_line(std::istream& in, char locus_separator, std::string& line,
                       bool& too_long)
{
    too_long = false;
    LineCleaner cleaner(locus_separator, line);
    char piece[16384];
    for (bool first = true;; first = false) {
        in.getline(piece, sizeof piece);
        const std::streamsize extracted = in.gcount();
        if (first && extracted == 0)
            return false;  // the end of the input, or a failed read
        // A full piece fails the stream, and only fails it, without ending
        // the line; a line feed is counted but not stored.
        const bool full = in.rdstate() == std::ios::failbit && extracted == sizeof piece - 1;
        const bool line_feed = !in.fail() && !in.eof();
        cleaner.add(std::string_view(piece, static_cast<std::size_t>(extracted - line_feed)));
        // A trailing blank (a carriage return, a tab or blanks become one)
        // is cut from the copy: the limit leaves it out, as read_line leaves
        // out the carriage return of a CRLF end.
        if (my_string::longer_than_limit(line.data(), line.size(), ' ')) {
            too_long = true;
            return false;
        }
        if (!full)
            break;
        in.clear();
    }
    cleaner.finish();
    return true;
}

// Removes a copy, or the folder of the copies (`folder`); one that cannot
// be removed is left behind, named in a WARNING.
void remove_copy(const char* path, bool folder)
{
    remove_or_say_left(path, folder ? "the folder of the copies" : "the copy", folder,
                       "cleaner::rm_clean_files()");
}

}  // namespace

cleaner::cleaner()
    : source_names(5, 5), cleaned_names(5, 5), kinds(5, 5), locus_separator(0), copied(5, 5)
{
}

cleaner::~cleaner()
{
    rm_clean_files();
}

void cleaner::copy_into_new_folder(my_string const& parent, my_string const& stem)
{
    new_folder_parent = parent;
    new_folder_stem = stem;
}

void cleaner::name_project_as(std::string const& name)
{
    project_name = name;
}

void cleaner::find_extern_files_in(my_string const& folder)
{
    source_folder = folder;
    extern_folder_given = true;
}

int cleaner::execute(char given_separator, const char* project)
{
    project_file = project;
    source_names.Add(project_file);
    kinds.Add(PROJECT_FILE);
    entry_lines.push_back(0);
    gives_files.push_back(0);
    refusal_.clear();
    read_failure_.reset();
    if (!source_is_readable(0) || !separator_for(given_separator, locus_separator))
        return 0;
    for (int i = 0; i < source_names.count; ++i) {
        int cleaned = 1;
        switch (kinds[i]) {
        case PROJECT_FILE:
            if (clean_proj_file(i) == 0)
                return 0;
            // Every EXTERN file is looked at before any is copied.
            for (int k = 1; k < source_names.count; ++k) {
                if (!source_is_readable(k)) {
                    rm_clean_files();
                    return 0;
                }
            }
            break;
        case DISTANCE_MATRIX:
            cleaned = clean_matrix_file(i);
            break;
        case SAMPLE_DATA:
            cleaned = clean_pop_file(i);
            break;
        default:
            cleaned = clean_haplo_file(i);
        }
        // A line too long to read has been reported; nothing is read on.
        if (cleaned < 0)
            return 0;
    }
    return 1;
}

bool cleaner::end_source(InputFile& in)
{
    // Looked at once more: it may have changed while read.
    std::optional<FileFailure> failed = in.end();
    if (!failed)
        return true;
    read_failure_ = std::move(failed);
    return false;
}

// The project's own separator when it declares one, else the given one.
// False, after an error naming it, for a separator that cannot be mapped
// safely: left in place it would be read as part of the data (a sequence
// "A.C.G.T" as seven sites); false as well when the profile could not be
// read (read_failure), as its separator is then unknown.
bool cleaner::separator_for(char given, char& separator)
{
    bool found = false;
    InputFile in(project_file.str);
    separator = read_declared_separator(in, found);
    if (!end_source(in)) {
        separator = 0;
        return false;
    }
    if (!found)
        separator = given;
    if (separator == 0 || !separator_is_unsafe(separator))
        return true;
    E.error(ERROR, "cleaner::execute()", 190);
    *_ZOS_ << "\tLocus separator '" << separator
           << "' can be part of a number, a name or the file's syntax: it cannot be turned into"
              " blanks and the project is not read."
              " Use another separator, for example ';' or '/'.\n";
    separator = 0;
    return false;
}

char* cleaner::get_clean_proj()
{
    return copied.count > 0 && copied[0] == 1 ? cleaned_names[0].str : nullptr;
}

char* cleaner::get_orig_proj()
{
    return source_names.count > 0 ? source_names[0].str : nullptr;
}

char* cleaner::get_proj_dir()
{
    return results_folder.str;
}

void cleaner::get_extern_copies(std::map<std::string, std::string>& copies)
{
    for (int i = 1; i < copied.count && i < source_names.count; ++i)
        if (copied[i] == 1)
            copies[source_names[i].str] = cleaned_names[i].str;
}

void cleaner::add_entry(my_string const& source, my_string const& cleaned, int kind)
{
    source_names.Add(source);
    cleaned_names.Add(cleaned);
    kinds.Add(kind);
    copied.Add(0);
    entry_lines.push_back(0);
    gives_files.push_back(0);
}

// The path of source `index`: an EXTERN name is found by the rule the project
// reader uses for it.
my_string cleaner::source_path(int index) const
{
    return index == 0 ? project_file : external_path(source_folder, source_names[index]);
}

// Each file of an EXTERN line must be a regular file that can be read, and
// the project a regular file (one that cannot be opened is refused without a
// report, as its caller has said why). A file that is not (a FIFO, which
// would block a reader, a device such as /dev/zero, read without end,
// another user's link) is reported with the reason, and the project is
// refused. A name taken from a line that only mentions EXTERN (a title) is
// not copied when no file can be read under it, unless it names such a
// file, which a reader must never open.
bool cleaner::source_is_readable(int index)
{
    // No copy is made of a name without a file's own name (".."); one that
    // ends with '/' names a folder, which the line gives as its file: what
    // stands there is refused (a file "south.txt" is never read for it).
    const my_string& name = source_names[index];
    const bool folder_named = name.length > 0 && name.str[name.length - 1] == '/';
    if (index > 0 && cleaned_names[index].is_null() && !(gives_files[index] && folder_named))
        return true;
    my_string path = source_path(index);
    InputFile file(path.str);
    // Ended unread: a file that changed while it was looked at says so.
    const std::optional<FileFailure> failed = file.end();
    const std::string why = file.refusal();
    if (why.empty())
        return true;
    // A read that fails at the look fails the project, as a later read
    // would; the log says it where it failed.
    if (file.read_failed())
        read_failure_ = failed;
    if (!gives_files[index] && !file.refused_for_what_it_is()) {
        if (read_failure_)
            return false;
        if (index > 0)
            cleaned_names[index] = my_string();
        return true;
    }
    refuse_source(index, why);
    return false;
}

void cleaner::refuse_source(int index, std::string const& why)
{
    static const int report_of_kind[] = {126, 36, 200, 192, 200};
    E.error(ERROR, "cleaner::execute()", report_of_kind[kinds[index]]);
    const std::string path = source_path(index).str;
    auto file = [&](std::string const& name) {
        return index == 0 ? "project file " + name
                          : "external file " + name + " named on line "
                                + std::to_string(entry_lines[index]);
    };
    *_ZOS_ << "\tThe " << file("\"" + path + "\"") << " " << why << ": the project is not read"
           << std::endl;
    refusal_ = "the " + file(refusal_name(index, path)) + " " + why;
}

int cleaner::clean_proj_file(int const& index)
{
    my_string const& source = source_names[index];
    InputFile in(source.str);
    if (!in.is_open()) {  // replaced since it was looked at
        refuse_source(index, in.refusal());
        return 0;
    }

    my_string work = source;
    work.remove_extension();
    if (!extern_folder_given) {
        source_folder = work;
        source_folder.extract_path();
    }
    // The copy goes into the folder made here.
    OutputFile out;
    my_string copy_name;
    if (make_copy_folder(work)) {
        copy_name = results_folder + bare_file_name(source_names[index]);
        out.open(copy_name.str, std::ios::out | std::ios::trunc);
    }
    if (!out.is_open()) {
        end_source(in);
        return 0;
    }
    cleaned_names.Add(copy_name);
    copied.Add(1);

    proj_lines.clear();
    int source_line = 1;
    for (; read_cleaned_line(in, locus_separator, current_line, too_long); ++source_line) {
        current_source_line = source_line;
        line_has_external();
        line_locus_sep();
        if (!current_line.empty()) {
            out << current_line << '\n';
            proj_lines.push_back(source_line);
        }
    }
    out << '\n';
    out.close();
    const bool read = end_source(in);
    if (out.fail() || !read || too_long) {
        // A partial copy must not be read as the project.
        remove_copy(copy_name.str, false);
        copied[index] = 0;
        // A file that changed while it was read is the cause of its long line.
        if (too_long && read)
            refuse_long_line(index, source.str, source_line);
        return 0;
    }
    return 1;
}

int cleaner::clean_haplo_file(int const& index)
{
    return clean_extern_file(index, true);
}

int cleaner::clean_matrix_file(int const& index)
{
    return clean_extern_file(index, false);
}

int cleaner::clean_pop_file(int const& index)
{
    return clean_extern_file(index, false);
}

// The source is found by the rule the project reader uses for EXTERN names.
// The copy ends with one empty line, like the project copy.
int cleaner::clean_extern_file(int index, bool keep_empty_lines)
{
    if (index <= 0 || index >= source_names.count || index >= cleaned_names.count
        || cleaned_names[index].is_null())
        return 0;
    my_string source = source_path(index);
    InputFile in(source.str);
    if (!in.is_open()) {  // replaced since it was looked at
        refuse_source(index, in.refusal());
        return -1;
    }
    OutputFile out(cleaned_names[index].str, std::ios::out | std::ios::trunc);
    if (!out.is_open()) {
        end_source(in);
        return 0;
    }
    int source_line = 1;
    for (; read_cleaned_line(in, locus_separator, current_line, too_long); ++source_line)
        if (keep_empty_lines || !current_line.empty())
            out << current_line << '\n';
    out << '\n';
    out.close();
    const bool read = end_source(in);
    // A copy cut short must not stand for the file: the reader then reports
    // the file instead of reading part of it.
    copied[index] = out.fail() || !read || too_long ? 0 : 1;
    if (copied[index] == 0)
        remove_copy(cleaned_names[index].str, false);
    // A file that changed while it was read is the cause of its long line.
    if (too_long && read)
        refuse_long_line(index, source.str, source_line);
    // A read that failed fails the project: it is not read on part of the file.
    return too_long || !read ? -1 : copied[index];
}

std::string cleaned_line(std::string const& line, char locus_separator)
{
    std::string cleaned;
    cleaned.reserve(line.size());
    LineCleaner cleaner(locus_separator, cleaned);
    cleaner.add(line);
    cleaner.finish();
    return cleaned;
}

// The name is read as the project reader reads it (getQuotedString), so that
// the copy is found under the name the reader asks for.
int cleaner::line_has_external()
{
    if (current_line.find("EXTERN") == std::string::npos)
        return 0;
    const bool gives_file = gives_extern_value(current_line);
    if (current_line.size() > 1000 && !gives_file)
        return 0;
    my_string quoted;
    if (quoted_value(my_string(current_line.c_str()), quoted) != 1)
        quoted = "";
    int kind = HAPLOTYPE_LIST;
    if (contains_upper(current_line, "SAMPLEDATA"))
        kind = SAMPLE_DATA;
    else if (contains_upper(current_line, "MATRIXDATA"))
        kind = DISTANCE_MATRIX;
    else if (contains_upper(current_line, "DISTMATMANTEL"))
        kind = MANTEL_MATRIX;
    add_entry(quoted, copy_name_for(quoted), kind);
    entry_lines.back() = current_source_line;
    gives_files.back() = gives_file;
    return 1;
}

void cleaner::refuse_long_line(int index, const char* file, int line)
{
    report_long_line(file, line);
    refusal_ = "line " + std::to_string(line) + " of " + refusal_name(index, file)
               + " is longer than " + std::to_string(my_string::max_length) + " characters";
}

std::string cleaner::refusal_name(int index, std::string const& path) const
{
    return index == 0 && !project_name.empty() ? project_name : "\"" + path + "\"";
}

// The copy of an EXTERN file lies in the results folder under the file's own
// name; a name that an earlier entry of another file already uses is made
// unique with the entry's number. No name that could leave the folder (or
// name the folder itself) is ever used.
my_string cleaner::copy_name_for(my_string const& quoted_name) const
{
    my_string name = bare_file_name(quoted_name);
    if (name.is_null() || std::strcmp(name.str, ".") == 0 || std::strcmp(name.str, "..") == 0)
        return my_string();
    my_string copy = results_folder + name;
    for (int j = 0; j < cleaned_names.count; ++j) {
        if (std::strcmp(cleaned_names[j].str, copy.str) == 0
            && std::strcmp(source_names[j].str, quoted_name.str) != 0) {
            char number[32];
            std::snprintf(number, sizeof number, "extern%d_", cleaned_names.count);
            return results_folder + number + name;
        }
    }
    return copy;
}

int cleaner::line_locus_sep()
{
    if (locus_separator != 0 && contains_upper(current_line, "LOCUSSEPARATOR")
        && !contains_upper(current_line, "NONE"))
        current_line = "LocusSeparator=WHITESPACE";
    return 1;
}

// The results folder "<project stem>.res/", or a new folder of the cleaner's
// own: a name that no file or folder has is taken by creating it, in one step.
bool cleaner::make_copy_folder(my_string const& project_stem)
{
    if (new_folder_stem.is_null()) {
        results_folder = project_stem + ".res/";
        MY_CreateDirectory(results_folder.str);
        return true;
    }
    for (int k = 1; k <= 100000; ++k) {
        std::string folder = std::string(new_folder_parent.str) + new_folder_stem.str + "_"
                             + std::to_string(k);
        if (make_folder(folder) == 0) {
            results_folder = (folder + "/").c_str();
            own_folder = true;
            return true;
        }
        if (errno != EEXIST)
            break;  // the parent takes no new folder
    }
    return false;
}

void cleaner::rm_clean_files()
{
    for (int i = 0; i < cleaned_names.count && i < copied.count; ++i) {
        if (copied[i] == 1) {
            remove_copy(cleaned_names[i].str, false);
            copied[i] = 0;
        }
    }
    // Only an empty folder is removed: nothing but the copies was ever in it.
    if (own_folder)
        remove_copy(results_folder.str, true);
    own_folder = false;
}
