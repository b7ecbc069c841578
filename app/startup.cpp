// Command line and program entry: arguments, the run list for a project
// given on the command line, the checks made before a run, "drovalen.ini".
#include "app/startup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/glbobj.h"
#include "app/private_profile.h"
#include "app/settings.h"
#include "core/conversions.h"
#include "core/file_helpers.h"
#include "core/input_file.h"
#include "core/output_file.h"
#include "core/read_file_text.h"
#include "core/replace_file.h"
#include "core/run_lock.h"
#include "project/project.h"

bool SIMPLE_DRORUN_NAME = true;
my_string proj_file;
my_string set_file;
my_string run_file;
my_string settings_given;
my_string DrovalenExeDirectory;
Project* PPP = nullptr;

namespace {

const char* const program_version = "1.0";
const char* const default_settings_name = "dro_run.drs";

// Prints a refusal with the usage text and waits for a key, but only when
// someone can press one: a closed or redirected standard input must not hang.
int refuse(std::string const& message)
{
    std::cout << message;
    showHelp();
    std::cout << "Press a key to terminate program \n" << std::flush;
    if (isatty(0)) {
        char key;
        std::cin >> key;
    }
    return 1;
}

// An argument that is no option and names neither a project nor a settings
// file would be passed over, and the run would take its settings from
// "dro_run.drs" without a word.
std::string unknown_argument_refusal(my_string const& argument)
{
    std::string name(argument.str);
    std::string what = is_folder(argument.str)
                           ? "is a folder, not a project file (*.drp) or a settings file (*.drs)"
                           : "is neither a project file (*.drp), a settings file (*.drs), "
                             "run_silent nor -help";
    return "The argument '" + name + "' " + what + ", aborting drovexec\n\n";
}

// The project that the run list names first (the first line holding ".drp"
// after the core directory), cut after its extension; empty when none. A
// translation names no project to run: its ".drp" line may be the output
// file it is about to write, and its log reports an input it cannot read.
// `unread` gets why the list, which must be there, could not be read up to
// that line.
my_string first_listed_project(const char* run_list, std::string& unread)
{
    InputFile in(run_list);
    if (!in.is_open()) {
        unread = in.refusal();
        return my_string();
    }
    my_string line, project;
    int line_number = 0;
    while (project.is_null() && read_run_list_line(in, line) == 1) {
        ++line_number;
        if (line_number == 2 && same_text(line, "translate"))
            break;
        if (line_number > 1 && line.contains(".drp")) {
            line.remove_extension();
            project = line + ".drp";
        }
    }
    if (in.end()) {
        unread = in.refusal();
        return my_string();
    }
    return project;
}

// The settings file in force is the working directory's "dro_run.drs" only
// in the default modes of a run list whose core directory is the working
// directory; otherwise a copied settings argument would be ignored. False,
// and `unread` naming the list and why, when it cannot be read up to its
// mode.
bool warn_if_settings_not_in_force(my_string const& settings_arg, my_string const& run_list,
                                   std::string& unread)
{
    InputFile in(run_list.str);
    my_string core, mode;
    read_run_list_line(in, core);
    read_run_list_line(in, mode);
    if (in.end()) {
        unread = std::string(run_list.str) + " " + in.refusal();
        return false;
    }
    bool other_mode = !std::strcmp(mode.str, "use_spe_settings")
                      || !std::strcmp(mode.str, "use_ass_settings")
                      || !std::strcmp(mode.str, "translate");
    bool other_place = !core.is_null() && !same_file(core.str, ".");
    if (other_mode || other_place)
        std::cerr << "Warning: the settings file '" << settings_arg << "' is copied to "
                  << default_settings_name << " in the working directory, but the run list "
                  << run_list << " takes its settings from elsewhere" << std::endl;
    return true;
}

// A file that the run needs before it starts ("dro_run.drs", the run list,
// "drovalen.ini") cannot be written, or a file it is made from or looked at
// with (the settings in force, the run list) cannot be read whole: the file
// and the system's reason are said (`unread`: the file not read and why),
// and nothing runs.
int cannot_write(std::string const& unread)
{
    if (!unread.empty())
        std::cerr << "drovexec: " << unread << ", aborting drovexec" << std::endl;
    for (FileFailure const& failure : take_file_failures())
        std::cerr << "drovexec: " << file_failure_text(failure) << ", aborting drovexec"
                  << std::endl;
    return 1;
}

const char* const run_lock_name = "dro_run.lock";

void say_waiting(std::string const& path)
{
    std::cerr << "drovexec: another run is using this working folder (it holds " << path
              << "): waiting for it to end" << std::endl;
}

// The arguments of the command line by kind, and the first one refused.
struct Arguments {
    my_string project;
    my_string settings;
    bool help = false;
    std::string refusal;  // empty when every argument is accepted
};

// Of two project or settings files only the last would be used, and the
// first never named.
std::string second_file_refusal(const char* what, my_string const& first, const char* second,
                                const char* hint)
{
    return std::string("Two ") + what + " are given, '" + first.str + "' and '" + second
           + "': " + hint + ", aborting drovexec\n\n";
}

Arguments sorted_arguments(int argc, char** argv)
{
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        my_string word(argv[i]);
        word.to_lower();
        std::string refusal;
        if (word.contains("run_silent")) {
            silentDrovalen = true;
            std::cout << "Running drovexec in silent mode ..." << '\n';
        } else if (word.contains("-help")) {
            arguments.help = true;
        } else if (word.contains(".drp")) {
            if (arguments.project.is_null())
                arguments.project = argv[i];
            else
                refusal = second_file_refusal("project files", arguments.project, argv[i],
                                              "drovexec runs one project given on the command "
                                              "line (list several in dro_run.txt)");
        } else if (word.contains(".drs")) {
            if (arguments.settings.is_null())
                arguments.settings = argv[i];
            else
                refusal = second_file_refusal("settings files", arguments.settings, argv[i],
                                              "drovexec takes one");
        } else {
            refusal = unknown_argument_refusal(my_string(argv[i]));
        }
        if (arguments.refusal.empty())
            arguments.refusal = refusal;
    }
    return arguments;
}

// Why a file named on the command line cannot be read. A name that ends
// with '/' names a folder: the system refuses it for a file that can be
// read, a regular file ("Not a directory"), where the file itself, opened by
// its name in its folder, would be read, and its results written under a
// name the user never gave.
std::string argument_refusal_reason(const char* path)
{
    std::string why = unreadable_file_reason(path).words;
    const std::string name = path;
    if (why.empty() && !name.empty() && name.back() == '/')
        why = kCannotBeRead + std::strerror(ENOTDIR);
    return why;
}

// Why the project to run cannot be read: the project argument, or else the
// first project of the run list, which must exist. Empty when it can.
std::string project_refusal(my_string const& project_arg, my_string const& run_list)
{
    if (!project_arg.is_null()) {
        std::string why = argument_refusal_reason(project_arg.str);
        if (why.empty())
            return "";
        return "Project file '" + std::string(project_arg.str) + "' " + why
               + ", aborting drovexec\n\n";
    }
    std::string list_why;
    const my_string project = first_listed_project(run_list.str, list_why);
    if (!list_why.empty())
        return "The necessary file " + std::string(run_list.str) + " " + list_why
               + ", aborting drovexec\n\n";
    // Only opened: a read of it that fails fails that project alone, as it
    // runs, and the run list goes on.
    const std::string why = project.is_null() ? "" : unopenable_file_reason(project.str).words;
    if (why.empty())
        return "";
    return "Project file '" + std::string(project.str) + "' listed in " + run_list.str + " " + why
           + ", aborting drovexec\n\n";
}

// The run list holds one path a line: a line break (or a carriage return,
// taken off a line's end) in the working folder's path or the project's would
// split its line, and the run would read the rest as the lines that follow
// (a mode, a project, another folder). Empty when neither holds one.
std::string line_break_refusal(my_string const& project_arg, my_string const& run_list)
{
    const std::string folder = current_directory().str;
    const std::string project = project_arg.str;
    const bool in_folder = folder.find_first_of("\r\n") != std::string::npos;
    if (!in_folder && project.find_first_of("\r\n") == std::string::npos)
        return "";
    std::string what = in_folder ? "The working folder '" + escaped_controls(folder) + "'"
                                 : "Project file '" + escaped_controls(project) + "'";
    return what + " holds a line break, which the run list " + run_list.str
           + " (one path a line) cannot hold, aborting drovexec\n\n";
}

std::string settings_refusal(my_string const& settings_arg)
{
    std::string why = argument_refusal_reason(settings_arg.str);
    if (why.empty())
        return "";
    return "The setting file '" + std::string(settings_arg.str) + "' " + why
           + ", aborting drovexec\n\n";
}

// KeepNullDistrib of a settings file whose whole text, past a byte-order
// mark, is `text`, read as a run reads it; the run list written for a
// project carries it, since the run list's value replaces the settings
// file's. 0 for a file that is not there.
int keep_null_distrib_of(const char* settings_file, std::string const& text)
{
    if (text.empty())
        return 0;
    // The settings are taken from the text, not from the file read again.
    const PrivateProfileScan scan(settings_file, text);
    settings read;
    my_string name(settings_file);
    read.read_settings(name, false);
    return read.KeepNullDistrib;
}

// The whole text of the settings file, read once for the copy and for the
// run list alike, so that a file saved anew meanwhile (an editor renames
// its new text over the old) gives both the same version: `text` byte for
// byte, for the copy, and `settings` as the settings reader reads it, after
// a byte-order mark, for every scan of it. False, said on the console, when
// it cannot be read whole.
bool read_settings_text(my_string const& settings_file, std::string& text, std::string& settings)
{
    std::string why;
    const TextRead read = read_file_text(settings_file.str, text, why);
    if (read == TextRead::whole) {
        settings = without_byte_order_mark(text);
        return true;
    }
    std::cerr << "drovexec: the settings file '" << settings_file << "' "
              << (read == TextRead::changed ? kChangedWhileRead : kCannotBeRead + why)
              << ", aborting drovexec" << std::endl;
    return false;
}

// The run list of one project in the working directory, with the project's
// append flag 0 and this KeepNullDistrib.
std::string dro_run_text(my_string const& project, int keep_null_distrib)
{
    // The folder as the system gives it: a backslash is part of a name here.
    // One at its end is followed by a slash: the run-list reader adds no
    // slash after a final backslash, which would then join the folder's
    // name to the names of its files.
    my_string directory = current_directory();
    if (!directory.is_null() && directory.str[directory.length - 1] == '\\')
        directory += '/';
    std::ostringstream text;
    text << directory << '\n'
         << "use_interf_settings\n"
         << project << '\n'
         << "0\n"
         << keep_null_distrib << '\n'
         << "end\n";
    return text.str();
}

// The copy "dro_run.drs" of a settings argument, the run list of a project
// argument and "drovalen.ini" replace the old ones together, or none does:
// a run list left from before must not run with settings copied for
// another, nor a new one be left without a run.
bool write_run_files(Arguments const& arguments, my_string const& run_list,
                     my_string const& program)
{
    std::vector<FileText> files;
    const bool copy = !arguments.settings.is_null()
                      && !same_file(arguments.settings.str, default_settings_name);
    // The settings in force: the file given, else the copy already there.
    const my_string settings = arguments.settings.is_null() ? my_string(default_settings_name)
                                                            : arguments.settings;
    std::string text, settings_text;
    if ((copy || !arguments.project.is_null())
        && !read_settings_text(settings, text, settings_text))
        return false;
    if (copy)
        files.push_back({default_settings_name, text});
    if (!arguments.project.is_null()) {
        // The run list carries the KeepNullDistrib of the settings in force.
        const int keep_null_distrib = keep_null_distrib_of(settings.str, settings_text);
        files.push_back({run_list.str, dro_run_text(arguments.project, keep_null_distrib)});
    }
    files.push_back({"drovalen.ini", drovalen_ini_text(program)});
    return replace_files(std::move(files));
}

} // namespace

int read_run_list_line(std::istream& in, my_string& line)
{
    std::string text;
    if (!std::getline(in, text))
        return 0;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    if (text.size() > static_cast<size_t>(my_string::max_length))
        return -1;
    line = text.c_str();
    return 1;
}

my_string current_directory()
{
    char buffer[1000];
    if (getcwd(buffer, sizeof buffer) == nullptr)
        return my_string();
    return my_string(buffer);
}

my_string getDroRunString()
{
    int pid = static_cast<int>(getpid());
    if (SIMPLE_DRORUN_NAME)
        return my_string("dro_run.txt");
    char name[40];
    std::snprintf(name, sizeof name, "dro_run_%i.txt", pid);
    return my_string(name);
}

std::string drovalen_ini_text(my_string program_path)
{
    program_path.convert_to_html_slash();
    std::ostringstream text;
    text << "false\ntrue\nfalse\nfalse\n"
         << "Web browser\n"
         << "Text editor\n"
         << program_path << '\n'
         << "Rcmd\n"
         << current_directory() << '\n';
    for (int i = 0; i < 13; ++i)
        text << "false\n";
    text << '\n';
    return text.str();
}

void showHelp()
{
    std::cout << "\n                             DROVEXEC v " << program_version << " (" << __DATE__
              << ")"
              << "\n                             ========"
              << "\n"
              << "\n  DROVEXEC is the console version of Drovalen"
              << "\n"
              << "\n  Usage:"
              << "\n  ------"
              << "\n  drovexec <project file name (*.drp)> | <settings file (*.drs)>"
              << "\n            | run_silent\n"
              << "\n"
              << "\n  The three arguments are optional. If no argument is provided"
              << "\n  drovexec will look for the file dro_run.txt where the name of a"
              << "\n  project file should be indicated. If it does not find the project"
              << "\n  file defined in dro_run.txt, the present message is shown."
              << "\n"
              << "\n  The argument <project file name> needs to be put"
              << "\n  within quotes if it contains whitepaces"
              << "\n"
              << "\n  The argument <settings file (*.drs)> allows one to use"
              << "\n  a specific setting file for the computations "
              << "\n  If no settings file is specified, it will use the default setting file"
              << "\n  dro_run.drs."
              << "\n"
              << "\n  run_silent: if present on the command line, drovexec will not output"
              << "\n              computation progress in the console"
              << "\n"
              << "\n  Examples:"
              << "\n    drovexec test.drp test.drs"
              << "\n       This will analyse the file 'test.drp' using the settings defined in the"
              << "\n       file 'test.drs'."
              << "\n"
              << "\n    drovexec"
              << "\n       This will read the file 'dro_run.txt' to see which project(s) need(s) to"
              << "\n       be analysed, and which setting file to use (dro_run.drs) or <project name>.drs."
              << "\n"
              << "\n"
              << std::flush;
}

int drovexec_main(int argc, char** argv)
{
    settings::message[0] = '\0';
    settings::old_message[0] = '\0';
    proj_file = "";
    set_file = "";
    run_file = "";
    settings_given = "";
    Arguments arguments = sorted_arguments(argc, argv);
    if (arguments.help) {
        showHelp();
        return 0;
    }
    if (!arguments.refusal.empty())
        return refuse(arguments.refusal);

    // Every argument is checked before a file is written: a refused command
    // line leaves the run list and "dro_run.drs" as they were, so that a
    // later run without arguments does not run what was refused.
    my_string run_list = getDroRunString();
    std::string refusal = project_refusal(arguments.project, run_list);
    if (refusal.empty() && !arguments.project.is_null())
        refusal = line_break_refusal(arguments.project, run_list);
    if (refusal.empty() && !arguments.settings.is_null())
        refusal = settings_refusal(arguments.settings);
    if (!refusal.empty())
        return refuse(refusal);

    // Held until the run ends, so that a second run in this folder waits
    // before it writes the run list and the settings copy.
    RunLock lock(run_lock_name, say_waiting);
    if (!lock.refusal().empty()) {
        std::cerr << "drovexec: " << lock.refusal() << ", aborting drovexec" << std::endl;
        return 1;
    }

    if (!write_run_files(arguments, run_list, my_string(argc > 0 ? argv[0] : "")))
        return cannot_write("");
    if (!arguments.settings.is_null()) {
        settings_given = arguments.settings;
        std::string unread;
        if (!warn_if_settings_not_in_force(arguments.settings, run_list, unread))
            return cannot_write(unread);
    }
    int all_done = drovstart("");
    std::cout << "Drovexec terminated gracefully" << '\n' << std::flush;

    delete PPP;
    PPP = nullptr;
    return all_done == 1 ? 0 : 1;
}
