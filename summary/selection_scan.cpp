// The scan for loci under selection from F-statistics and heterozygosity
// (Beaumont & Nichols 1996; hierarchical island model: Excoffier et al.
// 2009): the observed locus-by-locus F-statistics, the passes of simulated
// loci, and the per-locus tests against them.
//
// The internal AMOVAs run with every output diverted to a stream that drops
// its writes; ScanGuard gives the project and the run back on every way out.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "analyses/popgen/pop_genetics.h"
#include "app/glbobj.h"
#include "core/end_reading.h"
#include "core/errors.h"
#include "core/input_file.h"
#include "core/output_file.h"
#include "core/xml.h"
#include "project/project.h"
#include "project/result_tree.h"
#include "summary/fst_null_density.h"
#include "summary/selection_scan.h"
#include "core/file_helpers.h"

using namespace selection_scan;

namespace {

// Scans with fewer loci than this are refused at the locus check, before anything is simulated;
// the refusal text there spells out 10 on its own, so changing this value leaves that text behind.
const int MIN_LOCI = 10;
// Message index passed to E.error by warnUnwritable when an output file cannot be created.
const int INVALID_STREAM_MESSAGE = 9;
// Message index passed to E.error by readSimulatedFile when a file of simulated values ends in an
// incomplete record.
const int INVALID_DATA_MESSAGE = 59;
const char* const WHERE = "Project::detectSelectedLociFromFSTHetComparison()";
const char* const INVALID_F =
    "\tObserved F-statistics lead to invalid migration rates. Coalescent simulations cannot be "
    "performed.\n";
const char* const INVALID_F_HINT =
    "Perform a simple AMOVA to check that all F-statistics are within the interval ]0..1[\n";

// Counts and bounds that leave nothing sound to simulate are refused before
// the scan changes anything.
bool refuseModelSettings(settings const& s)
{
    std::ostringstream text;
    // Both problems are gathered into one text, so a single refusal reports every bad setting at
    // once.
    if (s.NumberOfSimsForFDist2 < 1 || s.NumberOfDemesForFDist2 < 1)
        text << "\tThe selection scan needs at least one simulation and one deme"
             << " (NumberOfSimsForFDist2 = " << s.NumberOfSimsForFDist2
             << ", NumberOfDemesForFDist2 = " << s.NumberOfDemesForFDist2 << ")\n";
    const double low = s.TargetHetLowBound;
    const double high = s.TargetHetHighBound;
    // Written as a negated conjunction so that a NaN bound, for which every comparison is false,
    // is refused too; for example low 0.3 with high 0.2 fails high >= low, and low 1.0 fails low <
    // 1.0.
    if (!(low >= 0.0 && low < 1.0 && high >= low && high <= 1.0))
        text << "\tThe target heterozygosities must satisfy 0 <= low < 1 and low <= high <= 1"
             << " (TargetHetLowBound = " << low << ", TargetHetHighBound = " << high << ")\n";
    // An empty text means every check passed: nothing is written and the scan goes on.
    if (text.str().empty())
        return false;
    *_ZOS_ << text.str();
    // This runs before ScanGuard exists, so the run's own log and results still receive the text;
    // the results stream may be null, and then only the log gets it.
    if (s.results_stream)
        *s.results_stream << result_text(text.str().c_str());
    return true;
}

// The observed loci: heterozygosity between populations and FST (and FCT
// with groups), and the means that the simulations target.
struct Observed {
    // One entry per locus, uncomputed ones included, so entry i-1 belongs to locus i when testLoci
    // walks them; growth step 10.
    MY_TArrayAsVector<double> hetBP;
    MY_TArrayAsVector<double> fst;
    // Filled only when the structure has groups; it stays empty otherwise.
    MY_TArrayAsVector<double> fct;
    double meanFst = 0.0;
    double meanFct = 0.0;
    explicit Observed(int numLoci) : hetBP(numLoci, 10), fst(numLoci, 10), fct(numLoci, 10) {}
};

// Ht-weighted means of FST and FCT over the loci whose F-statistics were
// computed. False when a stop request ended the pass over the loci.
bool observeLoci(Project& p, bool withGroups, float& workCounter, Observed& obs)
{
    // meanFst is the sum of f times Ht divided by the sum of Ht; for example f 0.1 with Ht 0.5 and
    // f 0.3 with Ht 0.25 give (0.05 + 0.075) / 0.75 = 0.1667.
    double sumHt = 0.0, sumFHt = 0.0, sumCHt = 0.0;
    // Restarts from the global progress, so this pass and the later test pass keep adding to the
    // same count through the shared reference.
    workCounter = static_cast<float>(settings::global_work_done);
    for (int l = 0; l < p.allele_db.loci.count; ++l) {
        TLocus const& locus = *p.allele_db.loci.data[l];
        const double f = locus.locus_results[TLocus::LOCUS_FST];
        obs.fst.Add(f);
        const double Ht = heterozygosityBetween(locus.meanHetWithinSamples, f);
        // -2.0 marks an FST that was not computed: the locus is still stored, so the indices stay
        // aligned, but it adds nothing to the means.
        if (f != -2.0) {
            sumHt += Ht;
            sumFHt += f * Ht;
        }
        obs.hetBP.Add(Ht);
        workCounter += 1.0f;
        // Progress and the stop request are checked every tenth locus; a stop leaves obs partly
        // filled, and the caller then ends the scan.
        if ((l + 1) % 10 == 0) {
            settings::global_work_done = workCounter;
            settings::print_message();
            if (p.run_settings.stop_requested)
                return false;
        }
        if (withGroups) {
            const double c = locus.locus_results[TLocus::LOCUS_FCT];
            // FCT is weighted by the same Ht, and the denominator at the end is the Ht sum
            // gathered on the FST side.
            if (c != -2.0)
                sumCHt += Ht * c;
            obs.fct.Add(c);
        }
    }
    // When no locus had a computed FST, or every Ht was 0, both means stay 0.0, and invalidMeans
    // refuses them.
    if (sumHt != 0.0) {
        obs.meanFst = sumFHt / sumHt;
        if (withGroups)
            obs.meanFct = sumCHt / sumHt;
    }
    return true;
}

// Both means must lie strictly inside (0, 1), the interval named in INVALID_F_HINT; for example
// 0.0 or 1.0 ends the scan.
bool invalidMeans(Observed const& obs, bool withGroups)
{
    return obs.meanFst >= 1.0 || obs.meanFst <= 0.0
           || (withGroups && (obs.meanFct >= 1.0 || obs.meanFct <= 0.0));
}

// Writes to the log and the results saved by the guard, because the current ones are diverted to
// the sink.
void refuseInvalidF(ScanGuard& guard)
{
    *guard.savedLogStream << INVALID_F << INVALID_F_HINT;
    guard.results() << INVALID_F << INVALID_F_HINT;
}

// Truncates any existing file. On failure the warning goes through the guard so that it still
// reaches the log; later writes to the failed stream are dropped.
void openForWriting(ScanGuard& guard, OutputFile& out, my_string const& name)
{
    out.open(name.str, std::ios::out | std::ios::trunc);
    if (!out)
        guard.warnUnwritable(WHERE, name.str);
}

// The whole stage of simulated loci and tests, after the observed side.
class ScanPasses {
public:
    // Holds references only; the caller builds and runs the object in one expression, while obs,
    // the guard and the counter are alive.
    ScanPasses(Project& project, ScanGuard& guard, Observed const& obs, float& workCounter)
        : p(project), s(project.run_settings), g(guard), obs(obs), workCounter(workCounter)
    {
    }
    void run();

private:
    Project& p;
    settings& s;
    ScanGuard& g;
    Observed const& obs;
    float& workCounter;
    // Model and targets shared by every pass; setUp fills it once.
    PassSettings pass;
    SimParamFile params;
    // Set only when "simParamFile.txt" opens; passes then produce simulated project files instead
    // of testing the observed loci.
    bool projectSimulationMode = false;
    // Changed only by the parameter file, so outside project-simulation mode there is exactly one
    // pass.
    int numPasses = 1;
    // Opened only in project-simulation mode; each pass adds its project name to it when there are
    // two passes or more.
    OutputFile simProjectList;

    void setUp();
    // False when the scan must end (stop request or no usable simulation).
    bool runPass(int k);
    bool readSimulatedFile(SimulatedLoci& loci);
    std::string simulatedProjectName(int k) const;
    void writeSimulatedProject(int k, Samples& collected);
    bool testLoci(SimulatedLoci const& loci, OutputFile& obsOut);
};

void ScanPasses::setUp()
{
    // Settings for the AMOVAs on simulated data (haplotypic, not locus by locus, no permutations);
    // the guard puts the run's values back at the exit.
    s.TaskNumber = settings::AMOVA;
    s.HaplAMOVA = 1;
    s.LocByLocAMOVA = 0;
    s.NumPermutationsAMOVA = 0;
    const int testedGroups = g.testedStructure->NbGroups;
    IslandModel& m = pass.model;
    m.numSims = s.NumberOfSimsForFDist2;
    m.numDemes = s.NumberOfDemesForFDist2;
    // The simulated groups are never fewer than the tested ones.
    m.numGroups = std::max(s.NumberOfGroupsForFDist2, testedGroups);
    m.hetLow = s.TargetHetLowBound;
    m.hetHigh = s.TargetHetHighBound;
    pass.meanObsFst = obs.meanFst;
    pass.meanObsFct = obs.meanFct;
    // After reduceToOneGroup the tested structure has one group, so the finite model always gives
    // false here.
    pass.hierarchical = testedGroups >= 2;
    pass.mutation = mutationModelOf(ProfileSettings::DataType);

    my_string paramName = s.project_dir + "simParamFile.txt";
    InputFile paramIn(paramName.str);
    end_run_if_read_failed(paramIn);  // one there that cannot be opened
    // A parameter file overrides the targets; for example fct 0.1 with fsc 0.2 gives a target FST
    // of 1 - 0.9 × 0.8 = 0.28.
    if (paramIn) {
        readSimParamFile(paramIn, params);
        // Part of the file would simulate with other parameters than its
        // own; read up to its 13th line, it is looked at once more.
        end_reading(paramIn);
        projectSimulationMode = true;
        pass.meanObsFct = params.fct;
        pass.meanObsFst = params.fst();
        m.numGroups = params.groups;
        m.numDemes = params.demesPerGroup;
        numPasses = params.passes;
        // Zero or less keeps NumberOfSimsForFDist2 as the loci per pass.
        if (params.lociPerFile > 0)
            m.numSims = params.lociPerFile;
        pass.lociPerFile = params.lociPerFile;
        openForWriting(g, simProjectList, s.results_dir + "sims.drb");
    }
    // Fitted after any override, so the limits follow the FST target actually simulated.
    m.fit(pass.meanObsFst, ProfileSettings::DataType, testedGroups, s.NumberOfDemesForFDist2);
}

void ScanPasses::run()
{
    setUp();
    // Only a parameter file can ask for no passes; the notice is given only then.
    if (numPasses <= 0) {
        if (projectSimulationMode)
            g.tell("\tThe file \"simParamFile.txt\" asks for no simulated project file\n");
        return;
    }
    // The first pass that returns false ends the scan, and no later pass runs.
    for (int k = 1; k <= numPasses; ++k)
        if (!runPass(k))
            return;
}

bool ScanPasses::readSimulatedFile(SimulatedLoci& loci)
{
    InputFile in(s.SimFileNameForFDist2.str);
    bool shortLine = false;
    // A file that does not open counts as zero records.
    const int records = in ? readSimulatedValues(in, pass.hierarchical, loci.fst, loci.hetBP, shortLine)
                           : 0;
    // Part of the simulated values would test the loci against fewer loci.
    end_reading(in);
    // Records read before the incomplete line are kept and used; the warning only signals the
    // truncation.
    if (records > 0 && shortLine) {
        g.warnData(WHERE, INVALID_DATA_MESSAGE);
        std::string text = "\tThe simulated values of \"" + std::string(s.SimFileNameForFDist2.str)
                           + "\" are read up to a line without a complete record\n";
        *g.savedLogStream << text;
    }
    // Returning false makes runPass simulate the loci instead.
    if (records == 0) {
        std::string text = "\tNo complete record of simulated values could be read from \""
                           + std::string(s.SimFileNameForFDist2.str)
                           + "\": the loci are simulated instead\n";
        g.tell(text.c_str());
        return false;
    }
    // The range of the simulated heterozygosities, passed later to the quantile table.
    for (int i = 0; i < loci.hetBP.count; ++i)
        loci.limits.add(loci.hetBP[i]);
    return true;
}

std::string ScanPasses::simulatedProjectName(int k) const
{
    my_string name = settings::input_file;
    name.remove_extension();
    // For example input "pop.arp" with k 3 gives "pop_sim3.drp".
    return name.str + ("_sim" + std::to_string(k) + ".drp");
}

void ScanPasses::writeSimulatedProject(int k, Samples& collected)
{
    OutputFile out;
    openForWriting(g, out, my_string(simulatedProjectName(k).c_str()));
    // If the file did not open, nothing is written, and the warning has already been given.
    if (out)
        out << p.profile << "\n" << collected << "\n" << *g.savedStructure << "\n";
}

bool ScanPasses::runPass(int k)
{
    // Collected samples exist only in project-simulation mode and are freed when the pass returns;
    // pass.collected is set again at the start of every pass.
    std::unique_ptr<Samples> collected(projectSimulationMode ? new Samples : nullptr);
    pass.collected = collected.get();
    OutputFile simOut;
    // With several passes simOut is never opened, so the header and the simulated rows go nowhere.
    if (numPasses == 1) {
        openForWriting(g, simOut, s.results_dir + "fdist2_simOut.txt");
        simOut << (pass.hierarchical ? "FST\tTarget Het.\tExpHetBP\tMeanHetWP\tNumMutsOnTree\tTarget Mean FST = "
                                     : "FST\tTarget Het.\tMeanHetBP\tMeanHetWP\tNumMutsOnTree\tTarget Mean FST = ")
               << pass.meanObsFst << "\n";
    }
    // One more slot than the simulations asked for.
    SimulatedLoci loci(pass.model.numSims + 1);
    // The file is read only when it is both requested and named; a read that yields nothing falls
    // through to simulation.
    const bool fromFile = s.UseSimFileForFDist2 != 0 && s.SimFileNameForFDist2.length > 0
                          && readSimulatedFile(loci);
    // simulateLoci returns false only on a stop request, which ends the scan.
    if (!fromFile && !simulateLoci(p, g, pass, simOut, workCounter, loci))
        return false;
    // Closed before the simulated project is written.
    simOut.close();
    if (projectSimulationMode)
        writeSimulatedProject(k, *collected);
    if (numPasses >= 2) {
        std::snprintf(settings::message, sizeof settings::message,
                      "Detecting loci under selection: File %i/%i with %i simulated loci done ... ",
                      k, numPasses, pass.model.numSims);
        settings::print_message();
        simProjectList << "_sim" << k << ".drp\n";
    }
    if (loci.failures > 0) {
        // A simulated project then holds fewer loci than asked.
        std::string text = "\t" + std::to_string(loci.failures) + " of "
                           + std::to_string(pass.model.numSims) + " simulations failed";
        if (projectSimulationMode) {
            my_string file(simulatedProjectName(k).c_str());
            file.rm_path();
            text += std::string(" for the simulated project \"") + file.str + "\"";
        }
        g.tell((text + "\n").c_str());
        // When every simulation failed in test mode, the observed F-statistics are taken as
        // unusable; in project mode the pass still counts.
        if (!projectSimulationMode && loci.failures >= pass.model.numSims) {
            refuseInvalidF(g);
            return false;
        }
    }
    // Project-simulation passes test nothing.
    if (projectSimulationMode)
        return true;
    // Returns true because this is not a stop; in test mode there is only one pass in any case.
    if (loci.fst.count == 0) {
        g.tell("\tNo simulated locus is available: the observed loci cannot be tested\n");
        return true;
    }
    OutputFile obsOut;
    openForWriting(g, obsOut, s.results_dir + "fdist2_ObsOut.txt");
    // The simulated samples carry the names of the observed ones, group by
    // group; the names stand in the results escaped, as in the AMOVA section.
    std::ostringstream structure;
    // The saved structure is printed into a string first, so that result_text can escape it as a
    // whole.
    structure << *g.savedStructure;
    g.results() << "-------------------------\n" << "Tested Genetic Structure:\n"
                << "-------------------------\n\n" << "No. of groups : "
                << g.testedStructure->NbGroups << "\n\n"
                << result_text(my_string(structure.str().c_str()))
                << "\n-------------------------\n\n";
    return testLoci(loci, obsOut);
}

bool ScanPasses::testLoci(SimulatedLoci const& loci, OutputFile& obsOut)
{
    std::ostream& out = g.results();
    const IslandModel& m = pass.model;
    const bool hierarchical = pass.hierarchical;
    const int numLoci = obs.fst.count;
    SortedSimulatedLoci sorted(loci.hetBP, loci.fst);
    TXmlTag tag("detSel_FStat_Pval");
    if (xmlOutput)
        out << tag.open() << "\n";
    writePValueHead(out, hierarchical, m.numDemes, m.numGroups, m.numSims);
    writeObservedHead(obsOut);
    // Per-level counts are kept only when the batch summary file was requested.
    const bool counting = g.selectionBatch != nullptr;
    SelectionCounts counts;
    // i runs from 1 so that the rows and messages carry locus numbers; the observed arrays are
    // read at i-1.
    for (int i = 1; i <= numLoci; ++i) {
        workCounter += 1.0f;
        if (i % 10 == 0) {
            settings::global_work_done = workCounter;
            settings::print_message();
            if (s.stop_requested) {
                // The XML element and the file are closed; no more is written.
                if (xmlOutput)
                    out << tag.close() << "\n";
                return false;
            }
        }
        const double F = obs.fst[i - 1];
        const double H = obs.hetBP[i - 1];
        // Stays -1.0 when locusPValue does not call the estimator.
        double upperTail = -1.0;
        const double pValue = locusPValue(F, H, sorted, upperTail);
        if (counting)
            counts.add(F, H, pValue, pass.meanObsFst);
        // Uncomputed loci get no row, yet they still advance the progress and reach counts.add.
        if (F != -2.0)
            writeLocusRow(out, obsOut, i, H, F, pValue, upperTail, hierarchical);
        std::snprintf(settings::message, sizeof settings::message,
                      "Detecting loci under selection: Calculating pValue of %i/%i locus ... ", i,
                      numLoci);
        settings::print_message();
    }
    writePValueEnd(out, hierarchical);
    if (xmlOutput)
        out << tag.close() << "\n";
    // Uses the heterozygosity limits gathered while reading the simulated values.
    writeFSTQuantileTable(out, loci.hetBP, loci.fst, loci.limits.min, loci.limits.max);
    writeClosingLines(out);
    std::strcpy(settings::message, "Detecting loci under selection: done ... ");
    settings::print_message();
    obsOut.close();
    if (counting)
        writeBatchLine(*g.selectionBatch, settings::input_file.str, m.numSims, counts);
    return true;
}

}  // namespace

namespace selection_scan {

namespace {

// Hands every element of an owning array over to another, in order.
template <class T>
void moveElements(MY_TIArrayAsVector<T>& from, MY_TIArrayAsVector<T>& to)
{
    // Copies the element pointers in order; owns is cleared around Flush so that emptying the
    // source does not delete elements now held by `to`, and it is set again so the source owns
    // whatever it holds later.
    for (int i = 0; i < from.count; ++i)
        to.Add(from.data[i]);
    from.owns = 0;
    from.Flush();
    from.owns = 1;
}

}  // namespace

void reduceToOneGroup(Structure& structure)
{
    // A structure with no groups, or no group array, is left unchanged.
    if (structure.NbGroups < 1 || !structure.Groups)
        return;
    MY_TIArrayAsVector<Population>& first = structure.Groups[0];
    for (int g = 1; g < structure.NbGroups; ++g) {
        MY_TIArrayAsVector<Population>& group = structure.Groups[g];
        // Pointers are appended from last to first; setting count to 0 then drops them from the
        // emptied group without deleting them, so each population is owned through the first group
        // only.
        for (int m = group.count - 1; m >= 0; --m)
            first.Add(group.data[m]);
        group.count = 0;
        if (structure.GroupSizes)
            structure.GroupSizes[g] = 0;
    }
    structure.NbGroups = 1;
    if (structure.GroupSizes)
        structure.GroupSizes[0] = structure.NbMembers;
}

// Every saved value is taken before the constructor body diverts anything; selectionBatch is read
// before the batchStreams member is built, so it still sees the run's stream.
ScanGuard::ScanGuard(Project& project)
    : savedResultsStream(project.run_settings.results_stream), savedLogStream(_ZOS_),
      selectionBatch(_DETECT_SELECTION_ ? ofs_selection_res : nullptr),
      savedSamples(project.samples), savedStructure(project.structure), scanSamples(new Samples),
      p(project), savedReporterStream(E.results_stream), observedSetAside(false),
      savedVectorsBuilt(0), savedConverted(0),
      savedLocByLoc(project.run_settings.LocByLocAMOVA),
      savedHaplAmova(project.run_settings.HaplAMOVA), savedTask(project.run_settings.TaskNumber),
      savedPermutations(project.run_settings.NumPermutationsAMOVA),
      savedConventionalFst(project.run_settings.ComputeConventionalFST),
      savedDistanceMatrix(project.run_settings.ComputeDistanceMatrixAMOVA), savedGenotypic(0),
      genotypicCleared(false), collectedValues(SumStat.storedValues()),
      pairwiseOff(project.run_settings)
{
    settings& s = p.run_settings;
    s.selection_scan_running = true;
    // Opening a file with an empty name fails, and writes to the failed stream are dropped, which
    // silences the internal analyses.
    sink.open("", std::ios::in | std::ios::out);  // fails: every write is dropped
    s.results_stream = &sink;
    E.results_stream = &sink;
    _ZOS_ = &sink;
    htmlOutput = false;
}

ScanGuard::~ScanGuard()
{
    settings& s = p.run_settings;
    // The project points at its own samples and structure again before the scan's copies are
    // freed.
    p.samples = savedSamples;
    p.structure = savedStructure;
    s.current_samples = savedSamples;
    if (genotypicCleared)
        savedSamples->GenotypicData = savedGenotypic;
    // The simulated samples point at the simulated haplotypes: they go first.
    testedStructure.reset();
    scanSamples.reset();
    // The simulated alleles and haplotypes are discarded, and the observed ones set aside earlier
    // are moved back along with their flags.
    if (observedSetAside) {
        p.allele_db.destroy();
        moveElements(observedAlleles.loci, p.allele_db.loci);
        p.allele_db.blanks_inserted = observedAlleles.blanks_inserted;
        p.haplo_list.reset();
        moveElements(observedHaplotypes.list, p.haplo_list.list);
        p.haplo_list.content_changed();
        p.haplo_vectors_built = savedVectorsBuilt;
        p.phenotypes_converted = savedConverted;
    }
    // The streams are restored only after the teardown, so nothing written during it reaches the
    // run's outputs.
    s.results_stream = savedResultsStream;
    E.results_stream = savedReporterStream;
    _ZOS_ = savedLogStream;
    s.LocByLocAMOVA = savedLocByLoc;
    s.HaplAMOVA = savedHaplAmova;
    s.TaskNumber = savedTask;
    s.NumPermutationsAMOVA = savedPermutations;
    s.ComputeConventionalFST = savedConventionalFst;
    s.ComputeDistanceMatrixAMOVA = savedDistanceMatrix;
    htmlOutput = true;
    s.selection_scan_running = false;
    // The pooled allele tables built during the scan are destroyed, and the summary-statistics
    // collector goes back to the snapshot taken at entry.
    PopGenetics::globalAllelicDB.destroy();
    SumStat.restoreValues(collectedValues);
}

std::ostream& ScanGuard::results()
{
    // Without a results stream, the sink takes the writes and drops them.
    if (savedResultsStream)
        return *savedResultsStream;
    return sink;
}

void ScanGuard::tell(char const* text)
{
    *savedLogStream << text;
    results() << result_text(text);
}

void ScanGuard::warnData(char const* function, int index)
{
    // The run's reporter and log are put in place only for this one error call; the diverted
    // streams come back right after it.
    std::ostream* reporter = E.results_stream;
    std::ostream* log = _ZOS_;
    E.results_stream = savedReporterStream;
    _ZOS_ = savedLogStream;
    E.error(WARNING, function, index);
    E.results_stream = reporter;
    _ZOS_ = log;
}

void ScanGuard::warnUnwritable(char const* function, char const* file)
{
    warnData(function, INVALID_STREAM_MESSAGE);
    *savedLogStream << "\tUnable to create the file \"" << file << "\"\n";
}

// Must come before the simulations take over the database; the destructor undoes it only because
// observedSetAside is set here.
void ScanGuard::setObservedAside()
{
    moveElements(p.allele_db.loci, observedAlleles.loci);
    observedAlleles.blanks_inserted = p.allele_db.blanks_inserted;
    moveElements(p.haplo_list.list, observedHaplotypes.list);
    p.haplo_list.content_changed();
    savedVectorsBuilt = p.haplo_vectors_built;
    savedConverted = p.phenotypes_converted;
    observedSetAside = true;
}

void ScanGuard::clearGenotypicData()
{
    // Acts on the observed samples; the value is restored at the exit only after this call,
    // through genotypicCleared.
    savedGenotypic = savedSamples->GenotypicData;
    savedSamples->GenotypicData = 0;
    genotypicCleared = true;
}

}  // namespace selection_scan

void Project::detectSelectedLociFromFSTHetComparison(bool hierarchical_island_model)
{
    settings& s = run_settings;
    // Refused before the guard exists, so nothing has been changed and nothing needs restoring.
    if (refuseModelSettings(s))
        return;
    std::strcpy(settings::message, "Detecting loci under selection ...");
    settings::print_message();
    // From here on, every return (and any exception) restores the project through the guard's
    // destructor.
    ScanGuard guard(*this);
    allele_db.create_pop_freq_vector(samples->Populations.count);
    computeMeanHeterozygosityOverSamplesInStructure(*samples, *structure);

    const int numLoci = allele_db.loci.count;
    if (numLoci < MIN_LOCI) {
        std::string text = "\tThe input file contains information on only " + std::to_string(numLoci)
                           + " loci!\n"
                             "\tDetecting outlier loci is not possible when fewer than 10 loci are "
                             "available\n";
        guard.tell(text.c_str());
        return;
    }
    // Progress advances by one step per locus for the observed side.
    settings::global_work_done = static_cast<float>(settings::global_work_done)
                                 + static_cast<float>(numLoci);
    settings::print_message();
    if (s.stop_requested)
        return;

    // The locus-by-locus AMOVA alone, on distances, without permutations.
    const int locByLoc = s.LocByLocAMOVA, haplAmova = s.HaplAMOVA, task = s.TaskNumber;
    s.LocByLocAMOVA = 1;
    s.HaplAMOVA = 0;
    s.TaskNumber = settings::AMOVA;
    s.NumPermutationsAMOVA = 0;
    s.ComputeConventionalFST = 0;
    s.ComputeDistanceMatrixAMOVA = 1;
    // The finite island model tests demes without groups, so the structure is merged in place
    // before the AMOVA and before the copy is taken.
    if (!hierarchical_island_model)
        reduceToOneGroup(*structure);
    guard.testedStructure.reset(new Structure(*structure));
    // The AMOVA writes its output to the sink; the scan reads only the F-statistics it stores in
    // each locus.
    GenStructCalculations(&guard.sink);
    s.LocByLocAMOVA = locByLoc;
    s.HaplAMOVA = haplAmova;
    s.TaskNumber = task;

    // Decided after the possible merge, so the finite model never has groups here.
    const bool withGroups = structure->NbGroups >= 2;
    Observed obs(numLoci);
    float workCounter = 0.0f;
    if (!observeLoci(*this, withGroups, workCounter, obs))
        return;
    if (invalidMeans(obs, withGroups)) {
        refuseInvalidF(guard);
        return;
    }

    // Both steps run only after the observed means have passed their checks, and before the
    // project switches to the scan's samples.
    guard.clearGenotypicData();
    guard.setObservedAside();
    Samples& scanSamples = *guard.scanSamples;
    scanSamples.NbHaploClasses = samples->NbHaploClasses;
    static_cast<ProfileSettings&>(scanSamples) = *samples;
    static_cast<ProfileSettings&>(*guard.testedStructure) = *structure;
    // The finite island model draws its samples for the observed structure
    // with the working samples' profile.
    if (!withGroups)
        static_cast<ProfileSettings&>(*structure) = scanSamples;
    // From here the project works on the scan's structure and samples; the guard brings back the
    // saved pointers.
    structure = guard.testedStructure.get();
    samples = &scanSamples;
    s.current_samples = &scanSamples;

    // A temporary object, built and run in one expression, so every reference it keeps is still
    // valid while it runs.
    ScanPasses(*this, guard, obs, workCounter).run();
}
