// Start-up driver: reads the run list and walks its projects one after the
// other (result folder, log, seed, settings, then the run or the
// exploration), or converts one data file in mode "translate".
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/glbobj.h"
#include "app/settings.h"
#include "app/settings_file_report.h"
#include "app/startup.h"
#include "core/conversions.h"
#include "core/errors.h"
#include "core/file_helpers.h"
#include "core/input_file.h"
#include "core/open_file.h"
#include "core/output_file.h"
#include "core/random.h"
#include "core/read_failed.h"
#include "core/replace_file.h"
#include "core/run_lock.h"
#include "project/project.h"
#include "summary/sumstat.h"
#include "translator/imp_exp.h"

namespace {

// What a project, or the whole walk, came to.
enum Outcome { FAILED = 0, DONE = 1, STOPPED = -1 };

// The run list, read whole before any project runs, so that a list that
// cannot be read whole runs none of its projects; then handed out line by
// line. A line too long to be held stops the run where it stands, with a
// message, instead of being cut: the lines after it are never read.
class RunListReader {
public:
    explicit RunListReader(my_string const& path) : name(path)
    {
        // A read that fails is said by the run, as the list's own refusal.
        InputFile in(path.str);
        opened = in.is_open();
        my_string line;
        int got;
        while ((got = read_run_list_line(in, line)) == 1)
            lines.push_back(line);
        ends_too_long = got < 0;
        // Looked at once more: it may have changed while read.
        if (in.end())
            refusal = in.refusal();
    }
    bool is_open() const { return opened; }
    // Why the list could not be opened or read whole ("cannot be read:
    // Input/output error"); empty when it was, or when it is not there.
    std::string const& unread() const { return refusal; }

    // 1: a line was read; 0: the list has ended; -1: the line is too long,
    // which is said unless `quiet`, and ends the reading of the list.
    int next(my_string& line, bool quiet = false)
    {
        if (too_long)
            return -1;
        ++line_number;
        if (line_number <= static_cast<int>(lines.size())) {
            line = lines[line_number - 1];
            return 1;
        }
        too_long = ends_too_long && line_number == static_cast<int>(lines.size()) + 1;
        if (too_long && !quiet)
            std::cerr << "drovexec: line " << line_number << " of " << name
                      << " is too long, run stopped" << std::endl;
        return too_long ? -1 : 0;
    }

    // The number of the last line read.
    int line() const { return line_number; }

private:
    my_string name;
    bool opened = false;
    std::vector<my_string> lines;
    bool ends_too_long = false;  // the line after the last of `lines` is too long
    std::string refusal;
    int line_number = 0;
    bool too_long = false;
};

// The refusal of a DROVEXEC_SEED that is no seed, written into every log.
std::string seed_refusal;

// Why the batch flags file, which is there, cannot be read: a WARNING on the
// console at the start and in every log, as no project writes batch files.
std::string flags_refusal;

// Why the summary-statistics keyword file, which is there, cannot be read:
// a WARNING as flags_refusal is, as no summary statistics are written.
std::string keys_refusal;

// One line per project of the run list, what it came to, for the end of the
// run: a batch of many projects shows there which ones to look at.
std::vector<std::string> project_outcomes;

// The projects of the run list that ran or were explored.
int projects_run = 0;

// False for a run that did not succeed and ran no project: it leaves the
// files that runs append to (the batch files, the summary-statistics table)
// as they were.
bool ran_something(Outcome outcome)
{
    return outcome == DONE || projects_run > 0;
}

// A non-zero integer of absolute value up to RAN3_SEED_LIMIT in
// DROVEXEC_SEED replaces the clock seed of every project, so that a whole run
// can be reproduced; ran3 takes a negative seed, so n and -n give the same
// stream, and seeds of distinct absolute values give distinct ones. Any other
// value (a seed beyond the limit would repeat the stream of a smaller one) is
// refused on the console and in the log, and the clock seeds the run.
void use_seed_from_environment()
{
    const char* text = std::getenv("DROVEXEC_SEED");
    if (text == nullptr || *text == '\0')
        return;
    char* end = nullptr;
    errno = 0;
    long seed = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && errno == 0 && seed != 0 && seed >= -RAN3_SEED_LIMIT
        && seed <= RAN3_SEED_LIMIT) {
        set_fixed_ran3_seed(seed);
        return;
    }
    std::ostringstream refusal;
    refusal << "DROVEXEC_SEED=\"" << text
            << "\" is refused: the seed must be a non-zero integer from " << -RAN3_SEED_LIMIT
            << " to " << RAN3_SEED_LIMIT
            << " (distinct absolute values give distinct runs; n and -n the same run)"
               "; the random seed comes from the clock";
    seed_refusal = refusal.str();
    std::cerr << "drovexec: " << seed_refusal << std::endl;
}

void open_log(my_string const& log_path)
{
    E.init_log_file(log_path, false);
    *_ZOS_ << "Log file path: " << log_path << '\n'
           << "Core Program Directory: " << DrovalenExeDirectory << '\n';
    if (!seed_refusal.empty())
        *_ZOS_ << seed_refusal << '\n';
    if (!flags_refusal.empty()) {
        E.error(WARNING, "read_global_flags()", 99);
        *_ZOS_ << '\t' << flags_refusal << '\n';
    }
    if (!keys_refusal.empty()) {
        E.error(WARNING, "start_summary_statistics()", 228);
        *_ZOS_ << '\t' << keys_refusal << '\n';
    }
}

// The export step into the output file: true when it was written. An output
// that is one of the inputs is never opened. The output is written whole or
// not at all: a step that fails on the way (a file it reads fails) leaves an
// old output as it was; only the refusal that a writer wrote replaces it.
bool write_output(imp_exp& translator, int to, my_string& temporary, my_string& output)
{
    if (!translator.may_write(output))
        return false;
    std::ostringstream text;
    const int written = translator.export_data(to, temporary.str, output.str, &text);
    if (written != 1 && written != WRITER_REFUSED)
        return false;
    if (!replace_file(output.str, text.str())) {
        *_ZOS_ << "Cannot write the output file " << output << std::endl;
        return false;
    }
    return written == 1;
}

// Source file to temporary project to output file. The temporary project is
// a new file of its own in the core directory, deleted afterwards, or named
// in a WARNING where it cannot be.
bool convert(imp_exp& translator, int from, int to, my_string& input, my_string& output)
{
    my_string temporary = imp_exp::create_temporary(DrovalenExeDirectory, "dum_dro", ".drp");
    if (temporary.is_null()) {
        *_ZOS_ << "Cannot create a temporary project in the core directory "
               << DrovalenExeDirectory << std::endl;
        return false;
    }
    OutputFile project_text(temporary.str);
    bool converted = translator.import_data(from, input.str, temporary.str, &project_text) == 1;
    converted = project_text.close() && converted;
    converted = converted && write_output(translator, to, temporary, output);
    remove_or_say_left(temporary.str, "the temporary project", false, "convert()");
    return converted;
}

// A failed translation says why on the console as well as in the log. Each
// step that fails writes its cause into the log last, so the last line of
// the translation's log is the cause; the input file it names by its path,
// as the log's "Reading" line does.
void show_failure_cause(my_string const& log_path, my_string const& input)
{
    // A read of it that fails is said here, as the cause.
    InputFile log(log_path.str);
    std::string line, cause;
    while (std::getline(log, line))
        if (line.find_first_not_of(" \t") != std::string::npos)
            cause = line.substr(line.find_first_not_of(" \t"));
    // A line read before a failed read is not the last: the failure is said.
    if (log.end() && !log.open_failed())
        cause = std::string(log_path.str) + " " + log.refusal();
    std::cerr << "drovexec: translation failed: "
              << escaped_controls(imp_exp::naming_source(cause, input.is_null() ? "" : input.str))
              << " (see "
              << log_path << ")" << std::endl;
}

// The next line of a translation; a list that has ended before it leaves in
// `missing` the first line it lacks, `what`.
int next_translation_line(RunListReader& list, my_string& line, const char* what,
                          std::string& missing)
{
    int got = list.next(line);
    if (got == 0 && missing.empty())
        missing = what;
    return got;
}

// The diploid flag of a GenePop source: 1 or 0, blanks around it aside.
// Any other text is refused, as it would read as 0 (haploid) unsaid.
bool read_diploid_flag(my_string const& line, int& diploid)
{
    std::string_view flag = imp_exp::trimmed(line.str);
    if (flag != "0" && flag != "1")
        return false;
    diploid = flag == "1" ? 1 : 0;
    return true;
}

// Mode "translate": lines 3 to 6 name the source and target formats, the
// input and the output file; a GenePop source adds its diploid flag, a
// WinKesta source its distance file and population-file prefix. A list that
// ends before one of them converts nothing. Source and target may be of one
// foreign format: the file is written as the writer of that format writes it
// (never over the source); a project is not translated into a project. A
// translation draws no random number, so the random generator is not seeded
// and "randseed.txt" keeps the seed of the last run.
Outcome translate(RunListReader& list)
{
    imp_exp translator;
    translator.project = PPP;
    my_string source, target, input, output;
    std::string missing;
    if (next_translation_line(list, source, "line 3, the source format", missing) < 0
        || next_translation_line(list, target, "line 4, the target format", missing) < 0
        || next_translation_line(list, input, "line 5, the input file", missing) < 0
        || next_translation_line(list, output, "line 6, the output file", missing) < 0)
        return STOPPED;

    my_string log_path = input;
    log_path.extract_path();
    log_path += "Drovalen_log.txt";
    open_log(log_path);
    if (!E.log_open) {
        // The log's failure, with the system's reason.
        report_file_failures(nullptr);
        std::cerr << "drovexec: without its log file " << log_path << " nothing is converted"
                  << std::endl;
        return FAILED;
    }

    my_string line;
    bool flag_refused = false;
    if (same_text(source, "Genepop")) {
        if (next_translation_line(list, line, "line 7, the diploid flag", missing) < 0)
            return STOPPED;
        flag_refused = missing.empty() && !read_diploid_flag(line, translator.diploid);
    } else if (same_text(source, "WinKesta")) {
        if (next_translation_line(list, translator.dist_file_name, "line 7, the distance file",
                                  missing) < 0
            || next_translation_line(list, translator.pop_file_prefix,
                                     "line 8, the population-file prefix", missing) < 0)
            return STOPPED;
    }
    translator.core_dir = DrovalenExeDirectory;

    int from = imp_exp::format_code(source);
    int to = imp_exp::format_code(target);
    Outcome outcome = DONE;
    if (!missing.empty()) {
        *_ZOS_ << "The run list ends before " << missing << ": nothing converted" << std::endl;
        outcome = FAILED;
    } else if (flag_refused) {
        *_ZOS_ << "Line 7 of " << run_file << ", the diploid flag \"" << line
               << "\" of the GenePop source, is neither 1 (diploid genotypes) nor 0 (haploid "
                  "data): nothing converted" << std::endl;
        outcome = FAILED;
    } else if (from == 0 || to == 0) {
        *_ZOS_ << "Unknown format name '" << (from == 0 ? source : target)
               << "' (known: Genepop, Phylip, Mega, Biosys, WinKesta, Drovalen): nothing converted"
               << std::endl;
        outcome = FAILED;
    } else if (from == FORMAT_DROVALEN && to == FORMAT_DROVALEN) {
        // Its copy would lose the [[Mantel]] subsection, and its EXTERN files
        // would be looked for beside the output.
        *_ZOS_ << "Source and target formats are both Drovalen: a project file is not translated "
                  "into a project file (copy it instead); nothing converted" << std::endl;
        outcome = FAILED;
    } else {
        outcome = convert(translator, from, to, input, output) ? DONE : FAILED;
    }
    if (report_file_failures(nullptr, nullptr, std::move(translator.read_failures)))
        outcome = FAILED;
    E.CloseLog_file();
    if (report_file_failures(nullptr))
        outcome = FAILED;
    if (outcome == FAILED)
        show_failure_cause(log_path, input);
    return outcome;
}

// Reads the append-results flag and KeepNullDistrib that follow a project
// line; a list that ends before them leaves the values as they are.
Outcome read_project_flags(RunListReader& list, settings* run_settings)
{
    my_string line;
    int got = list.next(line);
    if (got <= 0)
        return got < 0 ? STOPPED : DONE;
    if (run_settings)
        run_settings->append_results = my_atoi(line.str);
    got = list.next(line);
    if (got <= 0)
        return got < 0 ? STOPPED : DONE;
    if (run_settings) {
        run_settings->KeepNullDistrib = my_atoi(line.str);
        run_settings->keep_null_distrib_from_run_list = run_settings->KeepNullDistrib;
    }
    return DONE;
}

Outcome stop_run(const char* reason, my_string const& name)
{
    std::cerr << "drovexec: " << reason << " '" << name << "', run stopped (see the log)"
              << std::endl;
    return STOPPED;
}

// A settings file in force that cannot be read, or read whole, stops the
// run. A missing one is said by the log's "did not find" lines, the path on a
// line of its own, and by the console's "settings file not found:"; any other
// reason `why` (a folder, a file without read permission, a read that
// failed) is said on one line with the path, since a folder would open and
// read as an empty settings file.
Outcome stop_for_settings(bool associated, FileRefusal const& refusal)
{
    std::string const& why = refusal.words;
    PPP->failure_reason = std::string(associated ? "the associated settings file '"
                                                 : "the settings file '")
                          + set_file.str + "' " + why + ", run stopped";
    if (refusal.missing()) {
        *_ZOS_ << (associated ? "The Core Routine did not find the associated settings:\n"
                              : "Core Routine did not find its settings in:\n")
               << "    " << set_file << std::endl;
        return stop_run(associated ? "associated settings file not found:"
                                   : "settings file not found:",
                        set_file);
    }
    const char* what = associated ? "associated settings file" : "settings file";
    *_ZOS_ << "The " << what << " '" << set_file << "' " << why << ": run stopped" << std::endl;
    std::cerr << "drovexec: " << what << " '" << set_file << "' " << why
              << ", run stopped (see the log)" << std::endl;
    return STOPPED;
}

// The settings file in force as the user named it: a settings argument in
// place of its copy "dro_run.drs" in the working directory.
my_string settings_as_named()
{
    if (!settings_given.is_null() && same_file(set_file.str, "dro_run.drs"))
        return settings_given;
    return set_file;
}

// The end of a run whose settings file gave TaskNumber no number and
// selected nothing else: the log and the console say so, and the project
// counts as failed, so that a batch does not take it for one analysed.
Outcome no_analysis_asked()
{
    my_string named = settings_as_named();
    *_ZOS_ << "No analysis was run for " << proj_file << ": the settings file '" << named
           << "' gives no number for TaskNumber" << std::endl;
    std::cerr << "drovexec: no analysis was selected for " << proj_file << ": the settings file '"
              << named << "' gives no number for TaskNumber (see the log)" << std::endl;
    PPP->failure_reason = std::string("no analysis was selected: the settings file '") + named.str
                          + "' gives no number for TaskNumber";
    return FAILED;
}

// The failure of the settings file that the words of its refusal give: a
// read, or an open, that failed; none where it is absent or refused for
// what stands there.
std::optional<FileFailure> settings_failure(std::string const& why)
{
    if (why == kChangedWhileRead)
        return FileFailure{set_file.str, "", true, true};
    if (why.compare(0, kCannotBeRead.size(), kCannotBeRead) == 0)
        return FileFailure{set_file.str, why.substr(kCannotBeRead.size()), true};
    return std::nullopt;
}

// The settings in force for the project, read into `run_settings`;
// STOPPED where they stop the run (stop_for_settings). An exploration
// needs none, but a settings file read in part fails it: FAILED, with
// `failed` the failure.
Outcome read_settings_in_force(settings& run_settings, bool explore, bool associated_settings,
                               std::optional<FileFailure>& failed)
{
    // With associated settings only the project's own file matters (below).
    FileRefusal unread = unreadable_file_reason(set_file.str);
    if (!associated_settings && !explore && !unread.words.empty())
        return stop_for_settings(false, unread);
    if (explore && !associated_settings) {
        failed = settings_failure(unread.words);
        if (failed)
            return FAILED;
    }
    initialize_ran3(1);
    *_ZOS_ << "Reading project profile section..." << std::endl << "done !" << std::endl;

    if (associated_settings) {
        set_file = proj_file;
        set_file.remove_extension();
        set_file += ".drs";
        run_settings.settings_file = set_file;
        unread = unreadable_file_reason(set_file.str);
        if (!unread.words.empty())
            return stop_for_settings(true, unread);
    }
    run_settings.keep_null_distrib_from_run_list = -1;
    const std::string why = run_settings.read_settings(set_file, !explore);
    if (!why.empty() && (associated_settings || !explore))
        return stop_for_settings(associated_settings, {Refusal::system, why});
    failed = settings_failure(why);
    return failed ? FAILED : DONE;
}

// One project whose log is open: settings, run-list flags, then the run or
// the exploration.
Outcome process_project(RunListReader& list, my_string const& mode)
{
    settings& run_settings = PPP->run_settings;
    bool explore = same_text(mode, "explore");
    bool associated_settings = same_text(mode, "use_ass_settings");
    std::optional<FileFailure> settings_failed;
    const Outcome settings_read =
        read_settings_in_force(run_settings, explore, associated_settings, settings_failed);
    if (settings_read == STOPPED)
        return STOPPED;
    // A file that gives TaskNumber no number asks for nothing: the project is
    // read, but its run is not counted as done.
    bool asks_nothing = run_settings.task_number_not_given && selects_no_analysis(run_settings);
    if (read_project_flags(list, &run_settings) == STOPPED)
        return STOPPED;
    if (settings_failed) {
        report_file_failures(proj_file.str, &PPP->failure_reason, {*settings_failed});
        return FAILED;
    }

    Outcome outcome = DONE;
    if (explore) {
        // An exploration writes no results file for the closing line to name.
        run_settings.results_file = "";
        *_ZOS_ << "Exploring  " << proj_file << " ..." << std::endl;
        if (PPP->explore(DrovalenExeDirectory.str) == 0) {
            PPP->print_error_message();
            outcome = FAILED;
        }
        *_ZOS_ << "done!" << std::endl;
    } else {
        PPP->run_possible = 1;
        *_ZOS_ << "Opening next project..." << std::endl << proj_file << std::endl;
        if (PPP->run() == 0) {
            *_ZOS_ << "Error during run of " << proj_file << std::endl;
            outcome = FAILED;
        } else if (asks_nothing) {
            outcome = no_analysis_asked();
        } else {
            *_ZOS_ << "Successful run of " << proj_file << std::endl;
        }
    }
    return outcome;
}

// A project whose result folder cannot be made, or whose lock cannot be
// had, is skipped: its two flag lines are passed over and the walk goes on.
// `why` holds the file and the system's reason.
Outcome skip_project(RunListReader& list, std::string const& why)
{
    std::cerr << "drovexec: " << why << ", project " << proj_file << " skipped" << std::endl;
    PPP->failure_reason = why;
    return read_project_flags(list, nullptr) == STOPPED ? STOPPED : FAILED;
}

// What failure_reason says when no reason was kept.
const std::string no_reason_kept = "see the log";

// Why the project just processed did not run: the reason its run gave,
// else the message of its last ERROR report.
std::string failure_reason()
{
    if (!PPP->failure_reason.empty())
        return PPP->failure_reason;
    if (E.last_error >= 0 && E.last_error < E.messages.count)
        return E.messages[E.last_error].str;
    return no_reason_kept;
}

// " and the results <file>" for the closing line of a project whose run
// wrote a results file.
std::string results_named()
{
    my_string const& results = PPP->run_settings.results_file;
    return results.is_null() ? "" : std::string(" and the results ") + results.str;
}

// "1 WARNING", "3 ERRORs".
std::string counted(int count, const char* kind)
{
    return std::to_string(count) + " " + kind + (count == 1 ? "" : "s");
}

// The reports a project's log holds, counted for its closing line.
struct ReportCounts {
    int errors = 0;
    int warnings = 0;
};

ReportCounts reports_so_far()
{
    return {E.reported(ERROR), E.reported(WARNING)};
}

// What the closing line can say of a project's log.
enum LogState { NO_LOG, LOG_WRITTEN, LOG_NOT_WRITTEN };

// The line of the run's end for the project just processed; `reports` are
// the ERRORs and WARNINGs its log and results hold.
void note_outcome(Outcome outcome, ReportCounts reports, my_string const& log_path, LogState log)
{
    std::string log_text;
    if (log == LOG_WRITTEN)
        log_text = std::string(" (see the log ") + log_path.str + ")";
    else if (log == LOG_NOT_WRITTEN && failure_reason().find(log_path.str) == std::string::npos)
        log_text = std::string(" (the log ") + log_path.str + " could not be written)";
    std::string line = std::string(proj_file.str) + ": ";
    if (outcome == DONE && reports.errors == 0 && reports.warnings == 0) {
        line += "ran";
    } else if (outcome == DONE) {
        std::string held;
        if (reports.errors > 0)
            held = counted(reports.errors, "ERROR");
        if (reports.warnings > 0)
            held += (held.empty() ? "" : " and ") + counted(reports.warnings, "WARNING");
        line += "ran with " + held + " (see the log " + log_path.str + results_named() + ")";
    } else if (log == LOG_WRITTEN && failure_reason() == no_reason_kept) {
        line += "not run: see the log " + std::string(log_path.str);
    } else {
        line += "not run: " + failure_reason() + log_text;
    }
    project_outcomes.push_back(line);
}

bool is_end_line(my_string const& line)
{
    return same_text(line, "end") || same_text(line, "END");
}

// The projects of the run list after the one on line `stopped_line`, where
// the run stopped, each named with the stop, so that no project of the list
// goes unmentioned. A list that cannot be read on is left there.
void note_projects_not_reached(RunListReader& list, int stopped_line)
{
    const std::string stop = std::string(": not run: the run stopped at ") + proj_file.str;
    my_string line;
    // The flag lines of the project where it stopped, when still unread.
    while (list.line() < stopped_line + 2 && list.next(line, true) == 1) {
    }
    while (list.next(line, true) == 1 && !line.is_null() && !is_end_line(line)) {
        project_outcomes.push_back(line.str + stop);
        for (int flag = 0; flag < 2 && list.next(line, true) == 1; ++flag) {
        }
    }
}

const char* const results_lock_name = "dro_results.lock";

void say_waiting_for_results(std::string const& path)
{
    std::cerr << "drovexec: another run is writing into the result folder of " << proj_file
              << " (it holds " << path << "): waiting for it to end" << std::endl;
}

// Why the result folder cannot be held for the project: a link that another
// user made would have the project write its results where that user chose;
// a file in its place is one the folder cannot be made over.
std::string result_folder_refusal(my_string const& folder, HeldFolder const& held)
{
    std::string const& path = held.path();
    if (held.error() == EPERM)
        return "cannot write into the result folder " + path + ": it " + held.refusal();
    if (held.error() == ENOTDIR)
        return "cannot create the result folder " + std::string(folder.str) + ": "
               + std::strerror(EEXIST);
    return "cannot write into the result folder " + path + ": " + held.refusal();
}

// Why the result folder's path no longer names the folder that the project
// wrote into, and where its files are.
std::string moved_folder_reason(HeldFolder const& held)
{
    if (held.removed())
        return "the result folder was removed while the project ran, and its files with it";
    const std::string now = held.path_now();
    return "the result folder was renamed or replaced while the project ran: its files went into "
           "the folder it was when the project began"
           + (now.empty() ? std::string() : ", now " + now);
}

// One project of the run list, from its result folder to its closing line.
Outcome walk_project(RunListReader& list, my_string const& mode)
{
    settings::input_file = proj_file;
    PPP->build_res_bac_names();
    PPP->failure_reason.clear();
    E.last_error = -1;

    my_string folder;
    std::string why;
    FileFailure first_read;
    int made = create_log_dir(DrovalenExeDirectory.str, proj_file.str, folder, &why, &first_read);
    // The failed read of the project met here, said with its failures.
    std::vector<FileFailure> reads;
    if (made == 2)
        reads.push_back(first_read);
    if (made == 0) {
        std::cerr << "drovexec: project file '" << proj_file << "' " << why << ", run stopped"
                  << std::endl;
        project_outcomes.push_back(std::string(proj_file.str) + ": not run: the file " + why
                                   + ", run stopped");
        return STOPPED;
    }
    std::string folder_refusal;
    // The files of the project's run within its result folder are opened
    // relative to the folder held here.
    std::unique_ptr<HeldFolder> held;
    if (made < 0) {
        folder_refusal = "cannot create the result folder " + std::string(folder.str) + ": " + why;
    } else {
        held = std::make_unique<HeldFolder>(folder.str);
        if (!held->refusal().empty())
            folder_refusal = result_folder_refusal(folder, *held);
    }
    // Held while the project writes into its result folder: a run of the
    // same project from another working folder waits for it.
    std::unique_ptr<RunLock> results_lock;
    if (folder_refusal.empty())
        results_lock = std::make_unique<RunLock>((folder + results_lock_name).str,
                                                 say_waiting_for_results);
    my_string log_path = folder + "Drovalen_log.txt";
    const ReportCounts before = reports_so_far();
    Outcome outcome;
    bool log_opened = false;
    if (!folder_refusal.empty()) {
        outcome = skip_project(list, folder_refusal);
    } else if (!results_lock->refusal().empty()) {
        // Unlocked, the log and results of a run already writing there
        // would be cut short.
        outcome = skip_project(list, results_lock->refusal());
    } else {
        open_log(log_path);
        log_opened = E.log_open;
        if (E.log_open && made == 1) {
            outcome = process_project(list, mode);
        } else {
            // A log that cannot be opened is reported with the failed
            // writes; a first read of the project that failed (made 2), with
            // the failed reads, is said in the log as a later one is.
            if (E.log_open)
                report_read_failure(proj_file.str, why);
            outcome = read_project_flags(list, nullptr) == STOPPED ? STOPPED : FAILED;
        }
    }
    ReportCounts reports = reports_so_far();
    reports.errors -= before.errors;
    reports.warnings -= before.warnings;
    // The results went into the folder held: one that the path no longer
    // names holds them where the user does not look.
    const bool moved = held && held->refusal().empty() && !held->still_in_place();
    if (moved) {
        // The cause of the files that then failed, said first.
        const FileFailure failure{folder.str, moved_folder_reason(*held)};
        note_write_failure(failure.file, failure.reason);
        PPP->failure_reason = file_failure_text(failure);
    }
    // The failures go into the log while it is open; the log fails only when
    // its buffer is written, at the latest at its close.
    bool failed = report_file_failures(proj_file.str, &PPP->failure_reason, std::move(reads));
    LogState log = NO_LOG;
    if (made > 0 && E.log_open)
        log = E.CloseLog_file() ? LOG_WRITTEN : LOG_NOT_WRITTEN;
    else if (results_lock && results_lock->refusal().empty() && !log_opened)
        log = LOG_NOT_WRITTEN;
    if (moved)
        log = NO_LOG;  // not at the path that the closing line would give
    failed = report_file_failures(proj_file.str, &PPP->failure_reason) || failed;
    if (failed && outcome != STOPPED)
        outcome = FAILED;
    note_outcome(outcome, reports, log_path, log);
    return outcome;
}

// Projects of the run list, each with three lines (project, append flag,
// KeepNullDistrib), up to "end", "END" or the end of the list.
Outcome walk_projects(RunListReader& list, my_string const& mode)
{
    Outcome walk = DONE;
    int got = list.next(proj_file);
    while (got == 1 && !is_end_line(proj_file)) {
        const int project_line = list.line();
        Outcome outcome = walk_project(list, mode);
        if (outcome == STOPPED) {
            note_projects_not_reached(list, project_line);
            return STOPPED;
        }
        if (outcome == FAILED)
            walk = FAILED;
        if (outcome == DONE)
            ++projects_run;
        got = list.next(proj_file);
        ++settings::num_proj_done;
        if (PPP->run_settings.stop_requested)
            break;
    }
    return got < 0 ? STOPPED : walk;
}

// The table of the summary-statistics collector, after the projects of the
// run list. A file that cannot be written is reported in the log of the last
// project, opened again for that (unless it could not be opened), and fails
// the run: the table is lost.
bool write_summary_statistics()
{
    const bool reopen = !E.log_name.is_null() && E.log_open;
    if (reopen)
        E.init_log_file(E.log_name, true);
    bool written = SumStat.writeToFile(1);
    written = !report_file_failures(nullptr) && written;
    if (reopen)
        E.CloseLog_file();
    return written;
}

// Head of the run list (core directory, mode, settings file), then the
// projects or the translation.
Outcome walk_run_list(RunListReader& list)
{
    my_string line;
    int got = list.next(line);
    if (got <= 0)
        return got < 0 ? STOPPED : DONE;
    DrovalenExeDirectory = line;
    if (!DrovalenExeDirectory.is_null()) {
        char last = DrovalenExeDirectory.str[DrovalenExeDirectory.length - 1];
        if (last != '/' && last != '\\')
            DrovalenExeDirectory += '/';
    }
    settings::num_proj_done = 0;
    // "error" in it tells of a project of this run list only.
    MY_DeleteFile((DrovalenExeDirectory + "dro_pro.txt").str);

    my_string mode;
    got = list.next(mode);
    if (got <= 0)
        return got < 0 ? STOPPED : DONE;
    if (same_text(mode, "translate"))
        return translate(list);
    if (same_text(mode, "use_spe_settings")) {
        if (list.next(set_file) < 0)
            return STOPPED;
    } else {
        set_file = DrovalenExeDirectory + "dro_run.drs";
    }
    PPP->run_settings.settings_file = set_file;
    Outcome walk = walk_projects(list, mode);
    if (SumStat.enabled && ran_something(walk) && !write_summary_statistics() && walk == DONE)
        walk = FAILED;
    return walk;
}

// The summary-statistics collector is on when the keyword file
// "sumstat_keys.txt" stands beside "glbstreams.txt"; after the projects of the
// run list its table, header and one line per project, replaces
// "sumstat_out.txt" of that folder. Without the keyword file it stays off;
// one that stands there but cannot be looked at, opened or read whole keeps
// it off as well, with a WARNING (keys_refusal): the analyses run as without
// the file, and no table is written.
void start_summary_statistics(my_string const& directory)
{
    SumStat.resetComputationFlags();
    SumStat.enabled = false;
    keys_refusal.clear();
    my_string keys = directory + "sumstat_keys.txt";
    struct stat info;
    const FileRefusal look = look_refusal(keys.str, info);
    if (look.missing())
        return;
    std::string why = look.words;
    const bool read = why.empty() && SumStat.readDefSSFile(keys, &why);
    if (!why.empty()) {
        keys_refusal = std::string("the summary-statistics keyword file '") + keys.str + "' " + why
                       + ": no summary statistics are written";
        std::cerr << "drovexec: WARNING: " << keys_refusal << std::endl;
        return;
    }
    if (!read)
        return;  // the reader said why
    SumStat.enabled = true;
    SumStat.appendToFile = false;
    SumStat.outputFileName = directory + "sumstat_out.txt";
    std::string no_level = SumStat.noLevelText();
    if (!no_level.empty())
        std::cerr << "drovexec: " << no_level << std::endl;
}

} // namespace

int create_log_dir(const char* core_directory, const char* project, my_string& folder,
                   std::string* why, FileFailure* read_failure)
{
    InputFile file(project);
    const std::optional<FileFailure> failed = file.end();
    // A read that fails is no refusal of the file itself: it fails the
    // project, as a later read would.
    // A missing file "cannot be opened"; any other reason names what the path is.
    std::string reason = file.read_failed() ? "" : file.missing() ? "cannot be opened"
                                                                  : file.refusal();
    if (!reason.empty()) {
        my_string marker = my_string(core_directory) + "dro_pro.txt";
        OutputFile out(marker.str);
        out << "error" << std::endl;
        if (why != nullptr)
            *why = reason;
        return 0;
    }
    folder = project;
    folder.remove_extension();
    folder += ".res/";
    errno = 0;
    if (make_folder(folder.str, why) != 0 && errno != EEXIST)
        return -1;
    if (!file.read_failed())
        return 1;
    if (why != nullptr)
        *why = file.refusal();
    if (read_failure != nullptr)
        *read_failure = *failed;
    return 2;
}

int drovstart(const char* directory)
{
    my_string::allocate_buffer();
    delete PPP;
    PPP = new Project;
    DrovalenExeDirectory = directory != nullptr ? directory : "";
    use_seed_from_environment();
    flags_refusal = read_global_flags(DrovalenExeDirectory.str);
    if (!flags_refusal.empty())
        std::cerr << "drovexec: WARNING: " << flags_refusal << std::endl;
    initialize_drovalen_global_objects();
    start_summary_statistics(DrovalenExeDirectory);

    run_file = DrovalenExeDirectory + getDroRunString();
    Outcome outcome = DONE;
    project_outcomes.clear();
    projects_run = 0;
    RunListReader list(run_file);
    if (!list.unread().empty()) {
        std::cerr << "drovexec: " << run_file << " " << list.unread() << ", run stopped"
                  << std::endl;
        outcome = STOPPED;
    } else if (list.is_open()) {
        outcome = walk_run_list(list);
    }
    if (!project_outcomes.empty())
        std::cout << "Projects of the run list:" << '\n';
    for (std::string const& line : project_outcomes)
        std::cout << "    " << line << '\n';

    if (!ran_something(outcome))
        drop_batch_headers();
    close_all_global_streams();
    if (report_file_failures(nullptr) && outcome == DONE)
        outcome = FAILED;
    my_string::free_buffer();
    return outcome == DONE ? 1 : 0;
}
