#include "project/result_frames.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>

#include <sys/stat.h>

#include "app/settings.h"
#include "core/errors.h"
#include "core/file_helpers.h"
#include "core/input_file.h"
#include "core/open_file.h"
#include "core/output_file.h"
#include "core/xml.h"
#include "project/project.h"
#include "project/result_tree.h"

// Where the installed data folder lies from the program's folder; the build
// defines it from the install layout.
#ifndef DROV_DATA_FROM_PROGRAM
#define DROV_DATA_FROM_PROGRAM "../share/drovexec"
#endif

namespace {

// The closing text of a finished XML results file, and the part of it that a
// continuing run replaces (the line end after "</data>" and what follows).
const char* const xml_footer_end = "</data>\n\n</Drovalen>\n\n";
const std::size_t xml_footer_cut = 15;

// A file of the results folder as linked from another one: its name without
// folder, escaped as a link.
my_string bare_link(my_string const& path)
{
    my_string name = path;
    removePath(name);
    return link_escape(name);
}

// The results file name less its last 4 characters (".htm" or ".xml").
my_string results_base(settings const& s)
{
    my_string base = s.results_file;
    base.remove(base.length - 4, 4);
    return base;
}

// The tree file of the results: their name with ".js" for its extension.
my_string tree_file_of(settings const& s)
{
    return results_base(s) + ".js";
}

// The browser check "ua.js" beside the tree-menu script.
my_string browser_check_file(settings const& s)
{
    my_string name = s.tree_script_file;
    name.convert_to_html_slash();
    name.extract_path();
    return name + "ua.js";
}

// The line of a page's head that declares the encoding of the names the
// results take from the project's files.
std::string charset_line(settings const& s)
{
    return std::string("\n<meta charset=\"") + s.results_encoding + "\">";
}

// Messages of the WARNINGs about the result browser's files.
const int unwritable_page_message = 9;
const int no_tree_script_message = 219;
const int no_tree_script_or_style_sheet_message = 220;
const int unreadable_tree_script_message = 228;

// A WARNING about a file of the result browser, its detail lines in the log
// and in the results, where the reporter echoes it (after the header: the
// run holds the reports raised before it).
void warn_about_browser_file(const char* function, int message, std::string const& detail)
{
    E.error(WARNING, function, message);
    *_ZOS_ << "\t" << detail << "\n";
    if (E.results_stream != nullptr)
        *E.results_stream << "\t" << result_text(detail.c_str()) << "\n";
}

// Why the tree-menu script of the folder (empty, or ending with '/') cannot
// be opened: Refusal::none where it can, missing where none stands there.
// It is opened only, never read: the browser reads it.
Refusal tree_script_refusal(my_string const& folder)
{
    Refusal why;
    open_file((folder + "ftiens4.js").str, FileUse::read, why);
    return why;
}

// True when the folder holds the tree-menu script. One that stands there
// but that the system cannot open is not taken for none: it is found, and
// a WARNING names it with the system's reason.
bool holds_tree_script(my_string const& folder)
{
    const Refusal why = tree_script_refusal(folder);
    if (why.kind == Refusal::system)
        warn_about_browser_file("set_result_browser_names()", unreadable_tree_script_message,
                                std::string("The tree-menu script \"") + folder.str + "ftiens4.js\" "
                                    + kCannotBeRead + refusal_words(why)
                                    + ": the result browser cannot show its navigation tree");
    return why.kind == Refusal::none || why.kind == Refusal::system;
}

// A relative folder that exists (empty: the working directory) as its
// absolute path ending with '/': the result pages lie in another folder and
// link it by an absolute file link. Any other folder is returned as given.
my_string absolute_folder(my_string const& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path path(folder.is_null() ? "." : folder.str);
    if (path.is_absolute() || !is_folder(path.c_str()))
        return folder;
    fs::path absolute = fs::absolute(path, error);
    if (error)
        return folder;
    return my_string((absolute.lexically_normal() / "").string().c_str());
}

// Opens a page of the result browser afresh; a page that cannot be written
// is reported by `function`.
bool open_page(OutputFile& out, my_string const& name, const char* function)
{
    out.open(name.str, std::ios::out | std::ios::trunc);
    if (out.is_open())
        return true;
    warn_about_browser_file(function, unwritable_page_message,
                            std::string("Unable to write the result browser file \"")
                                          + name.str + "\"");
    return false;
}

// The frameset page: the tree page on the left, the results on the right.
// The older form has wider tree columns and links the frames by their full
// file links instead of their bare names.
void write_frameset(settings const& s, bool older, const char* function)
{
    OutputFile out;
    if (!open_page(out, s.main_page_file, function))
        return;
    my_string (*frame_link)(my_string const&) = older ? file_url : bare_link;
    my_string project = settings::input_file;
    project.rm_path();
    out << "\n<html>"
        << "\n<!--Drovalen results frame file-->\n"
        << "\n<head>" << charset_line(s)
        << "\n<title> Drovalen Result Browser - " << xml_escape(project)
        << "\n</title>"
        << "\n<script>"
        << "\nfunction op() { //This function is used with folders that do not open pages themselves. See online docs."
        << "\n}"
        << "\n</script>"
        << "\n</head>"
        << "\n"
        << "\n<!--"
        << "\n  The navigation tree on the left is drawn by the tree-menu script ftiens4.js"
        << "\n  (with ua.js and ftie4style.css) of the program's core directory;"
        << "\n  its entries come from the project's tree file."
        << "\n-->"
        << "\n"
        << "\n<FRAMESET cols=\"" << (older ? "250,*" : "200,*") << "\">"
        << "\n  <FRAME src=\"" << frame_link(s.tree_page_file) << "\" name=\"treeframe\">"
        << "\n  <FRAME SRC=\"" << frame_link(s.results_file) << "\" name=\"basefrm\">"
        << "\n</FRAMESET>"
        << "\n"
        << "\n"
        << "\n</html>"
        << "\n" << std::flush;
}

void write_tree_page(settings const& s)
{
    OutputFile out;
    if (!open_page(out, s.tree_page_file, "write_result_frames()"))
        return;
    out << "\n   <!--"
        << "\n    Tree page of the result browser. The tree-menu script ftiens4.js"
        << "\n    (with ua.js, from the program's core directory) builds the tree from"
        << "\n    the statements of the tree file and draws it with initializeDocument()."
        << "\n    -->"
        << "\n"
        << "\n<html>"
        << "\n"
        << "\n<head>" << charset_line(s)
        << "\n"
        << "\n<style>"
        << "\n   BODY {background-color: white}"
        << "\n   TD {font-size: 8pt;"
        << "\n       font-family: verdana,helvetica;"
        << "\n\t   text-decoration: none;}"
        << "\n   A  {text-decoration: none;"
        << "\n       color: black}"
        << "\n"
        << "\n    .specialClass {font-family:garamond; font-size:12pt;color:green;font-weight:bold;text-decoration:underline}"
        << "\n</style>"
        << "\n"
        << "\n"
        << "\n<!-- Code for browser detection -->"
        << "\n<script src=\"" << file_url(browser_check_file(s)) << "\"></script>"
        << "\n"
        << "\n<!-- Infrastructure code for the tree -->"
        << "\n<script src=\"" << file_url(s.tree_script_file) << "\"></script>"
        << "\n"
        << "\n<!-- Execution of the code that actually builds the specific tree."
        << "\n     The variable foldersTree creates its structure with calls to"
        << "\n\t  gFld, insFld, and insDoc -->"
        << "\n<script src=\"" << bare_link(s.tree_data_file) << "\"></script>"
        << "\n"
        << "\n</head>"
        << "\n"
        << "\n<body topmargin=16 marginheight=16>"
        << "\n"
        << "\n<!-- Tree-menu script credit -->"
        << "\n<table border=0 style=\"position:absolute; top:0; left:0\"><tr><td>"
           "<a style=\"font-size:7pt; text-decoration:none; color:silver\" href=\""
        << file_url(s.tree_script_file) << "\" target=\"_blank\">tree menu: ftiens4.js</a>"
           "</td></tr></table>"
        << "\n"
        << "\n<!-- Build the browser's objects and display default view of the tree. -->"
        << "\n<script>initializeDocument()</script>"
        << "\n<noscript>"
        << "\nA tree for site navigation will open here if you enable JavaScript in your browser."
        << "\n</noscript>"
        << "\n"
        << "\n</body>"
        << "\n</html>"
        << "\n"
        << "\n" << std::flush;
}

// The older tree page: every file it loads by its full file link, the
// tree-menu style sheet linked in the head, and the tree drawn by a call in
// the head (the script draws it once the body exists).
void write_older_tree_page(settings const& s)
{
    OutputFile out;
    if (!open_page(out, s.tree_page_file, "write_older_result_frames()"))
        return;
    out << "\n<html>"
        << "\n<!--Drovalen results tree file-->\n"
        << "\n<head>"
        << "\n<link rel=\"stylesheet\" href=\"" << file_url(s.tree_style_file) << "\">"
        << "\n<script src=\"" << file_url(browser_check_file(s)) << "\"></script>"
        << "\n<script src=\"" << file_url(s.tree_script_file) << "\"></script>"
        << "\n<script src=\"" << file_url(s.tree_data_file) << "\"></script>"
        << "\n<script>initializeDocument()</script>"
        << "\n</head>"
        << "\n"
        << "\n<body topmargin=16 marginheight=16>"
        << "\n</body>"
        << "\n</html>"
        << "\n" << std::flush;
}

// "dir/run.xml" gives "dir/run_incomplete.xml", or "dir/run_incomplete_2.xml"
// and so on when that name is taken. False, with errno set, where the name
// cannot be looked at: taken for free, it might be a file that the rename
// would replace.
bool free_incomplete_name(std::string const& results, std::string& name)
{
    std::filesystem::path path(results);
    std::filesystem::path stem = path.parent_path() / path.stem();
    name = stem.string() + "_incomplete" + path.extension().string();
    struct stat info;
    for (int n = 2; look_at(name, info) == 0; ++n)
        name = stem.string() + "_incomplete_" + std::to_string(n) + path.extension().string();
    return errno == ENOENT;
}

// An XML results file that does not end with its closing elements was cut
// (a full disk, a run killed while it appended): text added after its end
// would leave it unreadable. It is kept aside under a free name, with a
// WARNING on the console and in the log, and the run starts a new file.
// False when it cannot be renamed (a new file would destroy it).
bool set_aside_incomplete_results(const char* name)
{
    std::string kept;
    const bool renamed = free_incomplete_name(name, kept) && rename_file(name, kept) == 0;
    const int error = errno;
    E.error(WARNING, "open_results_file()", 59);
    std::string text = std::string("the XML results file \"") + name
                       + "\" does not end with its closing elements: ";
    if (!renamed)
        text += "it cannot be renamed to \"" + kept + "\" (" + std::strerror(error)
                + "), so the run cannot write its results";
    else
        text += "it is kept as \"" + kept + "\" and this run starts a new results file";
    *_ZOS_ << "\t" << text << "\n";
    std::cerr << "drovexec: WARNING: " << text << std::endl;
    return renamed;
}

}  // namespace

void removePath(my_string& name)
{
    int slash = name.find_last_of('/');
    if (slash >= 0)
        name.remove(0, slash + 1);
}

my_string program_folder()
{
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !program.has_parent_path())
        return my_string();
    return my_string((program.parent_path().string() + "/").c_str());
}

my_string browser_files_folder(my_string const& core_directory, my_string const& program)
{
    // A core directory written on another system ("C:\\Drovalen\\") keeps
    // its folders, with slashes; elsewhere a backslash is part of a name.
    my_string core = core_directory;
    if (core.is_drive_path())
        core.convert_to_slash();
    core = absolute_folder(core);
    if (holds_tree_script(core) || program.is_null())
        return core;
    if (holds_tree_script(program))
        return program;
    std::filesystem::path data = std::filesystem::path(program.str) / DROV_DATA_FROM_PROGRAM;
    my_string installed((data.lexically_normal() / "").string().c_str());
    if (holds_tree_script(installed))
        return installed;
    const std::string searched = std::string("the core directory \"") + core.str
                                 + "\" nor in the program's folder \"" + program.str
                                 + "\" or its data folder \"" + installed.str + "\"";
    std::string detail = "The tree-menu script \"ftiens4.js\" is neither in " + searched
                         + ": the result browser cannot show its navigation tree";
    int message = no_tree_script_message;
    if (!can_read((core + "DrovalenStyleSheet.xsl").str)) {
        message = no_tree_script_or_style_sheet_message;
        detail += std::string("\n\tThe XML style sheet \"DrovalenStyleSheet.xsl\" is not in the core "
                              "directory \"") + core.str + "\" either: a browser shows the XML "
                              "results without their layout";
    }
    warn_about_browser_file("set_result_browser_names()", message, detail);
    return core;
}

void set_result_browser_names(settings& s, my_string const& core_directory)
{
    s.program_dir = browser_files_folder(core_directory, program_folder());
    my_string base = results_base(s);
    s.tree_page_file = base + "_tree.htm";
    s.tree_data_file = tree_file_of(s);
    s.main_page_file = base + "_main.htm";
    s.tree_style_file = s.program_dir + "ftie4style.css";
    s.tree_script_file = s.program_dir + "ftiens4.js";
}

void write_result_frames(settings& s)
{
    write_frameset(s, false, "write_result_frames()");
    write_tree_page(s);
}

void write_older_result_frames(settings& s)
{
    write_frameset(s, true, "write_older_result_frames()");
    write_older_tree_page(s);
}

void write_results_header(std::ostream& out, settings const& s, bool xml)
{
    if (!xml) {
        out << "\n<html>"
            << "\n<!--Drovalen results file-->\n"
            << "\n<head>" << charset_line(s)
            << "\n<style>"
            << "\nBODY {background-color: white; font-size: 8pt; font-family: Courier New}"
            << "\n</style>"
            << "\n</head>\n"
            << "\n<body bgcolor=white>\n"
            << "\n<PRE>"
            << "\n" << std::flush;
        return;
    }
    my_string style_sheet = s.tree_style_file;
    style_sheet.extract_path();
    style_sheet += "DrovalenStyleSheet.xsl";
    out << "<?xml version=\"1.0\" encoding=\"" << s.results_encoding << "\"?>"
        << "\n<?xml-stylesheet type=\"text/xsl\" href=\"" << file_url(style_sheet) << "\"?>"
        << "\n<!--Drovalen results file-->\n"
        << "\n"
        << DroXmlTags::rootTag.write()
        << "\n"
        << DroXmlTags::dataTag.write()
        << "\n" << std::flush;
}

void write_results_footer(std::ostream& out, bool xml)
{
    if (xml)
        out << "\n" << DroXmlTags::dataTag.end() << "\n" << DroXmlTags::rootTag.end();
    else
        out << "\n</PRE>" << "\n</body>" << "\n</html>\n";
    out << "\n" << std::flush;
}

void write_older_results_header(std::ostream& out)
{
    out << "\n<html>"
        << "\n<!--Drovalen results file-->\n"
        << "\n<head>"
        << "\n</head>"
        << "\n<style>"
        << "\nbody    { background : white; color : black; margin: 10 }"
        << "\n</style>\n"
        << "\n<body bgcolor=white>\n"
        << "\n<PRE>"
        << "\n" << std::flush;
}

void write_older_results_footer(std::ostream& out)
{
    out << "\n</PRE>" << "\n</body>" << "\n</HTML>\n" << "\n" << std::flush;
}

ResultsOpening open_results_file(settings& s, OutputFile& results, bool xml)
{
    const char* name = s.results_file.str;
    if (s.append_results && xml) {
        const my_string tree = tree_file_of(s);
        struct stat info;
        Refusal why;
        const bool tree_there = look_at_file(tree.str, info, why) == 0;
        if (!tree_there && why.kind != Refusal::missing) {
            note_read_failure(tree.str, refusal_words(why));
            return ResultsOpening::tree_unread;
        }
        // Opened first, by the one rule of every file the run writes: a link
        // or a file the run may not write is refused before a byte is cut.
        results.open(name, std::ios::in | std::ios::out | std::ios::app);
        if (!results.is_open())
            return ResultsOpening::failed;
        // A file that cannot be looked at is neither new nor continued.
        const std::optional<std::size_t> size = results.size();
        if (!size)
            return ResultsOpening::failed;
        if (*size == 0)
            return ResultsOpening::created;
        if (results.cut_end(xml_footer_end, xml_footer_cut))
            return tree_there ? ResultsOpening::continued : ResultsOpening::continued_without_tree;
        // A file whose end could not be read is not set aside as incomplete.
        if (results.bad())
            return ResultsOpening::failed;
        results.close();
        if (!set_aside_incomplete_results(name))
            return ResultsOpening::failed;
    }
    results.open(name, std::ios::out | std::ios::trunc);
    return results.is_open() ? ResultsOpening::created : ResultsOpening::failed;
}

void start_results(settings& s, ResultsOpening opened, bool xml)
{
    const bool continued = opened == ResultsOpening::continued
                           || opened == ResultsOpening::continued_without_tree;
    if (opened != ResultsOpening::continued)
        start_tree_file(s);
    if (s.results_stream == nullptr)
        return;
    if (!continued)
        write_results_header(*s.results_stream, s, xml);
    else if (xml)
        *s.results_stream << "\n" << DroXmlTags::dataTag.write() << "\n";
    else
        *s.results_stream << "\n<PRE>\n";
}

void Project::New_print_html_frames_output(bool)
{
    write_result_frames(run_settings);
}

void Project::New_print_html_results_header(bool xml)
{
    if (run_settings.results_stream != nullptr)
        write_results_header(*run_settings.results_stream, run_settings, xml);
}

void Project::New_print_html_results_footer(bool, bool xml)
{
    if (run_settings.results_stream != nullptr)
        write_results_footer(*run_settings.results_stream, xml);
}

void Project::print_html_frames_output()
{
    write_older_result_frames(run_settings);
}

void Project::print_html_results_header()
{
    if (run_settings.results_stream != nullptr)
        write_older_results_header(*run_settings.results_stream);
}

void Project::print_html_results_footer()
{
    if (run_settings.results_stream != nullptr)
        write_older_results_footer(*run_settings.results_stream);
}

// The tree file is started by the run itself (start_results), so these
// older entry points have nothing left to write.
void Project::print_js_header() {}

void Project::New_print_js_header(bool) {}
