// Tests of the error reporter: log line format, running numbers and per-kind
// counts, echo to the result stream, MEMORY exceptions and the message table.
//
// The counters are process-wide; every test opens a fresh log and resets them
// with index -1, so the tests do not depend on their order.

#include "core/errors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_log.h"

namespace fs = std::filesystem;

namespace {

// Allocations made through operator new in this test program. The address
// sanitizer has operator new of its own, which is kept there.
long allocations = 0;

}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
// Replacement operator new: each call through it adds one to allocations, so a test can measure
// what a call allocates. A request for 0 bytes asks malloc for 1 byte so that a distinct non-null
// pointer comes back, and a failed malloc throws std::bad_alloc as operator new must.
void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Memory from the counting operator new came from malloc, so it is handed back to free.
void operator delete(void* p) noexcept
{
    std::free(p);
}

// The sized form is replaced too, so that every sized delete also reaches free and matches the
// malloc above.
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#endif

namespace {

// std::getline drops each '\n'. A last line without a newline is still kept, a final newline gives
// no empty last element, and empty text gives an empty vector.
std::vector<std::string> split_lines(std::string const& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class ErrorsLogTest : public LogFolderTest {
protected:
    // The file the reporter is expected to write; log_lines and the checks of the log text read it
    // back.
    fs::path log_path = temp_log.path();
    // Echo target for tests that set E.results_stream to it.
    std::ostringstream echo;

    // Reports are not echoed unless a test points results_stream at a stream of its own.
    void SetUp() override { E.results_stream = nullptr; }
    // The pointer is cleared after each test because echo, or a test's local ofstream, is
    // destroyed once the test ends. E would otherwise keep a dangling stream for the next report.
    void TearDown() override { E.results_stream = nullptr; }

    // With append false an existing file is emptied, and with true it is written on at its end, as
    // InitLogFileEmptiesOrAppendsToAnExistingFile checks.
    static void open_log(fs::path const& path, bool append = false)
    {
        E.init_log_file(my_string(path.string().c_str()), append);
    }

    // Reads the whole log file afresh on each call, so it sees only what has reached the file.
    std::vector<std::string> log_lines() const { return split_lines(read_text(log_path)); }
};

// The log line is the running number right-aligned in four columns ("   1"), the tag with the kind
// and that kind's own count, the quoted function name, and the text of message 1. The echo leaves
// out the running number and the function.
TEST_F(ErrorsLogTest, FirstReportGivesTheDocumentedLineAndEcho)
{
    E.results_stream = &echo;
    E.error(WARNING, "TriMat::operator()", 1);

    EXPECT_EQ(read_text(log_path),
              "   1 #[WARNING # 1] from function \"TriMat::operator()\" : array out of bounds\n");
    EXPECT_EQ(echo.str(), " #[WARNING # 1] : array out of bounds\n");
}

// A MEMORY report comes when the heap is spent: beyond the copy of its
// function's name (its argument) it allocates nothing, so that its line and
// its echo are written whole.
TEST_F(ErrorsLogTest, MemoryReportAllocatesNothingBeyondItsArgument)
{
#if defined(__SANITIZE_ADDRESS__)
    // Without the counting operator new, allocations stays at zero and the comparison below would
    // mean nothing.
    GTEST_SKIP() << "allocations are not counted under the address sanitizer";
#endif
    // The echo goes to a real file stream here, so writing the echo line must itself cost no
    // allocation once the stream exists.
    std::ofstream results(dir / "results.htm");
    results << "results\n" << std::flush;  // the file's buffer is made
    E.results_stream = &results;
    const my_string where("Samples::build_all_vectors()");
    // Baseline: the number of allocations one copy of a my_string costs. If copying where costs 1
    // allocation, the MEMORY report may cost exactly 1 and no more.
    long before = allocations;
    { my_string copy(where); }
    const long argument = allocations - before;
    before = allocations;
    // MEMORY reports throw ExceptionType after writing. The count is taken across the throw, so
    // allocations made while unwinding are included.
    EXPECT_THROW(E.error(MEMORY, where, 0), ExceptionType);
    EXPECT_EQ(allocations - before, argument);
    // Closing flushes the ofstream, so the echo line is in the file before it is read back.
    results.close();
    EXPECT_EQ(read_text(log_path), "   1 #[MEMORY # 1] from function "
                                   "\"Samples::build_all_vectors()\" : not enough memory\n");
    EXPECT_EQ(read_text(dir / "results.htm"), "results\n #[MEMORY # 1] : not enough memory\n");
}

// One running number is shared by all kinds and goes 1 to 11 here, while each kind keeps its own
// count. The ERROR count, for example, goes f2 → 1, DEBUG → 2, kind 7 → 3, kind -1 → 4, f11 → 5.
TEST_F(ErrorsLogTest, KindsAreTaggedCountedAndEchoed)
{
    // One report: its kind, function and message index, with the log line and echo line it must
    // give.
    struct Case {
        ErrorType kind;
        const char* function;
        int index;
        const char* log_line;
        const char* echo_line;  // nullptr: not echoed
    };
    const Case cases[] = {
        {WARNING, "f1", 1, "   1 #[WARNING # 1] from function \"f1\" : array out of bounds",
         " #[WARNING # 1] : array out of bounds"},
        {ERROR, "f2", 9, "   2 #[ERROR # 1] from function \"f2\" : invalid stream",
         " #[ERROR # 1] : invalid stream"},
        {WARNING, "f3", 188,
         "   3 #[WARNING # 2] from function \"f3\" : missing '=' sign in keyword definition in project file",
         " #[WARNING # 2] : missing '=' sign in keyword definition in project file"},
        {MEMORY, "f4", 0, "   4 #[MEMORY # 1] from function \"f4\" : not enough memory",
         " #[MEMORY # 1] : not enough memory"},
        {INFO, "f5", 191, "   5 #[INFO # 1] from function \"f5\" : reading sample data in external file",
         " #[INFO # 1] : reading sample data in external file"},
        // DEBUG: no "from function", no text, the ERROR count, never echoed.
        {DEBUG, "TPhenDB::debug()", 0, "   6 #[DEBUG # 2] TPhenDB::debug()", nullptr},
        // Kinds outside the enumeration are ERRORs and do not throw.
        {static_cast<ErrorType>(7), "f7", 2,
         "   7 #[ERROR # 3] from function \"f7\" : ill-defined genetic structure",
         " #[ERROR # 3] : ill-defined genetic structure"},
        {static_cast<ErrorType>(-1), "f8", 164,
         "   8 #[ERROR # 4] from function \"f8\" : a nucleotide is not found, impossible to apply "
         "Tajima-Nei correction ",
         " #[ERROR # 4] : a nucleotide is not found, impossible to apply Tajima-Nei correction "},
        // Indices outside the table give a generic text instead of a crash.
        {INFO, "f9", 300, "   9 #[INFO # 2] from function \"f9\" : unknown message 300",
         " #[INFO # 2] : unknown message 300"},
        {WARNING, "f10", 230, "  10 #[WARNING # 3] from function \"f10\" : unknown message 230",
         " #[WARNING # 3] : unknown message 230"},
        {ERROR, "f11", -2, "  11 #[ERROR # 5] from function \"f11\" : unknown message -2",
         " #[ERROR # 5] : unknown message -2"},
    };

    // All reports in this test echo into the fixture's string stream.
    E.results_stream = &echo;
    std::vector<std::string> expected_log;
    std::string expected_echo;
    for (Case const& c : cases) {
        // Each failure names the report whose expectations it came from.
        SCOPED_TRACE(c.log_line);
        // MEMORY is the only kind expected to throw. Every other kind, including the out-of-range
        // casts, must return normally.
        if (c.kind == MEMORY)
            EXPECT_THROW(E.error(c.kind, c.function, c.index), ExceptionType);
        else
            EXPECT_NO_THROW(E.error(c.kind, c.function, c.index));
        // The expected log gains this report's line and then the free-text line written after it.
        expected_log.push_back(c.log_line);
        if (c.echo_line != nullptr)
            expected_echo += std::string(c.echo_line) + "\n";
        // Free text between reports carries no number and does not advance it.
        *_ZOS_ << "\tdetail\n";
        expected_log.push_back("\tdetail");
    }
    // The free text goes straight into the log stream without a flush, so the stream is flushed
    // before the file is read.
    _ZOS_->flush();

    // Comparing whole line lists checks both the order of reports and free text and that nothing
    // else was written.
    EXPECT_EQ(log_lines(), expected_log);
    EXPECT_EQ(echo.str(), expected_echo);
}

// The field width is 4, but a wider number is printed in full rather than cut. For example, 10000
// has five digits and so starts the line with no padding.
TEST_F(ErrorsLogTest, RunningNumberIsRightAlignedInFourColumnsAndNeverCut)
{
    // Every report uses message 191, so only the number fields differ from line to line.
    for (int i = 0; i < 10000; ++i)
        E.error(INFO, "loop", 191);

    std::vector<std::string> lines = log_lines();
    // ASSERT rather than EXPECT, because the indexing below would be out of range on a shorter
    // log.
    ASSERT_EQ(lines.size(), 10000u);
    EXPECT_EQ(lines[0].substr(0, 17), "   1 #[INFO # 1] ");
    EXPECT_EQ(lines[9].substr(0, 18), "  10 #[INFO # 10] ");
    EXPECT_EQ(lines[9998].substr(0, 20), "9999 #[INFO # 9999] ");
    EXPECT_EQ(lines[9999].substr(0, 22), "10000 #[INFO # 10000] ");
}

// Index -1 sets the running number and every per-kind count back to zero and adds no line. The
// eight calls therefore give seven lines, and the report after the reset ("d") is again number 1.
TEST_F(ErrorsLogTest, IndexMinusOneResetsAllCountersAndWritesNothing)
{
    E.error(WARNING, "a", 1);
    E.error(ERROR, "b", 2);
    E.error(INFO, "c", 3);
    E.error(ERROR, "reset", -1);
    E.error(ERROR, "d", 2);
    E.error(WARNING, "e", 1);
    // MEMORY still throws after a reset. Its line is written before the throw, as lines[5] shows.
    EXPECT_THROW(E.error(MEMORY, "f", 0), ExceptionType);
    E.error(INFO, "g", 3);

    std::vector<std::string> lines = log_lines();
    ASSERT_EQ(lines.size(), 7u);
    // lines[0] to lines[2] are the three reports made before the reset.
    EXPECT_EQ(lines[3].substr(0, 18), "   1 #[ERROR # 1] ");
    EXPECT_EQ(lines[4].substr(0, 20), "   2 #[WARNING # 1] ");
    EXPECT_EQ(lines[5].substr(0, 19), "   3 #[MEMORY # 1] ");
    EXPECT_EQ(lines[6].substr(0, 17), "   4 #[INFO # 1] ");
}

// The run control counts a project's WARNINGs by the difference of the
// counts, and names the last ERROR or MEMORY message when it fails.
TEST_F(ErrorsLogTest, CountsOfEachKindAndTheLastErrorMessage)
{
    // -1 marks "not set". An ERROR sets last_error to its message index, so it becomes 9 after
    // "b". The DEBUG report with index 0 leaves it at 9, which shows that DEBUG does not change
    // it.
    E.last_error = -1;
    E.error(WARNING, "a", 1);
    E.error(ERROR, "b", 9);
    E.error(WARNING, "c", 1);
    E.error(INFO, "d", 191);
    E.error(DEBUG, "e", 0);
    // reported(kind) gives the per-kind count. Two WARNINGs give 2, while ERROR also counts the
    // DEBUG report.
    EXPECT_EQ(E.reported(WARNING), 2);
    EXPECT_EQ(E.reported(ERROR), 2);  // DEBUG shares the ERROR count
    EXPECT_EQ(E.reported(INFO), 1);
    EXPECT_EQ(E.reported(MEMORY), 0);
    EXPECT_EQ(E.last_error, 9);
    // A MEMORY report sets last_error as well, to its index 0.
    EXPECT_THROW(E.error(MEMORY, "f", 0), ExceptionType);
    EXPECT_EQ(E.last_error, 0);
}

TEST_F(ErrorsLogTest, AfterCloseReportsAreCountedEchoedAndThrowAndTheNextLogRunsOn)
{
    // These two reports fill the first log with running numbers 1 and 2.
    E.error(WARNING, "first", 1);
    E.error(INFO, "first", 35);
    // Once the log is closed, reports no longer reach its file, but they still take running
    // numbers and kind counts.
    E.CloseLog_file();

    E.results_stream = &echo;
    // With the log closed this WARNING still advances the WARNING count to 2 and is echoed. It
    // takes running number 3, and the MEMORY report after it takes 4.
    E.error(WARNING, "closed", 1);
    EXPECT_THROW(E.error(MEMORY, "closed", 0), ExceptionType);
    EXPECT_EQ(echo.str(), " #[WARNING # 2] : array out of bounds\n #[MEMORY # 1] : not enough memory\n");
    // The closed log keeps only the two lines written before CloseLog_file.
    EXPECT_EQ(log_lines().size(), 2u);

    fs::path second = dir / "second_log.txt";
    // Opening a second log does not reset the counters. Its first report therefore takes running
    // number 5, after the 3 and 4 used while closed, and WARNING # 3.
    open_log(second);
    E.error(WARNING, "second", 1);
    E.error(INFO, "second", 35);
    EXPECT_EQ(split_lines(read_text(second)),
              (std::vector<std::string>{
                  "   5 #[WARNING # 3] from function \"second\" : array out of bounds",
                  "   6 #[INFO # 2] from function \"second\" : reading haplotype list in external file"}));
}

// Process-wide counters are shared, but a reporter with no open log only prints to standard error.
// Each such report shows the numbers the next counted report would take, without advancing them.
TEST_F(ErrorsLogTest, WithoutLogReportsGoToStandardErrorUncountedAndMemoryStillThrows)
{
    // One counted report on E.
    E.error(WARNING, "counted", 1);  // the counters now stand at 2

    // The Errors object has its own log state but shares the counters, which is why its lines
    // below show 2.
    Errors no_log;  // a reporter that never opened a log
    testing::internal::CaptureStderr();
    no_log.error(WARNING, "A::f()", 1);
    no_log.error(WARNING, "A::f()", 1);
    // With no log, index -1 neither resets the counters nor prints anything, as the absence of a
    // third line and lines[1] below show.
    no_log.error(WARNING, "A::f()", -1);  // no reset without a log
    EXPECT_THROW(no_log.error(MEMORY, "A::g()", 0), ExceptionType);
    // DEBUG shows the next ERROR count, which is 1 because no ERROR has been counted.
    no_log.error(DEBUG, "A::h()", 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "   2 #[WARNING # 2] from function \"A::f()\" : array out of bounds\n"
              "   2 #[WARNING # 2] from function \"A::f()\" : array out of bounds\n"
              "   2 #[MEMORY # 1] from function \"A::g()\" : not enough memory\n"
              "   2 #[DEBUG # 1] A::h()\n");

    // E's next report is again "   2 #[WARNING # 2]", which proves that none of no_log's five
    // calls moved the counters.
    E.error(WARNING, "counted", 1);
    std::vector<std::string> lines = log_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].substr(0, 20), "   2 #[WARNING # 2] ");
}

TEST_F(ErrorsLogTest, LogInMissingFolderStaysClosedAndReportsGoToStandardError)
{
    // Opening fails because the folder does not exist.
    open_log(dir / "no_such_folder" / "Drovalen_log.txt");
    // The reporter marks the log as not open after the failed opening.
    EXPECT_EQ(E.log_open, 0);
    // _ZOS_ still points at the reporter's log stream, which is in a failed state, so direct
    // writes to it go nowhere.
    EXPECT_EQ(_ZOS_, E.log_stream);
    EXPECT_TRUE(E.log_stream->fail());

    testing::internal::CaptureStderr();
    // Without an open log the report goes to standard error uncounted, so both lines below carry
    // running number 1 and count 1 of their kind. Message 126's text is checked in passing.
    E.error(ERROR, "Project::run()", 126);
    EXPECT_THROW(E.error(MEMORY, "Project::run()", 0), ExceptionType);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "   1 #[ERROR # 1] from function \"Project::run()\" : unable to open project file\n"
              "   1 #[MEMORY # 1] from function \"Project::run()\" : not enough memory\n");
}

// Each case writes "old line\n" first, then opens the log with or without append.
TEST_F(ErrorsLogTest, InitLogFileEmptiesOrAppendsToAnExistingFile)
{
    struct Case {
        bool append;
        const char* expected;
    };
    const Case cases[] = {
        {false, "   1 #[WARNING # 1] from function \"f\" : array out of bounds\n"},
        {true, "old line\n   1 #[WARNING # 1] from function \"f\" : array out of bounds\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.append ? "append" : "truncate");
        fs::path path = dir / "existing_log.txt";
        // The temporary ofstream is destroyed, and so flushed and closed, at the end of this
        // statement, so the old line is on disk before open_log runs.
        std::ofstream(path) << "old line\n";

        open_log(path, c.append);
        ASSERT_EQ(E.log_open, 1);
        // "old line\n" is 9 bytes. Appending keeps them, emptying leaves 0, and opening writes no
        // header of its own.
        EXPECT_EQ(fs::file_size(path), c.append ? 9u : 0u);  // nothing written on opening
        // Counters carry over from the earlier case and earlier tests, so they are reset to make
        // each case's report number 1.
        E.error(WARNING, "reset", -1);
        E.error(WARNING, "f", 1);
        EXPECT_EQ(read_text(path), c.expected);
        // The reporter keeps the path it was given as the log name, unchanged.
        EXPECT_EQ(std::string(E.log_name.str), path.string());
    }
}

// The child reports once and then encodes the state it found in its exit code. Code 0 means no log
// was open and _ZOS_ was std::cerr, and 1 means otherwise.
void report_before_any_log()
{
    E.error(WARNING, "main()", 1);
    std::exit(E.log_open == 0 && _ZOS_ == &std::cerr ? 0 : 1);
}

TEST(ErrorsStartTest, BeforeAnyLogZosIsStandardErrorAndReportsGoThere)
{
    // Runs in a freshly started copy of this program, where no log was ever opened.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The third argument is a regular expression matched against the child's standard error, so
    // brackets and parentheses are escaped.
    EXPECT_EXIT(report_before_any_log(), testing::ExitedWithCode(0),
                "   1 #\\[WARNING # 1\\] from function \"main\\(\\)\" : array out of bounds");
}

// The whole table, text by text: a report names its message by number, so a
// text moved, changed or lost shows in every log that cites it.
TEST(MessageTableTest, HoldsTheFixedTextsInOrder)
{
    // Each entry's position is its message number. Some texts repeat (13 and 24, 46 and 56, 48 and
    // 57, 145 and 159), so only a check by position catches two entries that swap places.
    const char* const texts[] = {
        /*   0 */ "not enough memory",
        /*   1 */ "array out of bounds",
        /*   2 */ "ill-defined genetic structure",
        /*   3 */ "too many elements to permute distance matrix",
        /*   4 */ "missing file (Var A null distribution)",
        /*   5 */ "missing file (Var B null distribution)",
        /*   6 */ "missing file (Var C null distribution)",
        /*   7 */ "missing file (Var D null distribution)",
        /*   8 */ "missing file (BNumMat)",
        /*   9 */ "invalid stream",
        /*  10 */ "invalid BNumMat file",
        /*  11 */ "missing haplotype label(s)",
        /*  12 */ "error while reading haplotype labels",
        /*  13 */ "error while reading distance matrix",
        /*  14 */ "no value assigned to \"MatrixSize\"",
        /*  15 */ "invalid value assigned to \"MatrixSize\"",
        /*  16 */ "invalid value assigned to \"LabelPosition\"",
        /*  17 */ "reading distance matrix in external file",
        /*  18 */ "error while reading distance matrix in external file",
        /*  19 */ "unexpected keyword after \"MatrixData\"",
        /*  20 */ "missing file name for external distance matrix",
        /*  21 */ "error while reading distance matrix data",
        /*  22 */ "\"MatrixData\" section not found",
        /*  23 */ "unexpected keyword in [DistanceMatrix] section",
        /*  24 */ "error while reading distance matrix",
        /*  25 */ "invalid RFLP data",
        /*  26 */ "invalid DNA data",
        /*  27 */ "invalid MICROSAT data",
        /*  28 */ "haplotype defined in distance matrix is not found in samples",
        /*  29 */ "warning, no labels defined for distance matrix",
        /*  30 */ "invalid distance matrix size",
        /*  31 */ "haplotype already defined",
        /*  32 */ "missing haplotype data",
        /*  33 */ "unable to read haplotype data",
        /*  34 */ "bad value assigned to \"HaplListName\"",
        /*  35 */ "reading haplotype list in external file",
        /*  36 */ "unable to open external haplotype file",
        /*  37 */ "error while reading external haplotype file",
        /*  38 */ "invalid keyword assigned to \"HaplList\"",
        /*  39 */ "missing braces after HaplList",
        /*  40 */ "error while reading haplotype list",
        /*  41 */ "invalid keyword in section [HaplotypeDefinition]",
        /*  42 */ "unable to open matrix file",
        /*  43 */ "error while reading matrix",
        /*  44 */ "attempt to operate on two matrices of different size",
        /*  45 */ "unable to open external structure file",
        /*  46 */ "invalid value assigned to \"StructureName\"",
        /*  47 */ "invalid value assigned to \"NbGroups\"",
        /*  48 */ "invalid value assigned to \"DistMatLabel\"",
        /*  49 */ "unknown number of groups",
        /*  50 */ "missing opening brace for group definition",
        /*  51 */ "unknown sample name",
        /*  52 */ "missing closing brace for group definition",
        /*  53 */ "too many groups defined in [Structure]",
        /*  54 */ "invalid keyword in section [Structure]",
        /*  55 */ "invalid value assigned to keyword",
        /*  56 */ "invalid value assigned to \"StructureName\"",
        /*  57 */ "invalid value assigned to \"DistMatLabel\"",
        /*  58 */ "unable to build haplotype table",
        /*  59 */ "invalid data or output",
        /*  60 */ "invalid index in contingency table",
        /*  61 */ "section [Samples] must begin with \"SampleName\"",
        /*  62 */ "invalid value assigned to \"SampleName\"",
        /*  63 */ "unable to read sample data",
        /*  64 */ "missing closing brace in sample definition",
        /*  65 */ "two samples have the same name: renaming second sample",
        /*  66 */ "invalid value assigned to \"SampleSize\"",
        /*  67 */ "invalid keyword in section [Samples]",
        /*  68 */ "a population has no defined data",
        /*  69 */ "phenotypes have different number of loci",
        /*  70 */ "haplotypes have different number of loci",
        /*  71 */ "samples do not have the same number of loci",
        /*  72 */ "no degrees of freedom left",
        /*  73 */ "missing value for \"GenotypicData\": setting to default",
        /*  74 */ "invalid value assigned to \"GenotypicData: setting to default\"",
        /*  75 */ "invalid value assigned to \"DataType\": setting to default",
        /*  76 */ "missing loci labels",
        /*  77 */ "missing value for \"UsedHaplList\": setting to default",
        /*  78 */ "missing value for \"MissingData\": setting to default",
        /*  79 */ "missing value for \"LocusListing\": setting to default",
        /*  80 */ "invalid value for \"LocusListing\": setting to default",
        /*  81 */ "invalid value for \"NbLoci\": setting to default",
        /*  82 */ "invalid value for \"LocusSeparator\": setting to default",
        /*  83 */ "missing value for \"IndividualLevel\"",
        /*  84 */ "invalid value for \"IndividualLevel\": setting to default",
        /*  85 */ "missing value for \"Interleave\": setting to default",
        /*  86 */ "invalid value for \"Interleave\": setting to default",
        /*  87 */ "invalid value for \"Frequency\": setting to default",
        /*  88 */ "missing value for \"GameticPhase\": setting to default",
        /*  89 */ "invalid value for \"GameticPhase\": setting to default",
        /*  90 */ "invalid recessive allele, switching off recessive data",
        /*  91 */ "invalid frequency threshold value, restoring default (1e-5)",
        /*  92 */ "invalid epsilon value, restoring default (1e-7)",
        /*  93 */ "unable to read project \"Title\"",
        /*  94 */ "missing value for \"NbSamples\"",
        /*  95 */ "invalid value for \"NbSamples\"",
        /*  96 */ "missing value for \"NbGroups\"",
        /*  97 */ "invalid value for \"NbGroups\"",
        /*  98 */ "invalid keyword in section [Profile]",
        /*  99 */ "unable to read the batch flags file glbstreams.txt",
        /* 100 */ "invalid character in input file",
        /* 101 */ "unable to read a character in input file",
        /* 102 */ "unable to find section in profile",
        /* 103 */ "unable to open Drovalen input file",
        /* 104 */ "unable to read subsection id",
        /* 105 */ "numerical error",
        /* 106 */ "haplotype frequencies are not absolute frequencies",
        /* 107 */ "allele index exceeds vector size",
        /* 108 */ "haplotype list is empty",
        /* 109 */ "number of haplotype is zero",
        /* 110 */ "sum of haplotype frequencies do not Add up to specified number",
        /* 111 */ "number of haplotypes does not correspond to initial value",
        /* 112 */ "invalid character while reading phenotype",
        /* 113 */ "invalid data type",
        /* 114 */ "too many heterozygous loci",
        /* 115 */ "attempt to do computation on non-selected alleles",
        /* 116 */ "unable to find specified allele",
        /* 117 */ "a phenotype has zero probability",
        /* 118 */ "invalid number of selected loci",
        /* 119 */ "number of alleles changed after permutation",
        /* 120 */ "number of phenotypes changed after DB expansion",
        /* 121 */ "microsatellite allele not coded as an integer value",
        /* 122 */ "distance matrix does not exist",
        /* 123 */ "no samples have been defined",
        /* 124 */ "no group(s) have been defined",
        /* 125 */ "invalid structure: only one population per group",
        /* 126 */ "unable to open project file",
        /* 127 */ "unable to read Profile Settings",
        /* 128 */ "no subsections found",
        /* 129 */ "distance matrix in project file is ignored",
        /* 130 */ "specified haplotype list was found empty",
        /* 131 */ "too many sub-sections found (max=4)",
        /* 132 */ "unable to write distance matrix output file",
        /* 133 */ "unable to write project back-up file",
        /* 134 */ "project contains invalid data after check",
        /* 135 */ "haplotype list incompatible with distance matrix",
        /* 136 */ "distance matrix could not be computed",
        /* 137 */ "haplotype distance matrix cannot be computed on genotypic data",
        /* 138 */ "incompatibility between known gametic phase and recessive data",
        /* 139 */ "RFLP haplotypes have different length",
        /* 140 */ "sample size is zero",
        /* 141 */ "sum of haplotype frequencies do not match specified sample size : adjusting sample size",
        /* 142 */ "unable to read haplotype id",
        /* 143 */ "haplotype cannot be inserted into database",
        /* 144 */ "unable to read haplotype frequency",
        /* 145 */ "missing haplotype definition",
        /* 146 */ "data already defined",
        /* 147 */ "error while reading haplotypic data",
        /* 148 */ "sum of genotype frequencies do not match specified sample size : adjusting sample size",
        /* 149 */ "unable to read genotype frequency",
        /* 150 */ "unable to read genotype data",
        /* 151 */ "error while reading genotypic data",
        /* 152 */ "phenotype data base is empty",
        /* 153 */ "recessive allele inserted at unspecified position in DB",
        /* 154 */ "invalid number of batches",
        /* 155 */ "unable to build contingency table",
        /* 156 */ "haplotype DB is not empty: flushing DB",
        /* 157 */ "suspicious haplotype DB transfer",
        /* 158 */ "sum of allele frequencies is zero",
        /* 159 */ "missing haplotype definition",
        /* 160 */ "allele not found in DB",
        /* 161 */ "DNA sequences have different lengths",
        /* 162 */ "sequences too divergent for Jukes and Cantor correction",
        /* 163 */ "sequences too divergent for Kimura-2P correction",
        /* 164 */ "a nucleotide is not found, impossible to apply Tajima-Nei correction ",
        /* 165 */ "sequences too divergent for Tajima-Nei correction",
        /* 166 */ "mismatch vector not available",
        /* 167 */ "linkage disequilibrium cannot be computed on a single locus",
        /* 168 */ "invalid number of pairwise linkage disequilibrium values",
        /* 169 */ "sum of haplotype frequencies do not match specified sample size",
        /* 170 */ "sum of haplotype frequencies is zero",
        /* 171 */ "nucleotide composition too unbalanced for Tamura correction",
        /* 172 */ "unable to read \"Structure\" section, no samples are defined",
        /* 173 */ "unable to associate Haplotype with a valid matrix LABEL",
        /* 174 */ "Sum of elements should be equal to 1",
        /* 175 */ "attempting to compute log(0)",
        /* 176 */ "nucleotide composition too unbalanced for Tamura-Nei correction",
        /* 177 */ "hits vector has a bad size ",
        /* 178 */ "negative S value, Fs cannot be computed ",
        /* 179 */ "too many alleles, or too large sample ",
        /* 180 */ "attempt to compute negative sqrt ",
        /* 181 */ "given seed is too large, initializing ran3 with random seed ",
        /* 182 */ "singular Jacobian",
        /* 183 */ "r singular in broydn",
        /* 184 */ "equation solving did not converge, too many iterations",
        /* 185 */ "Roundoff problem in lnsrch.",
        /* 186 */ "Unable to read specified number of Mantel Matrices",
        /* 187 */ "No molecular diversity within a sample while performing Fu's test",
        /* 188 */ "missing '=' sign in keyword definition in project file",
        /* 189 */ "missing keyword in project file",
        /* 190 */ "bad value assigned to keyword in project file",
        /* 191 */ "reading sample data in external file",
        /* 192 */ "unable to open external sample data file",
        /* 193 */ "error while reading external sample data file",
        /* 194 */ "missing closing brace in Sampledata definition",
        /* 195 */ "External definition of the \"Genetic Structure\" is not supported anymore in ver 3",
        /* 196 */ "unable to read \"Mantel\" section, no samples are defined",
        /* 197 */ "unable to read value in \"Mantel\" section",
        /* 198 */ "no value assigned to \"MatrixNumber\"",
        /* 199 */ "invalid value assigned to \"MatrixNumber\"",
        /* 200 */ "unable to read external distance matrix file",
        /* 201 */ "problem in reading labels in UsedYmatrixLabels section",
        /* 202 */ "unable to compute Genetic Structure with current settings",
        /* 203 */ "missing required keywords definition in project file",
        /* 204 */ "unable to make connections in minimum spanning tree",
        /* 205 */ "group does not contain any population sample",
        /* 206 */ "sample included twice in a group",
        /* 207 */ "\"SampleName\" keyword not found",
        /* 208 */ "A population does not contain any data for a given locus",
        /* 209 */ "Attempting to read a too long string ",
        /* 210 */ "Too many mutations during simulations",
        /* 211 */ "unknown keyword in settings file",
        /* 212 */ "keyword missing from settings file",
        /* 213 */ "value assigned to keyword is not a number",
        /* 214 */ "value assigned to keyword is not an integer",
        /* 215 */ "value assigned to keyword is outside its range",
        /* 216 */ "value assigned to keyword is not allowed with these data",
        /* 217 */ "keyword given more than once in settings file",
        /* 218 */ "keyword without a value in settings file",
        /* 219 */ "tree-menu script of the result browser not found",
        /* 220 */ "tree-menu script and XML style sheet of the result browser not found",
        /* 221 */ "no analysis selected in settings file",
        /* 222 */ "selected analysis switched off by another setting",
        /* 223 */ "keywords of one setting given different values in settings file",
        /* 224 */ "unknown keyword in project file",
        /* 225 */ "keyword given more than once in project file",
        /* 226 */ "unknown value assigned to \"DataType\"",
        /* 227 */ "count that is not a whole number taken to the nearest whole number",
        /* 228 */ "unable to read a file",
        /* 229 */ "unable to remove a temporary file",
    };
    // The table holds 230 messages, numbered 0 to 229. Index 230 is therefore the first out of
    // range, and the reporter answers it with "unknown message 230".
    ASSERT_EQ(E.messages.count, 230);
    // Guards the literal list itself, so a line dropped from it cannot make the loop read past its
    // end.
    ASSERT_EQ(sizeof texts / sizeof texts[0], 230u);
    // Each mismatch is reported with its message number, so one wrong entry does not hide others.
    for (int i = 0; i < 230; i++)
        EXPECT_EQ(std::string(E.messages[i].str), texts[i]) << "message " << i;
}

}  // namespace
