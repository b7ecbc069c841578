// Process-wide objects: the batch summary flags and streams, the flags file
// reader, the distance-method names and the default strings.

#include "app/glbobj.h"

#include <cerrno>
#include <cstring>
#include <iterator>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "core/errors.h"
#include "core/file_helpers.h"
#include "core/input_file.h"
#include "core/output_file.h"
#include "summary/sumstat.h"

int _GENE_DIVERSITY_ = 0;
int _NUCLEOTIDE_COMPOSITION_ = 0;
int _MOLECULAR_DIVERSITY_ = 0;
int _MISMATCH_ = 0;
int _THETA_ = 0;
int _LINKAGE_DISEQUILIBRIUM_ = 0;
int _HARDY_WEINBERG_ = 0;
int _TAJIMA_ = 0;
int _FU_FS_ = 0;
int _EWENS_WATTERSON_ = 0;
int _CHAKRABORTY_ = 0;
int _PAIRWISE_DIST_ = 0;
int _AMOVA_RES_ = 0;
int _ALLELE_FREQS_ = 0;
int _DETECT_SELECTION_ = 0;

char* batch_dir = nullptr;

std::ostream* ofs_gen_div = nullptr;
std::ostream* ofs_nuc_comp = nullptr;
std::ostream* ofs_theta = nullptr;
std::ostream* ofs_mol_div = nullptr;
std::ostream* ofs_mismatch = nullptr;
std::ostream* ofs_mismatch_sp3 = nullptr;
std::ostream* ofs_mismatch_sp4 = nullptr;
std::ostream* ofs_only_mismatch = nullptr;
std::ostream* ofs_link_dis = nullptr;
std::ostream* ofs_link_dis_pro = nullptr;
std::ostream* ofs_link_dis_pro_inbreeding = nullptr;
std::ostream* ofs_distrib_LD = nullptr;
std::ostream* ofs_HW = nullptr;
std::ostream* ofs_tajima = nullptr;
std::ostream* ofs_fu_fs = nullptr;
std::ostream* ofs_ewens_watt = nullptr;
std::ostream* ofs_chakra = nullptr;
std::ostream* ofs_pairw_dist = nullptr;
std::ostream* ofs_FST_dist = nullptr;
std::ostream* ofs_varComp_dist = nullptr;
std::ostream* ofs_pairw_diffs = nullptr;
std::ostream* ofs_tau_uneq = nullptr;
std::ostream* ofs_concest = nullptr;
std::ostream* ofs_slatkins = nullptr;
std::ostream* ofs_NM_vals = nullptr;
std::ostream* ofs_amova_res = nullptr;
std::ostream* ofs_allele_freqs = nullptr;
std::ostream* ofs_selection_res = nullptr;

char DistanceNames[10][40] = {};

my_string UsedHaplListDefault("NONE");
my_string RecessiveAlleleDefault("null");
TSumStat SumStat;

bool silentDrovalen = false;
bool xmlOutput = false;

namespace {

const int MAX_BATCH_DIR = 801;
const std::string::size_type MAX_FLAGS_DIR = 350;
const int MAX_FLAG_LINES = 200;  // read after the first line, which is skipped

struct BatchFlag {
    const char* keyword;
    int* flag;
};

// In the order in which the batch files are opened.
const BatchFlag FLAGS[] = {
    {"_GENE_DIVERSITY_", &_GENE_DIVERSITY_},
    {"_NUCLEOTIDE_COMPOSITION_", &_NUCLEOTIDE_COMPOSITION_},
    {"_MOLECULAR_DIVERSITY_", &_MOLECULAR_DIVERSITY_},
    {"_MISMATCH_", &_MISMATCH_},
    {"_THETA_", &_THETA_},
    {"_LINKAGE_DISEQUILIBRIUM_", &_LINKAGE_DISEQUILIBRIUM_},
    {"_HARDY_WEINBERG_", &_HARDY_WEINBERG_},
    {"_TAJIMA_", &_TAJIMA_},
    {"_FU_FS_", &_FU_FS_},
    {"_EWENS_WATTERSON_", &_EWENS_WATTERSON_},
    {"_CHAKRABORTY_", &_CHAKRABORTY_},
    {"_PAIRWISE_DIST_", &_PAIRWISE_DIST_},
    {"_AMOVA_RES_", &_AMOVA_RES_},
    {"_DETECT_SELECTION_", &_DETECT_SELECTION_},
    {"_ALLELE_FREQS_", &_ALLELE_FREQS_},
};

const char* const TAB_FILE_NAME = "\tfile_name";

// One batch summary file and the header block it gets at every start:
// the banner (when asked), the text, and a final newline with a flush (when asked).
struct BatchFile {
    std::ostream** stream;
    const char* name;
    int* flag;
    bool truncate;  // emptied at every start instead of appended to
    bool banner;
    const char* header;
    bool end_line;
};

const BatchFile FILES[] = {
    {&ofs_gen_div, "gen_div.sum", &_GENE_DIVERSITY_, false, true,
     "Gene diversity indices:\n"
     "file_name\tpop_name\tnb_gene_copies\tnb_haplotypes\t[orig_nb_haplotypes]\tnum_loci\t"
     "_nb_usable_loci\t_nb_pol_sites\tgene_diversity", true},
    {&ofs_nuc_comp, "nucl_comp.sum", &_NUCLEOTIDE_COMPOSITION_, false, true,
     "Nucleotide composition\nfile_name\tpop_name\tC\tT\tA\tG\tsum(CTAG)", true},
    {&ofs_theta, "theta.sum", &_THETA_, false, true, TAB_FILE_NAME, true},
    {&ofs_mol_div, "mold_div.sum", &_MOLECULAR_DIVERSITY_, false, true,
     "Molecular diversity indices\n"
     "file_name\tpop_name\tindel_w\tts_w\ttv_w\tmiss_lev\t#ts_s\t#tv_s\t#subs_s\t#del_s\t"
     "#pol_s\t#nucl_s\t#usa_loci\tdist_met\tgamma_a\tmol_div\tnucl_div", true},
    {&ofs_mismatch, "mismatch.sum", &_MISMATCH_, false, true,
     "Mismatch distribution\n"
     "file_name\tpop_name\tDistance\tgamma_a\tmean\tvariance\ttheta0\ttau\ttheta1\t"
     "Mismatch distribution starting from the zero difference class", true},
    {&ofs_mismatch_sp3, "mismatch_sp3.sum", &_MISMATCH_, false, true,
     "Mismatch distribution\n"
     "file_name\tpop_name\tDistance\tgamma_a\tmean\tvariance\ttheta0\ttau\ttheta\tM\t"
     "Mismatch distribution starting from the zero difference class", true},
    {&ofs_mismatch_sp4, "mismatch_sp4.sum", &_MISMATCH_, false, true,
     "Mismatch distribution\n"
     "file_name\tpop_name\tDistance\tgamma_a\tmean\tvariance\ttheta0\ttau\ttheta\tM\t"
     "Mismatch distribution starting from the zero difference class", true},
    {&ofs_only_mismatch, "only_mismatch_sp.txt", &_MISMATCH_, true, false,
     "Mismatch distributions\n", false},
    {&ofs_link_dis, "link_dis.sum", &_LINKAGE_DISEQUILIBRIUM_, false, true,
     "Linkage disequilibrium indices\nalpha_lev\ty\t#usable_loci", true},
    {&ofs_link_dis_pro, "l_d_pro.sum", &_LINKAGE_DISEQUILIBRIUM_, false, true,
     "Linkage disequilibrium probabilities\n"
     "file_name\tpop_name\tloc_1\tloc_2\t#resampl\tl_d_proba\ts.d.", true},
    {&ofs_link_dis_pro_inbreeding, "l_d_proIBD.sum", &_LINKAGE_DISEQUILIBRIUM_, false, true,
     "Linkage disequilibrium likelihood ration test with inbreeding\n"
     "file_name\tpop_name\tComp_inbreeding \tlnLHoodLDf \tf_coeff_LD \tlnLHoodLEf \tf_coeff_LE\t"
     "Chi2f \tdf \tP_Chi2f\t"
     "Comp_inbreeding \tlnLHoodLDf \tf_coeff_LD \tlnLHoodLE \tf_coeff_LE\tChi2 \tdf \tP_Chi2\t"
     "\tP_Chi2_resamp\tnum_boot", true},
    {&ofs_distrib_LD, "l_d_val.sum", &_LINKAGE_DISEQUILIBRIUM_, false, true,
     "Linkage disequilibrium values\n"
     "file_name\tpop_name\tloc_1\tloc_2\tD\tDprime\tD_hedrick\tR\tR2\tR2_hedrick", true},
    {&ofs_HW, "hw.sum", &_HARDY_WEINBERG_, false, true,
     "Hardy-Weinberg equilibrium indices\tfile_name\tpop_name", true},
    {&ofs_tajima, "tajima.sum", &_TAJIMA_, false, true,
     "Tajima's D indices:\n"
     "file_name\tpop_name\tnum gene copies\tnum polym sites\ttheta_S\ttheta_pi\tTajima's D\t"
     "P-value beta approx.\tP-value simul.\tProb(Simulated D <= 0)\tNum. simulations", true},
    {&ofs_fu_fs, "fu_fs.sum", &_FU_FS_, false, true,
     "file_name\tpop_name\tNo. of Genes copies\tNo. of Haplotypes\tTheta\tFs\t"
     "Prob(sim_Fs <=obs_Fs)\tP( Fs <= 0\tNo. Simulations", true},
    {&ofs_ewens_watt, "ewens.sum", &_EWENS_WATTERSON_, false, true,
     "Ewens-Watterson neutrality test indices\n"
     "file_name\tpop_name\tnb_genes\t[nb_orig_hapl]\tnb_#all\tobs_F\texp_F\tp_Ewens_Watt\tp_exact_Slatkin", true},
    {&ofs_chakra, "chakra.sum", &_CHAKRABORTY_, false, true,
     "Chakraborty's neutrality test indices\n"
     "file_name\tpop_name\tnb_genes\tnb_haplotypes\thomozygosity\texp_k(hom)\tp_k_all\tp_>=k_all", true},
    {&ofs_pairw_dist, "pairdist.sum", &_PAIRWISE_DIST_, false, true, TAB_FILE_NAME, true},
    {&ofs_FST_dist, "FSTdist.sum", &_PAIRWISE_DIST_, false, true, TAB_FILE_NAME, true},
    {&ofs_varComp_dist, "VCompdist.sum", &_PAIRWISE_DIST_, false, true, "", true},
    {&ofs_pairw_diffs, "pairdiff.sum", &_PAIRWISE_DIST_, false, true, TAB_FILE_NAME, true},
    {&ofs_tau_uneq, "tau_uneq.sum", &_PAIRWISE_DIST_, false, true, TAB_FILE_NAME, true},
    {&ofs_concest, "coanst_c.sum", &_PAIRWISE_DIST_, false, true, TAB_FILE_NAME, true},
    {&ofs_slatkins, "slatkin.sum", &_PAIRWISE_DIST_, false, true, TAB_FILE_NAME, true},
    {&ofs_NM_vals, "NM_value.sum", &_PAIRWISE_DIST_, false, true, TAB_FILE_NAME, true},
    {&ofs_amova_res, "amovares.sum", &_AMOVA_RES_, false, false,
     "\nAMOVA computations ...\nfile_name\n", false},
    {&ofs_allele_freqs, "allele_freqs.sum", &_ALLELE_FREQS_, false, true,
     "Allele frequencies\nfile_name\n"
     "Population 1 id\tFreq. all. 1\tFreq. all. 2\t...\tPopulation 2 id\tFreq. all. 1\tFreq. all. 2\t...", true},
    {&ofs_selection_res, "selectionDetection.sum", &_DETECT_SELECTION_, false, false,
     "\nDetection of loci under selection:"
     "\nfileName\tnumSims\tNumTestedLoci\tnumLowFSTLociBelow_1e-3\tnumLowFSTLociBelow_5e-3"
     "\tnumLowFSTLociBelow_1e-2\tnumLowFSTLociBelow_2.5e-2\tnumLociBelow_5e-2"
     "\tnumHighFCTLociBelow_1e-3\tnumHighFCTLociBelow_5e-3\tnumHighFCTLociBelow_1e-2"
     "\tnumHighFCTLociBelow_2.5e-2\tnumHighFCTLociBelow_5e-2"
     "\tnumLowFCTLociBelow_1e-3\tnumLowFCTLociBelow_5e-3\tnumLowFCTLociBelow_1e-2"
     "\tnumLowFCTLociBelow_2.5e-2\tnumLociBelow_5e-2"
     "\tnumHighFCTLociBelow_1e-3\tnumHighFCTLociBelow_5e-3\tnumHighFCTLociBelow_1e-2"
     "\tnumHighFCTLociBelow_2.5e-2\tnumHighFCTLociBelow_5e-2\n", false},
};

const char* const DISTANCE_NAMES[] = {
    "Pairwise difference", "Jukes and Cantor", "Kimura 2P", "Proportion of difference",
    "Tajima and Nei", "Tamura", "Tamura and Nei", "No. of different alleles (FST)",
    "Sum of squared size difference (RST)",
};

// The run goes on with what could be set up, so the exception that follows
// the reporter's MEMORY line is not passed on.
void report_memory(const char* function)
{
    try {
        E.error(MEMORY, function, 0);
    } catch (...) {
    }
}

// A batch file and the rows of the running project, held in memory until
// the project ends (flush_batch_rows): a run killed in a project leaves the
// rows of the projects that ended, and no row cut short. The header block of
// the start waits for the first project that ends with its rows, and a file
// emptied at every start waits for it to be opened, so that a run that ran
// nothing leaves the file as it was.
struct BatchSink {
    std::string path;
    std::ios::openmode mode = std::ios::out;
    bool tried = false;  // the open was tried
    OutputFile file;
    std::string header;  // the header block, until written
    std::ostringstream rows;
    std::string open_refusal;  // why the file cannot be opened
};

// One sink per entry of FILES, while its stream is set.
std::unique_ptr<BatchSink> sinks[std::size(FILES)];

// A file that cannot be opened is noted as a failed write (its header is
// lost), and again for each project whose rows it loses.
void open_sink(BatchSink& sink)
{
    sink.tried = true;
    sink.file.open(sink.path, sink.mode);
    if (!sink.file.is_open())
        sink.open_refusal = sink.file.refusal();
}

void open_batch_file(std::size_t index, std::string const& banner)
{
    BatchFile const& file = FILES[index];
    sinks[index] = std::make_unique<BatchSink>();
    BatchSink& sink = *sinks[index];
    *file.stream = &sink.rows;
    sink.path = std::string(batch_dir ? batch_dir : "") + file.name;
    sink.mode = std::ios::out | (file.truncate ? std::ios::trunc : std::ios::app);
    sink.header = (file.banner ? banner : "") + file.header + (file.end_line ? "\n" : "");
    if (!file.truncate)
        open_sink(sink);
}

}  // namespace

std::string read_global_flags(const char* directory)
{
    try {
        for (BatchFlag const& f : FLAGS)
            *f.flag = 0;
        delete[] batch_dir;
        batch_dir = new char[MAX_BATCH_DIR]();

        std::string dir = directory ? directory : "";
        if (dir.size() > MAX_FLAGS_DIR)
            return "";
        std::string path = dir + "glbstreams.txt";
        // Without the file no batch file is wanted; one that is there but
        // cannot be read would switch them off unnoticed.
        // A read that fails is said here.
        InputFile in(path.c_str());
        if (in.missing())
            return "";
        if (!in.is_open())
            return "the batch flags file '" + path + "' " + in.refusal()
                   + ": no batch summary file is written";
        my_string line;
        line.read_line(in);  // the first line is a title
        for (int n = 0; n < MAX_FLAG_LINES && !in.fail(); ++n) {
            line.read_line(in);
            line.to_upper();
            for (BatchFlag const& f : FLAGS) {
                if (line.contains(f.keyword))
                    *f.flag = 1;
            }
            // A last line without a newline has been examined above.
            if (!in.good())
                break;
        }
        // Part of the file would leave batch files unwritten unsaid.
        // Looked at once more: it may have changed while read.
        if (in.end()) {
            for (BatchFlag const& f : FLAGS)
                *f.flag = 0;
            return "the batch flags file '" + path + "' " + in.refusal()
                   + ": no batch summary file is written";
        }
    } catch (...) {
        report_memory("read_global_flags()");
    }
    return "";
}

void initialize_drovalen_global_objects()
{
    try {
        if (E.log_stream != nullptr)
            _ZOS_ = E.log_stream;
        std::string banner = "\n\n" + std::string(67, '-') + "\nDrovalen batch run summary file\n";
        for (int i = 0; i < 9; ++i)
            std::strcpy(DistanceNames[i], DISTANCE_NAMES[i]);
        for (BatchFlag const& f : FLAGS) {
            for (std::size_t i = 0; i < std::size(FILES); ++i) {
                if (FILES[i].flag != f.flag)
                    continue;
                if (*f.flag)
                    open_batch_file(i, banner);
                else
                    *FILES[i].stream = nullptr;
            }
        }
    } catch (...) {
        report_memory("initialize_drovalen_global_objects()");
    }
}

void flush_batch_rows()
{
    for (auto& sink : sinks) {
        if (!sink)
            continue;
        std::string rows = sink->rows.str();
        sink->rows.str("");
        // The header block goes with the rows of the first project, whether
        // it has rows for this file or not.
        const std::string text = sink->header + rows;
        sink->header.clear();
        if (text.empty())
            continue;
        if (!sink->tried) {
            open_sink(*sink);
            if (!sink->file.is_open())
                continue;  // noted by the open
        }
        if (!sink->file.is_open()) {
            if (!rows.empty())
                note_write_failure(sink->file.name(), sink->open_refusal);
            continue;
        }
        // One write for the rows of a project, so that none is cut short;
        // a file that failed for an earlier project is tried again.
        sink->file.clear();
        sink->file.write(text.data(), static_cast<std::streamsize>(text.size()));
        sink->file.flush();
    }
}

void drop_batch_rows()
{
    for (auto& sink : sinks) {
        if (sink)
            sink->rows.str("");
    }
}

void drop_batch_headers()
{
    for (auto& sink : sinks) {
        if (sink)
            sink->header.clear();
    }
}

void close_all_global_streams()
{
    flush_batch_rows();
    delete[] batch_dir;
    batch_dir = nullptr;
    for (std::size_t i = 0; i < std::size(FILES); ++i) {
        *FILES[i].stream = nullptr;
        sinks[i].reset();
    }
}

BatchStreamsSuspended::BatchStreamsSuspended()
{
    flags_.reserve(std::size(FLAGS));
    streams_.reserve(std::size(FILES));
    for (BatchFlag const& f : FLAGS) {
        flags_.push_back(*f.flag);
        *f.flag = 0;
    }
    for (BatchFile const& file : FILES) {
        streams_.push_back(*file.stream);
        *file.stream = nullptr;
    }
}

BatchStreamsSuspended::~BatchStreamsSuspended()
{
    std::size_t i = 0;
    for (BatchFlag const& f : FLAGS)
        *f.flag = flags_[i++];
    i = 0;
    for (BatchFile const& file : FILES)
        *file.stream = streams_[i++];
}
