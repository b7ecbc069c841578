// The record of file failures and the scopes of the steps whose outcome is
// their own: a step tells its failures from those noted before it began,
// may say its failed reads itself, and passes the rest to the outcome around.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A failure noted before a step began is not the step's: the step fails only
// for its own, even one of a file that failed before it, and what it holds
// passes to the record once it ends, each file's failure once.
TEST_F(FileFailuresTest, StepTellsItsOwnFailuresFromEarlierOnes)
{
    note_write_failure("dro_run.log", "No space left on device");
    {
        FileFailureScope step;
        EXPECT_FALSE(step.failed());
        EXPECT_FALSE(file_failures_noted());
        note_read_failure("south.txt", "Input/output error");
        note_write_failure("dro_run.log", "No space left on device");
        EXPECT_TRUE(step.failed());
        EXPECT_TRUE(read_failure_noted());
    }
    EXPECT_EQ(texts(take_file_failures()),
              (std::vector<std::string>{"cannot write dro_run.log: No space left on device",
                                        "south.txt cannot be read: Input/output error"}));
}

// A step that says its failed reads itself takes them out, those of the
// steps within it included; its failed writes still pass on.
TEST_F(FileFailuresTest, ReadsSaidByTheStepAreNotSaidAgain)
{
    {
        FileFailureScope step;
        note_read_failure("run.drs", "Input/output error");
        {
            FileFailureScope inner;
            note_changed_while_read("south.txt");
        }
        note_write_failure("dro_run.drs", "Read-only file system");
        step.said_reads();
        EXPECT_TRUE(step.failed());
    }
    EXPECT_EQ(texts(take_file_failures()),
              (std::vector<std::string>{"cannot write dro_run.drs: Read-only file system"}));
}

}  // namespace
