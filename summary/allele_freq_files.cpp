// Allele-frequency files of the samples of a level: the relative frequency
// of every allele of every locus in every sample, as a key from sample
// numbers to names ("PopNames.txt"), one table over all loci
// ("AllAlleleFreqs.txt", beside the project file) and one table per locus
// ("AllFreqLocus_<i>.txt"), appended to only where the table over all loci
// is, so that the two agree. The alleles are those of the pooled allele
// table, listed by name in byte order (so 100, 102, 98); the frequencies are
// those the per-locus tables left in the project's allele database.

#include <filesystem>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "analyses/popgen/pop_genetics.h"
#include "app/settings.h"
#include "core/read_file_text.h"
#include "model/allele_db.h"
#include "project/samples.h"
#include "summary/summary_exports.h"
#include "core/file_helpers.h"
#include "core/open_file.h"
#include "core/output_file.h"
#include "core/replace_file.h"
#include "core/run_lock.h"

namespace {

namespace fs = std::filesystem;

const char* const WHERE = "Samples::computeAndOutputAlleFreqPerPop()";

using namespace summary_exports;

void write_sample_key(Samples const& samples, std::string const& name)
{
    OutputFile key;
    if (!open_output(key, name, std::ios::out | std::ios::trunc, WHERE))
        return;
    for (int p = 0; p < samples.Populations.count; ++p)
        key << "Pop_" << p + 1 << "\t" << samples.Populations.data[p]->name << "\n";
}

// Removes the part files of the table ("AllAlleleFreqs.txt.<pid>.part")
// that runs killed while writing it left: under the table's lock, which
// every run writing it holds, no part file is another run's.
void remove_stale_parts(std::string const& name)
{
    const fs::path table(name);
    const fs::path folder = table.has_parent_path() ? table.parent_path() : fs::path(".");
    const std::string start = table.filename().string() + ".";
    std::vector<std::string> files;
    std::string refusal;
    folder_names(folder.string(), files, refusal);
    for (std::string const& file : files) {
        if (file.size() <= start.size() + 5 || file.compare(0, start.size(), start) != 0
            || file.compare(file.size() - 5, 5, ".part") != 0)
            continue;
        const std::string pid = file.substr(start.size(), file.size() - start.size() - 5);
        if (pid.find_first_not_of("0123456789") == std::string::npos)
            remove_file((folder / file).string());
    }
}

// "AllAlleleFreqs.txt" stands beside the project, where runs of the other
// projects of its folder write theirs at the same time: it is replaced whole,
// never written in place, so that it always holds the tables of one run,
// never a mix. It is written under a lock of the file's own: with the
// append flag the earlier text is read and the file replaced meanwhile, so
// that of two runs appending at once neither replaces the file without the
// other's tables. False when the file is left as it was.
bool write_all_frequencies(std::string const& name, std::string const& tables, bool append)
{
    // The user's own link is followed: the table, its lock and its part
    // files are those of the file it names.
    std::string table, text, why;
    if (followed_path(name, table, why)) {
        RunLock lock(table + ".lock", nullptr);
        why = lock.refusal();
        if (why.empty()) {
            remove_stale_parts(table);
            // Replaced without them, the earlier tables would be lost: a table
            // that cannot be read whole is left as it is. A FIFO, a device or
            // another user's link is refused, never read.
            const TextRead read =
                append ? read_file_text(table.c_str(), text, why) : TextRead::whole;
            if (read != TextRead::whole) {
                if (read == TextRead::changed)
                    note_changed_while_read(name);
                else
                    note_read_failure(name, why);
                warn_unable_to_create(name, WHERE);
                return false;
            }
            text += tables;
            if (replace_shared_file(table.c_str(), text))
                return true;
            warn_unable_to_create(name, WHERE);
            return false;
        }
    }
    note_write_failure(name, why);
    warn_unable_to_create(name, WHERE);
    return false;
}

void write_locus_table(std::string const& name, std::string const& text, bool append)
{
    OutputFile table;
    if (open_output(table, name, std::ios::out | (append ? std::ios::app : std::ios::trunc),
                    WHERE))
        table << text;
}

}  // namespace

void Samples::computeAndOutputAlleFreqPerPop(settings& s)
{
    const std::string folder = result_folder(s);
    write_sample_key(*this, folder + "PopNames.txt");

    // The table of every sample and those of each locus, written at the end.
    std::ostringstream all;
    all << std::setprecision(5);
    std::vector<std::string> locus_tables;

    TAlleleDB& pooled = PopGenetics::globalAllelicDB;
    const int K = Populations.count;
    for (int i = 0; i < pooled.loci.count; ++i) {
        std::ostringstream table;
        table << std::fixed << std::right << std::showpoint << std::setprecision(5);
        table << std::setw(12) << "Allele";
        for (int p = 1; p <= K; ++p)
            table << std::setw(12) << ("Pop_" + std::to_string(p));
        table << "\n";

        TLocus& locus = *pooled.loci.data[i];
        sort_alleles_by_name(locus);
        for (int a = 0; a < locus.alleles.count; ++a) {
            const char* name = locus.alleles.data[a]->name.str;
            TAllele const* in_project = allele_named(s.allele_db, i, name);
            table << std::setw(12) << name;
            all << "Locus_" << i + 1 << "\t" << name << "\t";
            for (int p = 0; p < K; ++p) {
                const double f = frequency_in(in_project, p);
                table << std::setw(12) << f;
                all << f << "\t";
            }
            table << "\n";
            all << "\n";
        }
        locus_tables.push_back(table.str());
    }
    // A project that a failed read or write already fails counts as not run:
    // it appends to neither (its other level may have met the failure).
    if (s.append_results && file_failures_noted())
        return;
    // Appending lets the tables gather both levels and earlier runs of the
    // project; a table over all loci left as it was leaves those of the loci.
    const bool all_written = write_all_frequencies(
        std::string(s.project_dir.str) + "AllAlleleFreqs.txt", all.str(), s.append_results);
    if (!all_written && s.append_results)
        return;
    for (std::size_t i = 0; i < locus_tables.size(); ++i)
        write_locus_table(folder + "AllFreqLocus_" + std::to_string(i + 1) + ".txt",
                          locus_tables[i], s.append_results);
}
