// The translator frame: the table of formats, the import and export steps
// with their log lines, the comment header and the line helpers shared by
// the readers.
#include "translator/imp_exp.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <new>
#include <sstream>

#include <sys/stat.h>

#include "app/settings.h"
#include "core/errors.h"
#include "core/file_helpers.h"
#include "core/input_file.h"
#include "core/open_file.h"
#include "core/output_file.h"
#include "project/cleaner.h"
#include "project/project.h"
#include "translator/written_project.h"

namespace {

// One row per format. A format plugs in here: its run-list word, its name in
// the comment header, and its reader and writer once they exist.
struct FormatEntry {
    int code;
    const char* word;         // as the run list names it
    const char* header_name;  // as the comment header names it
    int (imp_exp::*reader)();
    int (imp_exp::*writer)();
};

const FormatEntry formats[] = {
    {FORMAT_GENEPOP, "Genepop", "GenePop", &imp_exp::read_gen_pop, &imp_exp::write_gen_pop},
    {FORMAT_PHYLIP, "Phylip", "Phylip", &imp_exp::read_phylip, &imp_exp::write_phylip},
    {FORMAT_MEGA, "Mega", "Mega", &imp_exp::read_mega, &imp_exp::write_mega},
    {FORMAT_BIOSYS, "Biosys", "Biosys", &imp_exp::read_biosys, &imp_exp::write_biosys},
    {FORMAT_WINKESTA, "WinKesta", "WinKesta", &imp_exp::read_win_kesta, &imp_exp::write_win_kesta},
    {FORMAT_DROVALEN, "Drovalen", "Drovalen", &imp_exp::read_drovalen, &imp_exp::write_drovalen},
};

FormatEntry const* find_format(int code)
{
    for (FormatEntry const& entry : formats)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

// Runs one step of a translation. A memory failure inside a reader or a
// writer ends the step with a log line instead of ending the program.
template <class Step>
int guarded(const char* where, Step step)
{
    try {
        return step();
    } catch (ExceptionType) {
        // The MEMORY report that threw is in the log already.
    } catch (std::bad_alloc const&) {
        E.error(ERROR, where, 0);
    }
    *_ZOS_ << "\t\tTranslation stopped: not enough memory" << std::endl;
    return 0;
}

// The settings that the preparation of genotypic data changes, put back
// however the preparation ends.
class KeptSettings {
public:
    explicit KeptSettings(settings& s)
        : s(s), task(s.TaskNumber), initial(s.InitialConditionsEM),
          replicates(s.NumBootstrapReplicatesEM)
    {
    }
    ~KeptSettings()
    {
        s.TaskNumber = task;
        s.InitialConditionsEM = initial;
        s.NumBootstrapReplicatesEM = replicates;
    }
    KeptSettings(KeptSettings const&) = delete;
    KeptSettings& operator=(KeptSettings const&) = delete;

private:
    settings& s;
    int task, initial, replicates;
};

// The messages of the ERROR reports made while it lives, which the reporter
// echoes into the stream a results file would take: the cause of a failed
// step, for its last log line, which the console shows.
class ReportedErrors {
public:
    ReportedErrors() : kept(E.results_stream) { E.results_stream = &echo; }
    ~ReportedErrors() { E.results_stream = kept; }
    ReportedErrors(ReportedErrors const&) = delete;
    ReportedErrors& operator=(ReportedErrors const&) = delete;

    // ": " and the messages joined by "; ". Without an ERROR report, the
    // last WARNING, which a reader that gives up on a missing keyword makes
    // instead; nothing without any report.
    std::string causes() const
    {
        const std::string error = " #[ERROR # ", warning = " #[WARNING # ", separator = "] : ";
        std::istringstream lines(echo.str());
        std::string line, joined, last_warning;
        while (std::getline(lines, line)) {
            std::size_t at = line.find(separator);
            if (at == std::string::npos)
                continue;
            if (line.compare(0, error.size(), error) == 0)
                joined += (joined.empty() ? ": " : "; ") + line.substr(at + separator.size());
            else if (line.compare(0, warning.size(), warning) == 0)
                last_warning = line.substr(at + separator.size());
        }
        if (joined.empty() && !last_warning.empty())
            return " (last WARNING: " + last_warning + ")";
        return joined;
    }

private:
    std::ostream* kept;
    std::ostringstream echo;
};

// The log of a step that reads back the project text a reader wrote, kept
// and then written to the log without the notes that the project reader makes
// on the text's own keys: a WinKesta source's structure gives IndividualLevel,
// which the reader calls obsolete.
class ReadBackLog {
public:
    ReadBackLog() : log(_ZOS_) { _ZOS_ = &kept; }
    ~ReadBackLog()
    {
        _ZOS_ = log;
        try {
            std::istringstream lines(kept.str());
            std::string line;
            while (std::getline(lines, line))
                if (line.rfind("\tWarning: Keyword \"IndividualLevel\"", 0) != 0)
                    *log << line << '\n';
        } catch (std::bad_alloc const&) {
            // After a MEMORY report the lines go to the log as they are,
            // without a copy.
            *log << kept.rdbuf();
        }
        log->flush();
    }
    ReadBackLog(ReadBackLog const&) = delete;
    ReadBackLog& operator=(ReadBackLog const&) = delete;

private:
    std::ostream* log;
    std::ostringstream kept;
};

// The WARNINGs of sample sizes that do not match their records, left out
// while it lives when the sizes were written unknown on purpose.
class MutedSizeWarnings {
public:
    explicit MutedSizeWarnings(bool mute)
    {
        if (mute)
            E.muted_warnings = {141, 148};
    }
    ~MutedSizeWarnings() { E.muted_warnings.clear(); }
    MutedSizeWarnings(MutedSizeWarnings const&) = delete;
    MutedSizeWarnings& operator=(MutedSizeWarnings const&) = delete;
};

// A step during which a read or a write of a file failed, which the run
// reports after the step with the file and the system's reason (the reads
// kept in read_failures, the writes noted by core/file_failures.h): the
// step stops there, so that nothing is written
// of what was read. `start` begins the log line. Returns 0.
int failed_file(const char* start, std::string const& step)
{
    *_ZOS_ << start << "Translator stops " << step
           << ": a read or a write of a file of this translation failed" << std::endl;
    return 0;
}

} // namespace

imp_exp::imp_exp()
    : os(nullptr), stream_flag(0), spare_count(0), code(0), source_code(0), project(nullptr),
      diploid(0)
{
}

imp_exp::~imp_exp() = default;

void imp_exp::open_of_str()
{
    own_stream = std::make_unique<OutputFile>(output_name.str,
                                                 std::ios::out | std::ios::trunc);
    os = own_stream.get();
    stream_flag = 1;
}

void imp_exp::close_of_str()
{
    if (os == nullptr)
        return;
    if (os == own_stream.get()) {
        own_stream->close();
        own_stream.reset();
    }
    os = nullptr;
}

int imp_exp::format_code(my_string const& word)
{
    for (FormatEntry const& entry : formats)
        if (same_text(word, entry.word))
            return entry.code;
    return 0;
}

int imp_exp::import_data(int format, char* input, char* output, std::ostream* stream)
{
    input_name = input;
    output_name = output;
    os = stream;
    code = format;
    source_code = format;
    input_files.assign(1, input_name.str);
    source_dir = "";
    source_copies.reset();
    *_ZOS_ << "\tReading  " << input_name << " ...";
    FormatEntry const* entry = find_format(code);
    if (entry == nullptr) {
        *_ZOS_ << "\n\t\tTranslator has no reader for this format" << std::endl;
        return 0;
    }
    // Said here, in the words of the translation: what the reader cannot
    // open, or read from its start (the open looks for a byte-order mark).
    InputFile source(input_name.str);
    // Ended unread: the reader opens it again.
    if (source.end() && source.read_failed())
        return unable_to_read(source);
    const std::string refusal = source.refusal();
    const bool for_what_it_is = source.refused_for_what_it_is();
    if (for_what_it_is) {
        *_ZOS_ << "\n\t\tThe input file \"" << input_name << "\" " << refusal
               << ": nothing converted" << std::endl;
        return 0;
    }
    if (!refusal.empty())
        return unable_to_open_input(input_name, refusal);
    int read = guarded("imp_exp::import_data()", [this, entry] {
        // The project format is copied as it is, without a header.
        if (code != FORMAT_DROVALEN)
            create_header();
        return (this->*entry->reader)();
    });
    if (read)
        *_ZOS_ << "\tdone." << std::endl;
    return read;
}

int imp_exp::export_data(int format, char* input, char* output, std::ostream* stream)
{
    input_name = input;
    output_name = output;
    os = stream;
    code = format;
    FormatEntry const* entry = find_format(code);
    if (entry == nullptr) {
        *_ZOS_ << "\t\tTranslator has no writer for this format" << std::endl;
        return 0;
    }
    // What a reader of another format wrote is read back first: a project
    // that a run would refuse or read as other data is never handed on.
    bool from_reader = source_code != 0 && source_code != FORMAT_DROVALEN;
    int written = 1;
    if (code != FORMAT_DROVALEN)
        written = open_and_write(entry->writer);
    else if (from_reader)
        written = open_and_write(nullptr);
    if (code == FORMAT_DROVALEN && written == 1)
        written = guarded("imp_exp::export_data()", [this] { return write_drovalen(); });
    source_copies.reset();
    if (written == 1)
        *_ZOS_ << "    Writing  " << output_name << "... done." << std::endl;
    return written;
}

// The temporary project opened and prepared, then written; without a writer
// only opened. The project reader and the data preparation write their
// results, if any, into a results file of their own, deleted at the end of
// the step.
int imp_exp::open_and_write(int (imp_exp::*writer)())
{
    settings::input_file = input_name;
    settings& s = project->run_settings;
    s.project_dir = source_dir;
    s.extern_copies.clear();
    if (source_copies)
        source_copies->get_extern_copies(s.extern_copies);
    s.results_file = create_temporary("", "trans_out", ".txt");
    if (s.results_file.is_null()) {
        *_ZOS_ << "\t\tTranslator is unable to create a temporary results file" << std::endl;
        return 0;
    }
    OutputFile results(s.results_file.str, std::ios::out | std::ios::trunc);
    s.results_stream = &results;

    int written = guarded("imp_exp::export_data()", [this, writer] {
        ReportedErrors errors;
        // A source project is read as a run reads it, by the run's reader;
        // what another format's reader wrote is read back, and the writer
        // takes the project that was checked. Without an import step the
        // text is read by the translator's project reader.
        if (source_code != 0 && source_code != FORMAT_DROVALEN) {
            if (!check_written_project())
                return 0;
        } else {
            const int opened =
                source_code == FORMAT_DROVALEN ? project->newOpen() : project->open();
            // A failed read (of an EXTERN file) is the cause of what the
            // reader then found wrong, and no project is written of it.
            if (project->read_failure) {
                read_failures.push_back(*project->read_failure);
                return failed_file("\t\t", "reading the project " + std::string(input_name.str));
            }
            if (!opened) {
                *_ZOS_ << "\t\tTranslator is unable to open the Drovalen File" << errors.causes()
                       << std::endl;
                return 0;
            }
        }
        if (writer == nullptr)
            return 1;
        if (!prepare_project()) {
            *_ZOS_ << "\t\tTranslator is unable to prepare the data of the Drovalen File"
                   << errors.causes() << std::endl;
            return 0;
        }
        return (this->*writer)();
    });

    s.results_stream = nullptr;
    s.extern_copies.clear();
    results.close();
    project->clean();
    MY_DeleteFile(s.results_file.str);
    return written;
}

int imp_exp::check_written_project()
{
    InputFile text(input_name.str);
    ProjectCounts written = count_written(text);
    // Looked at once more: it may have changed while read.
    if (std::optional<FileFailure> failed = text.end()) {
        read_failures.push_back(std::move(*failed));
        *_ZOS_ << "\t\tThe project written from " << input_files.front() << ", " << text.name()
               << ", " << text.refusal() << std::endl;
        return 0;
    }
    // The copy a run would read: comments cut, carriage returns and tabs blanks.
    cleaner copies;
    copies.copy_into_new_folder(core_dir, "dum_dro");
    // Its EXTERN names are read where the reader below finds them.
    copies.find_extern_files_in(source_dir);
    // The project written is a temporary file: named by its source.
    copies.name_project_as("the project written from " + input_files.front());
    if (!copies.execute(0, input_name.str) || copies.get_clean_proj() == nullptr) {
        if (copies.read_failure())
            read_failures.push_back(*copies.read_failure());
        const std::string& why = copies.refusal();
        *_ZOS_ << "\t\tTranslator is unable to make the copy of the project it wrote that a run "
                  "would read" << (why.empty() ? "" : ": ") << why << std::endl;
        return 0;
    }
    // Its EXTERN files (a WinKesta distance file) are read cleaned too.
    copies.get_extern_copies(project->run_settings.extern_copies);
    my_string kept = settings::input_file;
    settings::input_file = copies.get_clean_proj();
    ReportedErrors errors;
    int opened = 0;
    {
        ReadBackLog log;
        MutedSizeWarnings muted(written.sizes_unknown());
        opened = project->newOpen();
    }
    settings::input_file = kept;
    // A failed read (of an EXTERN file, a WinKesta source's distance file)
    // is the cause of what the reader then found wrong.
    if (project->read_failure) {
        read_failures.push_back(*project->read_failure);
        return failed_file("\t\t", "reading the project written from " + input_files.front());
    }
    if (!opened) {
        *_ZOS_ << "\t\tThe project written from " << input_files.front()
               << " is refused by the project reader" << errors.causes() << std::endl;
        return 0;
    }
    std::string differ = counts_differ(count_read(*project, written), written);
    if (!differ.empty()) {
        *_ZOS_ << "\t\tThe project written from " << input_files.front()
               << " would be read as other data: " << differ << std::endl;
        return 0;
    }
    return 1;
}

bool imp_exp::may_write(my_string const& name)
{
    struct stat output, read;
    Refusal why;
    const bool output_there = look_at_file(name.str, output, why) == 0;
    for (std::string const& input : input_files) {
        // An input that cannot be looked at may be the output: it fails
        // the translation as a failed read of it does.
        if (look_at_file(input, read, why) != 0) {
            if (why.kind != Refusal::system)
                continue;
            read_failures.push_back({input, refusal_words(why), true});
            *_ZOS_ << "\n\t\tThe input file " << input << " " << kCannotBeRead
                   << refusal_words(why) << std::endl;
            return false;
        }
        if (output_there && output.st_dev == read.st_dev && output.st_ino == read.st_ino) {
            *_ZOS_ << "\t\tTranslator will not write " << name << ": it is the input file "
                   << input.c_str() << " of this translation" << std::endl;
            return false;
        }
    }
    return true;
}

bool imp_exp::may_make(my_string const& name)
{
    if (!may_write(name))
        return false;
    if (same_file(name.str, output_name.str)) {
        *_ZOS_ << "\t\tTranslator will not write " << name << ": it is the output file "
               << output_name << " of this translation" << std::endl;
        return false;
    }
    return true;
}

my_string imp_exp::create_temporary(my_string const& folder, const char* stem,
                                    const char* extension)
{
    // A new file is made only when no file has its name, in one step, so
    // that neither a user's file nor another translation's is ever taken.
    for (int k = 1; k <= 100000; ++k) {
        std::string name = std::string(folder.str) + stem + "_" + std::to_string(k) + extension;
        std::string why;
        if (open_file(name, FileUse::new_file, why).is_open())
            return my_string(name.c_str());
        if (errno != EEXIST)
            break;  // the folder takes no new file
    }
    return my_string();
}

namespace {

// Lines of a note or a refusal as one log line, without the indentation they
// have in a file.
std::string one_line(std::string const& text)
{
    std::string line;
    for (char c : text) {
        bool blank = c == ' ' || c == '\t' || c == '\n';
        if (!blank)
            line += c;
        else if (!line.empty() && line.back() != ' ')
            line += ' ';
    }
    if (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

} // namespace

int imp_exp::refuse(const char* text)
{
    *os << text;
    *_ZOS_ << "\t\t" << one_line(text) << std::endl;
    return WRITER_REFUSED;
}

int imp_exp::refuse_frequencies(const char* format)
{
    std::string text = "  The data are haplotype frequencies without the haplotypes' sequences\n"
                       "  or alleles: they cannot be written into "
                       + std::string(format) + " format.\n";
    return refuse(text.c_str());
}

int imp_exp::refuse_long_alleles(const char* format)
{
    std::string text = "  Impossible to write this data into " + std::string(format)
                       + " format, because each\n"
                         "  character is supposed to be a single allele.\n";
    return refuse(text.c_str());
}

int imp_exp::refuse_too_many_records(const char* format, long long count, const char* records)
{
    std::string text = "  The data make " + std::to_string(count) + " " + records
                       + ", one per gene copy, more than the " + std::to_string(MAX_LISTED_RECORDS)
                       + "\n  that a translation writes into " + format + " format.\n";
    return refuse(text.c_str());
}

std::string imp_exp::naming_source(std::string text, std::string_view path)
{
    if (path.empty())
        return text;
    for (const char* file : {"he Phylip file", "he Mega file"}) {
        std::size_t at = text.find(file);
        if (at > 0 && at != std::string::npos && (text[at - 1] == 't' || text[at - 1] == 'T'))
            return text.insert(at + std::strlen(file), " " + std::string(path));
    }
    return text;
}

void imp_exp::tell(std::string const& text, std::string_view source)
{
    std::cout << naming_source(text, source) << std::flush;
    *_ZOS_ << "\t\t" << one_line(text) << std::endl;
}

void imp_exp::warn(std::string const& text, std::string_view source)
{
    *_ZOS_ << "\n\t\tWARNING: " << text << "\n";
    std::cerr << "drovexec: WARNING: " << naming_source(text, source) << std::endl;
}

bool imp_exp::keep_existing(std::string const& name)
{
    // Only a name at which nothing stands has no file to keep.
    struct stat info;
    Refusal why;
    const bool looked = look_at_file(name, info, why) == 0;
    if (!looked && why.kind == Refusal::missing)
        return true;
    // The back-up name is taken as a new empty file first, so that the
    // rename replaces nothing but that file.
    my_string backup = create_temporary("", name.c_str(), ".bac");
    if (!backup.is_null() && rename_file(name, backup.str) == 0) {
        *_ZOS_ << "\t\tThe file " << name << " was there already: it is kept as " << backup
               << std::endl;
        return true;
    }
    const int error = errno;
    if (!backup.is_null())
        MY_DeleteFile(backup.str);
    *_ZOS_ << "\t\tTranslator will not write " << name;
    if (looked && S_ISDIR(info.st_mode))
        *_ZOS_ << ": a folder of that name is there" << std::endl;
    else
        *_ZOS_ << ": a file of that name is there and cannot be kept under another name: "
               << std::strerror(error) << std::endl;
    return false;
}

namespace {

// The data without the blanks and tabs that begin them.
void unindent(my_string& data)
{
    int blanks = 0;
    while (data.str[blanks] == ' ' || data.str[blanks] == '\t')
        ++blanks;
    data.remove(0, blanks);
}

// The project reader keeps the second line of an individual whole, with the
// blanks that indent it under the first gene copy. Without a locus separator
// every character is a locus, so that indentation would become loci of its
// own; it carries no data in any form.
void unindent_gene_copies(Samples& samples)
{
    for (int i = 0; i < samples.Populations.count; ++i) {
        MY_TIArrayAsVector<TPhenotype>& individuals = samples.Populations.data[i]->individuals.phenotypes;
        for (int k = 0; k < individuals.count; ++k)
            for (my_string& copy : individuals.data[k]->gene_copy)
                unindent(copy);
    }
}

// The run's reader keeps the blank between a haplotype's count and its first
// allele in the haplotype's data; the writers write the data from its first allele.
void unindent_haplotypes(Samples& samples)
{
    for (int i = 0; i < samples.Populations.count; ++i) {
        Population& sample = *samples.Populations.data[i];
        for (int k = 0; k < sample.haplotypes.count; ++k)
            unindent(sample.haplotypes.data[k]->haplotype->content);
    }
}

// False, after the report a run makes of a sample too large, when the
// samples hold more gene copies than an int counts: a writer of one line per
// copy would write without end. Genotypic data are bounded by the task checks.
bool copies_fit(Samples const& samples)
{
    std::int64_t total = 0;
    for (int i = 0; i < samples.Populations.count; ++i) {
        Population const& sample = *samples.Populations.data[i];
        std::int64_t copies = 0;
        for (int k = 0; k < sample.haplotypes.count; ++k)
            copies += sample.haplotypes.data[k]->count;
        total += std::max(copies, static_cast<std::int64_t>(sample.SampleSize));
    }
    if (total <= INT32_MAX)
        return true;
    E.error(ERROR, "imp_exp::prepare_project()", 179);
    *_ZOS_ << "\tThe samples hold " << total << " gene copies, more than " << INT32_MAX
           << std::endl;
    return false;
}

} // namespace

// What every writer relies on: the allele database with the recessive-allele
// slot at position 0 of every locus, the allele vector of every haplotype
// definition, and for genotypic data the two pseudo-haplotypes of every
// individual (from its unindented gene copies), the gametic phase taken as
// unknown. No analysis runs. 0 when the task checks refuse the data (no
// sample, entries of unequal lengths): the writers would write them wrong.
int imp_exp::prepare_project()
{
    Project& p = *project;
    settings& s = p.run_settings;
    if (p.profile.GenotypicData == 0) {
        unindent_haplotypes(*p.samples);
        if (!copies_fit(*p.samples) || !p.make_run_possible())
            return 0;
        p.build_all_vectors(p.allele_db);
        return 1;
    }
    unindent_gene_copies(*p.samples);
    KeptSettings kept(s);
    p.profile.GameticPhase = 0;
    s.TaskNumber = settings::AMOVA_PERMUTATION_PREPARATION;
    s.InitialConditionsEM = 0;
    s.NumBootstrapReplicatesEM = 0;
    if (!p.make_run_possible())
        return 0;
    p.samples->compute_stuff(&p, s);
    return 1;
}

void imp_exp::create_header()
{
    std::time_t now = std::time(nullptr);
    create_header(*std::localtime(&now));
}

void imp_exp::create_header(std::tm const& local_time)
{
    char stamp[81];
    std::strftime(stamp, sizeof stamp, "%d/%m/%Y at %H:%M:%S)", &local_time);
    FormatEntry const* entry = find_format(code);
    *os << "#File created by Drovalen translator on " << stamp << '\n'
        << "#The input file was \"" << input_name << "\"  with format ";
    if (entry != nullptr)
        *os << '"' << entry->header_name << "\" ";
    *os << "\n\n";
}

int imp_exp::unable_to_open_input(InputFile const& file)
{
    if (file.read_failed())
        return unable_to_read(file);
    return unable_to_open_input(file.name(), file.refusal());
}

int imp_exp::unable_to_read(InputFile const& file, const char* what)
{
    if (std::optional<FileFailure> failed = file.failure())
        read_failures.push_back(std::move(*failed));
    *_ZOS_ << "\n\t\tThe " << what << " " << file.name() << " " << file.refusal() << std::endl;
    return 0;
}

int imp_exp::unable_to_open_input(my_string const& file, std::string const& why)
{
    *_ZOS_ << "\n\t\tTranslator is unable to open the input file " << file
           << (why.empty() ? "" : ", which ") << why << std::endl;
    return 0;
}

bool imp_exp::read_line(std::istream& in, std::string& line)
{
    if (!std::getline(in, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

bool imp_exp::is_line_blank(std::string const& line)
{
    return line.find_first_not_of(" \t") == std::string::npos;
}

namespace {

// A control character (a carriage return or a NUL would end or split a line
// of the project file), the tab included.
bool is_control(char c)
{
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

} // namespace

std::string imp_exp::record_name(std::string_view name)
{
    std::string kept(name);
    std::size_t first = kept.find_first_not_of(" \t"), last = kept.find_last_not_of(" \t");
    for (std::size_t i = 0; i < kept.size(); ++i) {
        char& c = kept[i];
        bool blank = c == ' ' || c == '\t';
        bool inner = first != std::string::npos && i > first && i < last;
        if (blank ? inner : (c == '#' || c == '}' || is_control(c)))
            c = '_';
    }
    return kept;
}

void imp_exp::remove_double_quotes(std::string& text)
{
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
}

std::string imp_exp::unquoted(std::string text)
{
    for (char& c : text)
        if (c == '"')
            c = ' ';
        else if (c == '#' || is_control(c))
            c = '_';
    return text;
}

std::string_view imp_exp::trimmed(std::string_view text)
{
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return std::string_view();
    return text.substr(start, text.find_last_not_of(" \t") + 1 - start);
}

std::vector<std::string> imp_exp::words_of(std::string_view line, std::size_t most)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (words.size() < most
           && (at = line.find_first_not_of(" \t", at)) != std::string_view::npos) {
        std::size_t end = line.find_first_of(" \t", at);
        words.emplace_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

bool imp_exp::is_line_blank_rm(std::string& line)
{
    std::size_t last = line.find_last_not_of(" \t");
    if (last == std::string::npos)
        return true;
    line.erase(last + 1);
    return false;
}
