// Tests of the step of a run that runs out of memory: whichever way the
// memory runs out inside it, what it holds is released first, and the log
// and the results name the step before the project ends.
#include "model/memory_report.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <string>

#include "support/temp_log.h"

namespace {

class NamedStepTest : public LogFolderTest {
protected:
    std::ostringstream results;
    std::ostream* kept_results = E.results_stream;

    void SetUp() override { E.results_stream = &results; }
    void TearDown() override { E.results_stream = kept_results; }
};

TEST_F(NamedStepTest, MemoryThatRunsOutInsideAStepNamesTheStep)
{
    const struct {
        const char* how;
        void (*fail)();
        const char* memory_report;  // the MEMORY report of the log
    } cases[] = {
        {"a failed allocation", [] { throw std::bad_alloc(); },
         " #[MEMORY # 1] from function \"Step::run()\" : not enough memory\n"},
        {"a MEMORY report inside", [] { E.error(MEMORY, "Inner::f()", 0); },
         " #[MEMORY # 1] from function \"Inner::f()\" : not enough memory\n"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.how);
        temp_log.take();
        results.str("");
        E.error(WARNING, "reset", -1);
        bool released = false;
        EXPECT_THROW(run_named_step(
                         "Step::run()",
                         [] { return "Pooling the samples of " + named_sample("A & B", 40); },
                         c.fail, [&] { released = true; }),
                     ExceptionType);
        EXPECT_TRUE(released);
        std::string log = temp_log.take();
        EXPECT_NE(log.find(c.memory_report), std::string::npos) << log;
        EXPECT_NE(log.find("\tPooling the samples of sample \"A & B\" (40 gene copies) ran out "
                           "of memory\n"),
                  std::string::npos)
            << log;
        EXPECT_NE(results.str().find("\nPooling the samples of sample \"A &amp; B\" (40 gene "
                                     "copies) ran out of memory\n"),
                  std::string::npos)
            << results.str();
    }
}

TEST_F(NamedStepTest, StepThatEndsWellReleasesNothingAndWritesNothing)
{
    bool ran = false, released = false;
    run_named_step("Step::run()", [] { return std::string("Step"); }, [&] { ran = true; },
                   [&] { released = true; });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(released);
    EXPECT_EQ(log_text(), "");
    EXPECT_EQ(results.str(), "");
}

}  // namespace
