// The samples of a project: emptying, the reader of the "[[Samples]]"
// subsection and the writers.

#include "project/samples.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iomanip>
#include <memory>
#include <new>
#include <string>

#include "analyses/datatypes/popul_dna.h"
#include "analyses/datatypes/popul_microsat.h"
#include "analyses/datatypes/popul_rflp.h"
#include "analyses/datatypes/popul_standard.h"
#include "app/settings.h"
#include "core/end_reading.h"
#include "core/errors.h"
#include "core/file_helpers.h"
#include "core/input_file.h"
#include "core/keyword_line.h"
#include "model/memory_report.h"
#include "model/subsection_support.h"
#include "project/project_file_lines.h"

namespace {

// Source name passed to every E.error report of the reader and to end_reading_for_memory, so that
// all of its messages name the same place.
const char* const READER = "Samples::NewRead()";

void abort_line(int line_number, const char* what)
{
    *_ZOS_ << "\tProject file, Line #" << line_number << " : " << what
           << ". Aborting reading project." << std::endl;
}

}  // namespace

Samples::Samples()
    : ProfileSettings(), Populations(19, 20), NbHaploClasses(0), atGroupLevel(false),
      NbMutations(0)
{
}

Samples::~Samples()
{
    // Populations are owned by this object, so they are released here through clean().
    clean();
}

void Samples::clean()
{
    Populations.Flush();
    // The hit table is emptied only when the genealogy holds tips; a Samples that never simulated
    // leaves it untouched.
    if (SimTree.num_tips != 0)
        TNode::hits.count = 0;
}

int Samples::NewReadSamples(std::istream& in, ProfileSettings& profile, Haplo_DB& haplotypes,
                            int& line_number, my_string& line, bool& name_found,
                            bool& size_found, bool& data_found)
{
    // Any samples from an earlier read are dropped, so the list holds only this subsection's
    // samples.
    clean();
    // The project's profile is copied into this object first, because read_sample and the data
    // readers consult GenotypicData, Frequency and DataType through it.
    ProfileSettings::operator=(profile);
    my_string name;            // value of the last SampleName line
    bool name_pending = false;  // a name waits for its SampleData line
    int names_read = 0;
    // The SampleSize of the sample being read; each sample gives its own.
    double size = 0.0;
    bool size_read = false;

    // The loop ends at a Structure or Mantel head, or at the end of input; either way `line` keeps
    // the last line read for the caller.
    while (next_project_line(in, line, line_number)) {
        my_string head = section_head(line);
        if (is_key(head, "STRUCTURE") || is_key(head, "MANTEL"))
            break;
        // These sections must come earlier because sample data refers to them; finding one here
        // ends reading with ERROR 67.
        if (is_key(head, "HAPLOTYPEDEFINITION") || is_key(head, "DISTANCEMATRIX")) {
            *_ZOS_ << "\tProject file, Line #" << line_number << " : Section [[" << head
                   << "]] found after the [[Samples]] section; it must come before the samples."
                   << " Aborting reading project." << std::endl;
            E.error(ERROR, READER, 67);
            return 0;
        }
        my_string key = line_key(line);
        if (is_key(key, "SAMPLENAME")) {
            name_found = true;
            // A line without '=' is skipped without ending the read.
            if (!checkForPresenceOfEqualSign(line, "SampleName", line_number))
                continue;
            if (!getQuotedString(line, name, "SampleName", line_number)) {
                abort_line(line_number, "Unable to read the name of a sample");
                E.error(ERROR, READER, 62);
                return 0;
            }
            // Every SampleName counts, even one never followed by data; a second name before
            // SampleData replaces the pending one, and names_read - 1 becomes the sample's index.
            ++names_read;
            name_pending = true;
        } else if (is_key(key, "SAMPLESIZE")) {
            size_found = true;
            if (!checkForPresenceOfEqualSign(line, "SampleSize", line_number))
                continue;
            double value = 0.0;
            // Negative sizes are refused, but 0 is accepted.
            if (!getValue(line, value, "SampleSize", line_number) || value < 0) {
                abort_line(line_number, "Invalid sample size");
                E.error(ERROR, READER, 66);
                return 0;
            }
            // The size holds only until the next SampleData, which resets size_read, so a sample
            // that gives no size gets SIZE_NOT_GIVEN rather than its predecessor's.
            size = value;
            size_read = true;
        } else if (is_key(key, "SAMPLEDATA")) {
            if (!name_pending) {
                E.error(WARNING, READER, 207);
                *_ZOS_ << "Warning: Keyword \"SampleName\" not found while data is defined for "
                       << "population #" << names_read + 1 << std::endl;
                // The population number assumes the data would have been the next named sample:
                // after two named samples, unnamed data is reported as population #3.
                return 0;
            }
            // Relative frequencies are scaled by the sample size.
            if (Frequency == 1 && !size_read) {
                abort_line(line_number, "Relative frequencies given without a SampleSize");
                E.error(ERROR, READER, 66);
                return 0;
            }
            data_found = true;
            // read_sample has already reported any failure, so a null result just ends the read.
            Population* sample = read_sample(in, haplotypes, name, names_read,
                                             size_read ? size : SIZE_NOT_GIVEN, line_number,
                                             line);
            if (!sample)
                return 0;
            Populations.Add(sample);
            name_pending = false;
            size_read = false;
        }
    }
    if (in.bad())  // a line too long to read, reported where it stands
        return 0;
    // Only reached after a complete read; the declared count is then reconciled with the samples
    // actually stored.
    match_declared_count(profile);
    return 1;
}

// One sample from its SampleData line (in `line`) and its block: the
// data-type object, or null after the report of a block that cannot be read.
Population* Samples::read_sample(std::istream& in, Haplo_DB& haplotypes,
                                 my_string const& name, int names_read, double size,
                                 int& line_number, my_string& line)
{
    // The unique_ptr frees this plain Population on every path, including the return at 189, which
    // hands back a new data-type copy; the placeholder name and -1 are overwritten at once.
    std::unique_ptr<Population> sample(new Population(my_string("noName"), -1, *this));
    sample->sample_index = names_read - 1;
    // Fractional sizes are truncated: 12.7 becomes 12.
    sample->SampleSize = std::trunc(size);
    sample->name = name;

    // EXTERN is recognised in capitals only.
    bool external = line.contains("EXTERN");
    InputFile external_file;
    if (external) {
        E.error(INFO, READER, 191);
        my_string file_name;
        bool named = getQuotedString(line, file_name, "Extern sample data", line_number);
        if (named)
            external_file.open(build_ext_name(file_name).str);
        if (!external_file.is_open())
            *_ZOS_ << "\tWarning: External file \"" << file_name << "\" listed on line "
                   << line_number << " cannot be open. Check that it exists...\n" << std::endl;
        else
            *_ZOS_ << "\tReading sample data for population \"" << sample->name
                   << "\" in external file\"" << file_name << "\"" << std::endl;
    }

    std::clock_t start = std::clock();
    // Lines in an external file are counted from 0 within that file; otherwise counting continues
    // from the project line, and only then is the count copied back at 183.
    int counter = external ? 0 : line_number;
    *_ZOS_ << "\tReading " << sample->name << " ... " << std::endl;
    // The block is read from the external file when one is named, otherwise straight from the
    // project stream.
    std::istream& block = external ? static_cast<std::istream&>(external_file) : in;
    int read = 0;
    try {
        // Genotypic data is read as individuals; gametic data needs the haplotype database to
        // resolve its identifiers.
        read = GenotypicData
                   ? sample->New_read_genotypic_data(block, external, counter, line)
                   : sample->New_read_gametic_data(block, haplotypes, external, counter, line);
    } catch (std::bad_alloc const&) {
        // end_reading_for_memory never returns; for external data the line is passed as 0 because
        // counter counts lines of another file.
        end_reading_for_memory(*sample, READER, external ? 0 : counter);
    }
    // Runs on success and failure alike, before the result is checked.
    end_reading(external_file);
    if (!read) {
        E.error(ERROR, READER, 63);
        return nullptr;
    }
    if (!external)
        line_number = counter;
    *_ZOS_ << "\tdone ! (" << milliseconds_since(start) << " ms)\n" << std::endl;

    // Names are compared only with samples already added, since this one is added after it
    // returns.
    rename_duplicate(*sample, READER);
    try {
        // The catch also ends the project, so no value is needed after it.
        return make_data_type_sample(*sample);
    } catch (std::bad_alloc const&) {
        end_reading_for_memory(*sample, READER, 0);
    }
}

void Samples::end_reading_for_memory(Population& sample, const char* where, int line)
{
    // The sample's records are released before the report is built, so that building it has memory
    // to use.
    sample.clean();
    std::string step = "Reading sample \"" + std::string(sample.name.str) + "\"";
    if (line > 0)
        step += " (line " + std::to_string(line) + ")";
    end_project_for_memory(where, step);
}

// A name already borne by a sample gets the suffixes 0, 1, ... appended one
// after the other (A, A0, A01) until it is unique, at most 100 times; each
// renaming is a warning of `where`.
void Samples::rename_duplicate(Population& sample, const char* where)
{
    // Each suffix is appended to the name as it now stands, and the loop stops at the first name
    // no sample bears; after 100 tries the name is kept as it is.
    for (int k = 0; k < 100 && sample_named(sample.name.str); ++k) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%d", k);
        sample.name += suffix;
        E.error(WARNING, where, 65);
    }
}

Population* Samples::sample_named(const char* name) const
{
    // Linear scan with strcmp, so matching is exact and case-sensitive, and the earliest sample
    // wins.
    for (int i = 0; i < Populations.count; ++i)
        if (std::strcmp(Populations.data[i]->name.str, name) == 0)
            return Populations.data[i];
    return nullptr;
}

// NbSamples becomes the number of samples read, in the samples and in the
// project's profile, so that no caller counts samples that do not exist.
void Samples::match_declared_count(ProfileSettings& profile)
{
    // Runs for DNA data before the count check, so the separator is cleared even when the counts
    // agree.
    if (DataType == DNA)
        LocusSeparator = 0;
    int read = Populations.count;
    if (read == NbSamples)
        return;
    E.error(WARNING, READER, 95);
    *_ZOS_ << "Warning: " << read << " samples are actually listed in project file, while \n"
           << NbSamples << " are defined in the [[Profile]] section. Adjusting no. of samples...\n"
           << std::endl;
    // Both copies are updated, so later code reading either one sees the same count.
    NbSamples = read;
    profile.NbSamples = read;
}

my_string Samples::build_ext_name(my_string const& name) const
{
    return external_file_name(*this, name);
}

std::ostream& operator<<(std::ostream& os, Samples& samples)
{
    os << "\n\t[[Samples]]\n\n";
    // Each sample is written by Population's own operator<<, in reading order.
    for (int i = 0; i < samples.Populations.count; ++i)
        os << *samples.Populations[i];
    os << "\n\n";
    return os;
}

Population* make_data_type_sample(Population const& sample)
{
    // Uses the static data type set from the profile; FREQUENCY and every unlisted type fall to
    // PopulStandard.
    switch (ProfileSettings::DataType) {
    case DNA: return new PopulDNA(sample);
    case RFLP: return new PopulRFLP(sample);
    case MICROSAT: return new PopulMicrosat(sample);
    default: return new PopulStandard(sample);
    }
}

Population* make_simulated_sample(Population const& sample, int mutation_model)
{
    // Mapping: stepwise 0 gives microsatellite, two-state 1 gives RFLP, nucleotide 2 gives DNA,
    // and any other value gives standard.
    switch (mutation_model) {
    case 0: return new PopulMicrosat(sample);
    case 1: return new PopulRFLP(sample);
    case 2: return new PopulDNA(sample);
    default: return new PopulStandard(sample);
    }
}

void Print(Population& sample, void* stream)
{
    std::ostream& os = *static_cast<std::ostream*>(stream);
    bool genotypic = sample.profile.GenotypicData != 0;
    // For genotypic data the stored size is halved, and the cast at 282 truncates: 30 is written
    // as 15, and 31 also as 15.
    double size = genotypic ? sample.SampleSize * 0.5 : sample.SampleSize;
    os << "\t\tSampleName=\"" << sample.name << "\"\n";
    os << "\t\tSampleSize=" << static_cast<long long>(size) << "\n";
    os << "\t\tSampleData={" << "\n";
    MY_TIArrayAsVector<TPhenotype>& individuals = sample.individuals.phenotypes;
    // A genotypic sample with no individuals falls back to its haplotype records.
    if (genotypic && individuals.count > 0) {
        for (int i = 0; i < individuals.count; ++i)
            os << *individuals[i];
    } else {
        for (int i = 0; i < sample.haplotypes.count; ++i) {
            PHaploDef* record = sample.haplotypes[i];
            // Right-aligned columns of 16 and 10 characters; a record without a haplotype prints
            // "ERROR" in place of the id.
            os << std::setw(16) << (record->haplotype ? record->haplotype->id.str : "ERROR")
               << std::setw(10) << record->count << "\n";
        }
    }
    os << "\t\t}" << std::endl;
}

void PrintName(Population& sample, void* stream)
{
    *static_cast<std::ostream*>(stream) << sample.name;
}
