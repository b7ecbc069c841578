// End-to-end test of a result folder renamed while its project runs: the
// run's files stay in the folder it held, and the project fails saying
// where they went.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/e2e_fixture.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using ResultFolderMovedE2E = DrovexecTest;

// The folder is renamed as the project's copy in it is first read back,
// after the run has begun writing there.
TEST_F(ResultFolderMovedE2E, FolderRenamedDuringTheRunIsNamedOnTheClosingLine)
{
    fs::copy_file(fs::path(DROV_TEST_DATA) / "startup" / "minimal.drp", work / "p.drp");
    fs::copy_file(fs::path(DROV_TEST_DATA) / "startup" / "minimal.drs", work / "p.drs");
    rename_at_read("p.res/p.drp", 1, "p.res", "old.res");
    EXPECT_EQ(run("p.drp p.drs"), 1) << out << err;
    const std::string moved = "the result folder was renamed or replaced while the project ran: "
                              "its files went into the folder it was when the project began, "
                              "now " + fs::canonical(work / "old.res").string();
    EXPECT_THAT(err, HasSubstr("drovexec: cannot write p.res/: " + moved));
    EXPECT_THAT(out, HasSubstr("p.drp: not run: cannot write p.res/: " + moved));
    // The log stands in the folder held, not where the closing line would point.
    EXPECT_THAT(out, Not(HasSubstr("p.res/Drovalen_log.txt")));
    EXPECT_TRUE(fs::exists(work / "old.res" / "Drovalen_log.txt"));
    EXPECT_TRUE(fs::exists(work / "old.res" / "p.xml"));
    EXPECT_FALSE(fs::exists(work / "p.res"));
}

}  // namespace
