// The summary-statistics collector: its keyword flags and the keyword file,
// the output file, what happens to the stored values from project to
// project, and the entry points through which the AMOVA and the pairwise
// comparisons store their results. The line itself is built in
// sumstat_line.cpp.

#include "summary/sumstat.h"

#include <cstring>
#include <iostream>
#include <limits>

#include "core/errors.h"
#include "core/file_helpers.h"
#include "core/input_file.h"
#include "core/keyword_line.h"
#include "core/output_file.h"

namespace {

// Pairs a keyword's text with a pointer to its flag member, so that one table drives both the scan
// in checkForStat and the clearing in resetComputationFlags.
struct Keyword {
    const char* word;
    bool TSumStat::*flag;
};

// In the order they are looked for. A keyword beginning with "ALLSD_" is
// taken out of the line once found, so that the shorter keyword it holds
// ("SD_K" in "ALLSD_K") does not fire on it.
const Keyword KEYWORDS[] = {
    {"POP_LEVEL", &TSumStat::POP_LEVEL},
    {"GROUP_LEVEL", &TSumStat::GROUP_LEVEL},
    {"ALL_K", &TSumStat::ALL_K},
    {"ALLSD_K", &TSumStat::ALLSD_K},
    {"MEAN_K", &TSumStat::MEAN_K},
    {"SD_K", &TSumStat::SD_K},
    {"TOT_K", &TSumStat::TOT_K},
    {"ALL_H", &TSumStat::ALL_H},
    {"ALLSD_H", &TSumStat::ALLSD_H},
    {"MEAN_H", &TSumStat::MEAN_H},
    {"SD_H", &TSumStat::SD_H},
    {"TOT_H", &TSumStat::TOT_H},
    {"ALL_S", &TSumStat::ALL_S},
    {"ALLSD_S", &TSumStat::ALLSD_S},
    {"PRIVATE_S", &TSumStat::PRIVATE_S},
    {"MEAN_S", &TSumStat::MEAN_S},
    {"SD_S", &TSumStat::SD_S},
    {"TOT_S", &TSumStat::TOT_S},
    {"ALL_TAJIMAD", &TSumStat::ALL_TAJIMAD},
    {"ALLSD_TAJIMAD", &TSumStat::ALLSD_TAJIMAD},
    {"MEAN_TAJIMAD", &TSumStat::MEAN_TAJIMAD},
    {"SD_TAJIMAD", &TSumStat::SD_TAJIMAD},
    {"TOT_TAJIMAD", &TSumStat::TOT_TAJIMAD},
    {"ALL_FUFS", &TSumStat::ALL_FUFS},
    {"ALLSD_FUFS", &TSumStat::ALLSD_FUFS},
    {"MEAN_FUFS", &TSumStat::MEAN_FUFS},
    {"SD_FUFS", &TSumStat::SD_FUFS},
    {"TOT_FUFS", &TSumStat::TOT_FUFS},
    {"ALL_PI", &TSumStat::ALL_PI},
    {"MEAN_PI", &TSumStat::MEAN_PI},
    {"SD_PI", &TSumStat::SD_PI},
    {"TOT_PI", &TSumStat::TOT_PI},
    {"ALL_GW", &TSumStat::ALL_GW},
    {"ALLSD_GW", &TSumStat::ALLSD_GW},
    {"MEAN_GW", &TSumStat::MEAN_GW},
    {"SD_GW", &TSumStat::SD_GW},
    {"TOT_GW", &TSumStat::TOT_GW},
    {"ALL_NGW", &TSumStat::ALL_NGW},
    {"ALLSD_NGW", &TSumStat::ALLSD_NGW},
    {"MEAN_NGW", &TSumStat::MEAN_NGW},
    {"SD_NGW", &TSumStat::SD_NGW},
    {"ALL_RANGE", &TSumStat::ALL_RANGE},
    {"ALLSD_RANGE", &TSumStat::ALLSD_RANGE},
    {"MEAN_RANGE", &TSumStat::MEAN_RANGE},
    {"SD_RANGE", &TSumStat::SD_RANGE},
    {"TOT_RANGE", &TSumStat::TOT_RANGE},
    {"MEAN_ALL_DPRIME", &TSumStat::MEAN_ALL_DPRIME},
    {"MEAN_ALL_R2", &TSumStat::MEAN_ALL_R2},
    {"ALL_ADJ_DPRIME", &TSumStat::ALL_ADJ_DPRIME},
    {"ALL_ADJ_R2", &TSumStat::ALL_ADJ_R2},
    {"MEAN_ADJ_DPRIME", &TSumStat::MEAN_ADJ_DPRIME},
    {"MEAN_ADJ_R2", &TSumStat::MEAN_ADJ_R2},
    {"FLANK_DPRIME", &TSumStat::FLANK_DPRIME},
    {"FLANK_R2", &TSumStat::FLANK_R2},
    {"GLOBAL_FSTAT", &TSumStat::GLOBAL_FSTAT},
    {"GLOBALSD_FSTAT", &TSumStat::GLOBALSD_FSTAT},
    {"PAIRWISE_FST", &TSumStat::PAIRWISE_FST},
    {"PAIRWISE_PI", &TSumStat::PAIRWISE_PI},
    {"PAIRWISE_DMUSQR", &TSumStat::PAIRWISE_DMUSQR},
};

// The flags that no keyword sets.
bool TSumStat::* const OTHER_FLAGS[] = {
    &TSumStat::FIS, &TSumStat::FST, &TSumStat::FCT, &TSumStat::FSC, &TSumStat::FIT,
    &TSumStat::atGroupLevel,
};

// startProject, storedValues and restoreValues all walk this array in the same order, so
// kept.lists[i] always belongs to LISTS[i]; a list added here is blanked, saved and restored with
// no other change.
TSumStat::List TSumStat::* const LISTS[] = {
    &TSumStat::K, &TSumStat::Ksd, &TSumStat::H, &TSumStat::Hsd, &TSumStat::S, &TSumStat::Ssd,
    &TSumStat::prS, &TSumStat::D, &TSumStat::Dsd, &TSumStat::FS, &TSumStat::FSsd,
    &TSumStat::Pi, &TSumStat::GW, &TSumStat::GWsd, &TSumStat::NGW, &TSumStat::NGWsd,
    &TSumStat::R, &TSumStat::Rsd, &TSumStat::pairFST, &TSumStat::pairPI, &TSumStat::pairDMUSQ,
    &TSumStat::meanAllDprime, &TSumStat::meanAllR2, &TSumStat::allAdjDprime,
    &TSumStat::allAdjR2, &TSumStat::meanAdjDprime, &TSumStat::meanAdjR2,
    &TSumStat::flankDprime, &TSumStat::flankR2,
};

// The same role as LISTS, for single values: startProject sets each to not-a-number, and
// kept.scalars[i] matches SCALARS[i].
double TSumStat::* const SCALARS[] = {
    &TSumStat::meanK, &TSumStat::sdK, &TSumStat::totK, &TSumStat::meanH, &TSumStat::sdH,
    &TSumStat::totH, &TSumStat::meanS, &TSumStat::sdS, &TSumStat::totS, &TSumStat::meanD,
    &TSumStat::sdD, &TSumStat::totD, &TSumStat::meanFS, &TSumStat::sdFS, &TSumStat::totFS,
    &TSumStat::meanPi, &TSumStat::sdPi, &TSumStat::totPi, &TSumStat::meanGW, &TSumStat::sdGW,
    &TSumStat::totGW, &TSumStat::meanNGW, &TSumStat::sdNGW, &TSumStat::meanR, &TSumStat::sdR,
    &TSumStat::totR, &TSumStat::globalFIS, &TSumStat::globalFST, &TSumStat::globalFCT,
    &TSumStat::globalFSC, &TSumStat::globalFIT,
};

// A file that cannot be opened: on standard error, and in the log when a
// project's log is open.
void report_unopened(const char* function, int message, const char* what, my_string const& name,
                     std::string const& why)
{
    // Standard error gets the message whether or not a log is open; the warning and the
    // tab-indented line go to the log only when E.log_open holds.
    std::cerr << "drovexec: cannot open the " << what << " \"" << name << "\": " << why
              << std::endl;
    if (E.log_open) {
        E.error(WARNING, function, message);
        *_ZOS_ << "\tUnable to open the " << what << " \"" << name << "\": " << why << std::endl;
    }
}

}  // namespace

// Clears flags only through KEYWORDS and OTHER_FLAGS, so a flag member missing from both tables
// would survive a reset.
void TSumStat::resetComputationFlags()
{
    headerText.clear();
    valuesText.clear();
    for (Keyword const& keyword : KEYWORDS)
        this->*keyword.flag = false;
    for (bool TSumStat::*flag : OTHER_FLAGS)
        this->*flag = false;
    forgetHeader();
    // The marks go back to 0 to match the emptied texts; a mark larger than its text would make
    // dropProjectLine's resize pad the text with null characters instead of cutting it.
    headerMark_ = valuesMark_ = 0;
}

bool TSumStat::readDefSSFile(my_string const& name, std::string* unread)
{
    defFileName = name;
    // Resetting before the open means a file that cannot be opened leaves every keyword flag false
    // and both texts empty.
    resetComputationFlags();
    // A read that fails is said here, or by the caller.
    // A FIFO, a device or another user's link is refused, never read.
    InputFile in(defFileName.str);
    if (!in.is_open()) {
        // The reason reaches `unread` only when the caller passed one and in.open_failed() holds;
        // in every other case message 103 is reported here.
        if (unread != nullptr && in.open_failed())
            *unread = in.refusal();
        else
            report_unopened("TSumStat::readDefSSFile()", 103, "summary-statistics keyword file",
                            defFileName, in.refusal());
        return false;
    }
    my_string line;
    // Each line read is scanned at once, so flags build up line by line until the stream stops
    // being good.
    while (in.good()) {
        line.read_line(in);
        checkForStat(line);
    }
    // A line too long to read (reported with the file and line), or a read
    // that failed, leaves the keywords after it unread: none is taken.
    // Looked at once more: it may have changed while read.
    if (in.end()) {
        if (unread != nullptr)
            *unread = in.refusal();
        else
            std::cerr << "drovexec: the summary-statistics keyword file \"" << defFileName
                      << "\" " << in.refusal() << ": no summary statistics are written"
                      << std::endl;
    }
    if (in.bad()) {
        // Clears the flags already set by earlier lines too, so a badly read file selects no
        // statistic at all.
        resetComputationFlags();
        return false;
    }
    return true;
}

void TSumStat::checkForStat(my_string const& line)
{
    // Works on a copy, so the caller's line is left unchanged; the text after '#' is dropped and
    // the rest is upper-cased, which makes the match case-insensitive.
    my_string text(line);
    clearLineAfterPoundSign(text);
    text.to_upper();
    for (Keyword const& keyword : KEYWORDS) {
        // Matching is by substring, so one line can set several flags. For example, "allsd_k
        // mean_k # sd_h" sets ALLSD_K and MEAN_K only: ALLSD_K comes before SD_K in the table and
        // is removed first, and sd_h lies after the '#'.
        if (!text.contains(keyword.word))
            continue;
        this->*keyword.flag = true;
        if (std::strncmp(keyword.word, "ALLSD_", 6) == 0)
            text.removes(my_string(keyword.word));
    }
}

bool TSumStat::runsGroupLevel(bool compute_within_groups) const
{
    // Enabled: GROUP_LEVEL decides. Disabled: the caller's setting decides. For example, enabled
    // with only POP_LEVEL gives false here even when compute_within_groups is true.
    return enabled ? GROUP_LEVEL : compute_within_groups;
}

bool TSumStat::runsPopulationLevel() const
{
    // False only for an enabled collector without POP_LEVEL.
    return !enabled || POP_LEVEL;
}

std::string TSumStat::noLevelText() const
{
    // Returns "" exactly when at least one of runsGroupLevel and runsPopulationLevel can be true.
    // An enabled collector with neither level keyword makes both false.
    if (!enabled || POP_LEVEL || GROUP_LEVEL)
        return "";
    return std::string("the summary-statistics keyword file \"") + defFileName.str
           + "\" names neither POP_LEVEL nor GROUP_LEVEL: no analysis level runs, and \""
           + outputFileName.str + "\" gets no line; add POP_LEVEL to the file to run the"
                                  " analyses of the samples";
}

void TSumStat::startProject()
{
    // Not-a-number marks a value that no analysis of this project stored; it is written as "NA".
    const double not_a_number = std::numeric_limits<double>::quiet_NaN();
    for (List TSumStat::*list : LISTS) {
        List& values = this->*list;
        // Only the first count entries are overwritten, so every list keeps its length from the
        // previous project.
        for (int i = 0; i < values.count; ++i)
            values[i] = not_a_number;
    }
    for (double TSumStat::*scalar : SCALARS)
        this->*scalar = not_a_number;
    // Each project starts at the population level, with column names that have no "gr_" prefix.
    atGroupLevel = false;
    // Records how long each text is at the project's start, so that dropProjectLine can cut back
    // to this point.
    headerMark_ = headerText.size();
    valuesMark_ = valuesText.size();
}

void TSumStat::dropProjectLine()
{
    // The values text is always cut back. The header text is cut back only while no project has
    // completed the header; a header already completed belongs to an earlier line and stays.
    valuesText.resize(valuesMark_);
    if (!headerDone_) {
        headerText.resize(headerMark_);
        forgetHeader();
    }
}

TSumStat::StoredValues TSumStat::storedValues() const
{
    StoredValues kept;
    for (List TSumStat::*list : LISTS) {
        List const& values = this->*list;
        // Copies count values per list; any capacity beyond the count is not kept.
        kept.lists.emplace_back(values.data, values.data + values.count);
    }
    for (double TSumStat::*scalar : SCALARS)
        kept.scalars.push_back(this->*scalar);
    for (bool TSumStat::*flag : OTHER_FLAGS)
        kept.flags.push_back(this->*flag);
    return kept;
}

void TSumStat::restoreValues(StoredValues const& kept)
{
    std::size_t i = 0;
    for (List TSumStat::*list : LISTS) {
        List& values = this->*list;
        // Setting the count to zero and re-adding gives each list exactly its kept length,
        // whatever the analyses in between left there. `kept` must come from storedValues, so that
        // its three vectors match the tables in length and order.
        values.count = 0;
        for (double x : kept.lists[i++])
            values.Add(x);
    }
    i = 0;
    for (double TSumStat::*scalar : SCALARS)
        this->*scalar = kept.scalars[i++];
    i = 0;
    for (bool TSumStat::*flag : OTHER_FLAGS)
        this->*flag = kept.flags[i++];
}

void TSumStat::forgetHeader()
{
    // Clearing the per-level column counts together with headerDone_ lets the next outputHeader
    // rebuild both from scratch.
    headerDone_ = false;
    headerColumns_[0].clear();
    headerColumns_[1].clear();
}

bool TSumStat::writeToFile(int what)
{
    // Binary mode writes "\n" unchanged. Without appendToFile the file is truncated even when
    // `what` selects nothing to write.
    std::ios::openmode mode = std::ios::binary | (appendToFile ? std::ios::app : std::ios::trunc);
    // A file that cannot be opened is noted with the system's reason, as a
    // failed write, and reported by the caller.
    OutputFile out(outputFileName.str, std::ios::out | mode);
    if (!out.is_open())
        return false;
    // For example, what = 1 writes the header and then the values; what = 3 opens the file,
    // truncating it unless appendToFile is set, and writes nothing.
    if (what == 1 || what == 2)
        out << headerText;
    if (what == 0 || what == 1)
        out << valuesText;
    // The result of close is returned, so a write that fails only when flushed still yields false.
    return out.close();
}

int TSumStat::designIndices(int result_code)
{
    // The bits combine, for example: code 2 gives INDEX_FIS | INDEX_FST | INDEX_FIT = 1 + 2 + 16 =
    // 19.
    switch (result_code) {
    case 1:
    case 7:
        return INDEX_FST;
    case 2:
        return INDEX_FIS | INDEX_FST | INDEX_FIT;
    case 3:
    case 5:
        return INDEX_FST | INDEX_FSC | INDEX_FCT;
    case 4:
        return INDEX_FIS | INDEX_FSC | INDEX_FCT | INDEX_FIT;
    case 6:
        return INDEX_FIS;
    default:
        return 0;
    }
}

void TSumStat::storeGlobalFStat(int which, FixationIndices const& values)
{
    // Without the keyword, neither the index flags nor the stored values change.
    if (!GLOBAL_FSTAT)
        return;
    const struct {
        int index;
        bool TSumStat::*flag;
        double TSumStat::*stored;
        double value;
    } indices[] = {
        {INDEX_FIS, &TSumStat::FIS, &TSumStat::globalFIS, values.FIS},
        {INDEX_FST, &TSumStat::FST, &TSumStat::globalFST, values.FST},
        {INDEX_FCT, &TSumStat::FCT, &TSumStat::globalFCT, values.FCT},
        {INDEX_FSC, &TSumStat::FSC, &TSumStat::globalFSC, values.FSC},
        {INDEX_FIT, &TSumStat::FIT, &TSumStat::globalFIT, values.FIT},
    };
    for (auto const& index : indices) {
        // Bits not in `which` leave their flag and value as they were. For example, which = 10
        // (INDEX_FST | INDEX_FSC) stores values.FST and values.FSC only. Flags are only set here;
        // resetComputationFlags or restoreValues clears them.
        if (which & index.index) {
            this->*index.flag = true;
            this->*index.stored = index.value;
        }
    }
}
