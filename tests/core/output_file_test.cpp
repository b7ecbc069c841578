// Output files that note a failed write with the system's reason, and the
// replacement of a file that is never left cut short.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/file_helpers.h"
#include "core/output_file.h"
#include "support/temp_log.h"

namespace fs = std::filesystem;

namespace {

class OutputFileTest : public ::testing::Test {
protected:
    TempDir dir;

    void SetUp() override { take_write_failures(); }
    void TearDown() override { take_write_failures(); }
};

// A full device refuses the buffered text when it is written: at the flush
// or, at the latest, at the close.
TEST_F(OutputFileTest, FailedWriteIsNotedOnceWithTheSystemsReason)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    fs::create_symlink("/dev/full", dir / "full.txt");
    const std::string name = (dir / "full.txt").string();
    for (bool flush_first : {false, true}) {
        OutputFile out(name);
        ASSERT_TRUE(out.is_open());
        out << "text that the device cannot hold\n";
        if (flush_first)
            out.flush();
        EXPECT_FALSE(out.close()) << flush_first;
        EXPECT_TRUE(out.bad());
        std::vector<WriteFailure> failures = take_write_failures();
        ASSERT_EQ(failures.size(), 1u) << flush_first;
        EXPECT_EQ(write_failure_text(failures[0]),
                  "cannot write " + name + ": No space left on device");
    }
}

TEST_F(OutputFileTest, WrittenFileNotesNothing)
{
    OutputFile out((dir / "a.txt").string());
    out << "whole\n";
    EXPECT_TRUE(out.close());
    EXPECT_FALSE(write_failures_noted());
    EXPECT_EQ(read_text(dir / "a.txt"), "whole\n");
}

// A replacement that cannot be written leaves the old file and no part file.
TEST_F(OutputFileTest, ReplacedFileIsWholeOrAsItWas)
{
    const std::string path = (dir / "list.txt").string();
    ASSERT_TRUE(replace_file(path.c_str(), "first\n"));
    EXPECT_EQ(read_text(path), "first\n");
    ASSERT_TRUE(replace_file(path.c_str(), "second\n"));
    EXPECT_EQ(read_text(path), "second\n");
    EXPECT_FALSE(write_failures_noted());

    fs::create_directory(path + ".part");  // the part file cannot be made
    EXPECT_FALSE(replace_file(path.c_str(), "third\n"));
    EXPECT_EQ(read_text(path), "second\n");
    std::vector<WriteFailure> failures = take_write_failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].file, path);
}

}  // namespace
