// Normalised copies of a project file and of the files it names on EXTERN
// lines, made in the project's results folder before the project is read.
//
// In the copies comments are gone, carriage returns, tabs and the locus
// separator are blanks, runs of blanks are single blanks and lines carry no
// trailing blanks; the project copy also drops its empty lines, and so do the
// copies of sample data and distance matrices, whose readers take every line
// as a record, as they do inline. The readers then see one uniform text, and
// external data read exactly like the same lines inline. Lines are cleaned
// while they are read: a line whose cleaned text is longer than the project
// reader can read (my_string::max_length) stops the cleaning with an error
// naming its file and line, and the project is refused, so that no line, nor
// a file without line ends, is ever held whole in memory.
//
// The locus separator is the one the project declares on its own
// LocusSeparator line (the one given to execute serves only a project that
// declares none, as the reader then keeps the previous project's). It is never
// mapped inside double quotes (titles, names, file names). A separator that
// can be part of a number, a keyword or a quoted value ('.', '+', '-', a
// letter or digit, a quote) or of the file's syntax ('=', braces, brackets)
// cannot be turned into blanks without changing the data: the project is
// refused with an error naming it, and no copy is made.
//
// Copies of EXTERN files are written only inside the results folder, under
// the file's own name without its folders, so that no name can reach outside
// it; rm_clean_files deletes exactly the copies that execute wrote, and so
// does the destructor with copies still there.
//
// A translation, which writes no results, takes a new folder of the cleaner's
// own in place of the results folder (copy_into_new_folder): a folder that
// did not exist before, removed with the copies. A user's files in an
// existing results folder are then never written over.
//
// Use: construct; copy_into_new_folder when wanted; execute; get_clean_proj
// (the file to read), get_proj_lines (where its lines stand in the project
// file), get_proj_dir (the results folder) and get_extern_copies (the copies
// of the EXTERN files); read the project; rm_clean_files.
#ifndef DROV_PROJECT_CLEANER_H
#define DROV_PROJECT_CLEANER_H

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/file_failures.h"
#include "core/input_file.h"
#include "core/my_string.h"
#include "core/value_array.h"

class cleaner {
public:
    cleaner();
    ~cleaner();
    cleaner(cleaner const&) = delete;
    cleaner& operator=(cleaner const&) = delete;

    // What a source file is: the project, or the data named on an EXTERN
    // line of a HaplList, a MatrixData, a SampleData or a DistMatMantel key
    // (any other EXTERN line counts as a haplotype list).
    enum FileKind {
        PROJECT_FILE = 0,
        HAPLOTYPE_LIST = 1,
        DISTANCE_MATRIX = 2,
        SAMPLE_DATA = 3,
        MANTEL_MATRIX = 4  // cleaned as a haplotype list, named as a matrix
    };

    // Cleans the project file and then every file it names on an EXTERN line,
    // in the order of those lines. Returns 1, or 0 when the project file
    // cannot be opened, its copy cannot be written or its locus separator
    // cannot be mapped safely (no copy exists then), when the project is no
    // regular file or a file given as the value EXTERN is missing, unreadable
    // or no regular file (looked at before any is opened or copied; no copy
    // exists then), or when a line of the project or of a file it names is
    // too long to read or a read of one of them fails (read_failure).
    int execute(char locus_separator, const char* project_file);
    // The failed read that stopped the last execute (of the project file or
    // an EXTERN file); none when no read failed.
    std::optional<FileFailure> const& read_failure() const { return read_failure_; }
    // Why the last execute refused the project, naming the file (and line)
    // at fault, for the run's closing line; empty when it did not, or when
    // only its error report says why.
    std::string const& refusal() const { return refusal_; }

    char* get_clean_proj();  // path of the project copy; null when there is none
    char* get_orig_proj();   // the project file as given; null before execute
    char* get_proj_dir();    // the results folder with its closing '/'; empty before execute
    // The project file's own number of each line of its copy: line k of the
    // copy is line get_proj_lines()[k - 1] of the file.
    std::vector<int> const& get_proj_lines() const { return proj_lines; }
    // Adds to `copies`, for every EXTERN file whose copy was written, the
    // name as written on its EXTERN line and the path of its copy.
    void get_extern_copies(std::map<std::string, std::string>& copies);

    // Before execute: the copies go into a new folder "<parent><stem>_<k>/"
    // (k = 1, 2, ... up to a name that no file or folder has), made by
    // execute, in place of the results folder.
    void copy_into_new_folder(my_string const& parent, my_string const& stem);
    // Before execute: EXTERN names are found in `folder` (with its closing
    // separator; empty: the working folder) in place of the project's folder,
    // for a project written elsewhere than the files it names.
    void find_extern_files_in(my_string const& folder);
    // Before execute: refusal() names the project file `name` in place of
    // its quoted path (a temporary file, named by what it was written from).
    void name_project_as(std::string const& name);

    // Deletes the copies that execute wrote, then a folder of the cleaner's
    // own; a results folder and the source files are never touched. A copy
    // or folder that cannot be deleted is left, with a WARNING naming it.
    void rm_clean_files();

    // The steps of execute, on source name `index`.
    int clean_proj_file(int const& index);
    // The copy of an EXTERN file: 1 when written, 0 when its copy cannot be
    // made, -1 (no copy) after the report of a file that cannot be opened
    // (replaced since it was looked at) or of a line too long to read, and
    // after a read of the file that failed. Sample data and distance
    // matrices lose their empty lines; a haplotype list keeps them.
    int clean_haplo_file(int const& index);
    int clean_matrix_file(int const& index);
    int clean_pop_file(int const& index);
    int line_has_external();   // registers the file named on an EXTERN line; 1 when found
    int line_locus_sep();      // rewrites a LocusSeparator line; returns 1

    // Source name i: entry 0 the project file, then the names quoted on the
    // lines that mention EXTERN. Cleaned name i: the path of its copy (empty
    // when a name leaves no file name to copy to). Kind i: a FileKind.
    MY_TArrayAsVector<my_string> source_names;
    MY_TArrayAsVector<my_string> cleaned_names;
    MY_TArrayAsVector<int> kinds;

private:
    my_string project_file;
    std::string current_line;  // the line being cleaned
    bool too_long = false;     // the last file cleaned stopped at a line too long to read
    char locus_separator;
    my_string source_folder;   // folder of the project file with its closing separator
    bool extern_folder_given = false;  // source_folder set by find_extern_files_in
    my_string results_folder;
    my_string new_folder_parent;  // copy_into_new_folder: where the new folder goes,
    my_string new_folder_stem;    // and the stem of its name (empty: a results folder)
    bool own_folder = false;      // results_folder is a new folder execute made
    std::string project_name;     // see name_project_as
    MY_TArrayAsVector<int> copied;  // 1 where execute wrote the copy of entry i
    std::vector<int> proj_lines;    // see get_proj_lines
    // The project line of each source entry (0 for the project), and 1 where
    // a key gives it as the value EXTERN (0 for the project and where the line
    // only mentions EXTERN).
    std::vector<int> entry_lines;
    std::vector<char> gives_files;
    int current_source_line = 0;    // the project line being cleaned
    std::string refusal_;           // see refusal
    std::optional<FileFailure> read_failure_;  // see read_failure

    // Ends a source read (InputFile::end): false, its failure kept in
    // read_failure_, where it was not read whole.
    bool end_source(InputFile& in);
    bool separator_for(char given, char& separator);
    my_string source_path(int index) const;
    bool source_is_readable(int index);
    // Reports that source `index` cannot be read, naming it and why: the
    // project is refused.
    void refuse_source(int index, std::string const& why);
    void refuse_long_line(int index, const char* file, int line);
    // Source `index` as refusal() names it: its path in quotes, or the
    // project by the name given to name_project_as.
    std::string refusal_name(int index, std::string const& path) const;
    int clean_extern_file(int index, bool keep_empty_lines);
    void add_entry(my_string const& source, my_string const& cleaned, int kind);
    my_string copy_name_for(my_string const& quoted_name) const;
    bool make_copy_folder(my_string const& project_stem);
};

// One line as the copies hold it: carriage returns and tabs become blanks,
// and so does the locus separator (0: none) but inside double quotes; a '#'
// that is not the separator ends the line; runs of blanks become one blank,
// and the line keeps no trailing blank.
std::string cleaned_line(std::string const& line, char locus_separator);

#endif
