// The record of the failures of the run's outputs, and how an outcome
// reports them with the failed reads its readers returned.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/file_failures.h"

namespace {

class FileFailuresTest : public ::testing::Test {
protected:
    void SetUp() override { take_file_failures(); }
    void TearDown() override { take_file_failures(); }
};

std::vector<std::string> texts(std::vector<FileFailure> const& failures)
{
    std::vector<std::string> said;
    for (FileFailure const& failure : failures)
        said.push_back(file_failure_text(failure));
    return said;
}

// Each output's failure is noted once, of a write and of a read back apart,
// in the order met; taking them empties the record.
TEST_F(FileFailuresTest, EachOutputFailureIsNotedOnce)
{
    note_write_failure("p.res/p.js", "No space left on device");
    note_write_failure("p.res/p.js", "No space left on device");
    note_read_failure("p.res/p.js", "Input/output error");
    note_changed_while_read("AllAlleleFreqs.txt");
    EXPECT_TRUE(file_failures_noted());
    EXPECT_EQ(texts(take_file_failures()),
              (std::vector<std::string>{"cannot write p.res/p.js: No space left on device",
                                        "p.res/p.js cannot be read: Input/output error",
                                        "AllAlleleFreqs.txt changed while it was read"}));
    EXPECT_FALSE(file_failures_noted());
}

// The reads an outcome's readers returned are said first, and the first of
// them names the outcome's failure: it is the cause of what followed.
TEST_F(FileFailuresTest, ReturnedReadsAreSaidFirstAndNameTheFailure)
{
    note_write_failure("p.res/p.htm", "No space left on device");
    std::string reason;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(report_file_failures("p.drp", &reason,
                                     {{"south.txt", "Input/output error", true}}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "drovexec: south.txt cannot be read: Input/output error (p.drp counts as not run)\n"
              "drovexec: cannot write p.res/p.htm: No space left on device (p.drp counts as not "
              "run)\n");
    EXPECT_EQ(reason, "south.txt cannot be read: Input/output error");
    EXPECT_FALSE(report_file_failures("p.drp", &reason));
}

}  // namespace
