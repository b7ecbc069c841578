// Fixtures of the end-to-end tests of the files that runs share: the example
// project in the working folder, and members of a lab group who run the
// projects of a folder they share.
#ifndef DROV_TESTS_APP_SHARED_FOLDER_FIXTURE_H
#define DROV_TESTS_APP_SHARED_FOLDER_FIXTURE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/e2e_fixture.h"
#include "support/other_user.h"
#include "support/temp_log.h"

// The source tree, whose examples/ the runs take.
inline const std::filesystem::path kSourceTree =
    std::filesystem::path(DROV_TEST_DATA).parent_path().parent_path();

class RunFilesE2E : public DrovexecTest {
protected:
    void SetUp() override
    {
        DrovexecTest::SetUp();
        std::filesystem::copy_file(kSourceTree / "examples" / "example.drp", work / "example.drp");
        std::filesystem::copy_file(kSourceTree / "examples" / "example.drs", work / "example.drs");
    }

    // The example as data/a.drp, its settings asking for the table of all
    // allele frequencies, and an earlier table beside it.
    void project_writing_allele_frequencies()
    {
        std::string drs = read_text(work / "example.drs");
        const std::string all_freqs = "ComputeAllAlleleFreqs=0";
        write("example.drs", drs.replace(drs.find(all_freqs), all_freqs.size(),
                                          "ComputeAllAlleleFreqs=1"));
        std::filesystem::create_directories(work / "data");
        std::filesystem::copy_file(work / "example.drp", work / "data" / "a.drp");
        write("data/AllAlleleFreqs.txt", "earlier table\n");
    }
};

// Members of a lab group run the projects of a folder they share: as
// kMemberA and kMemberB where this test may switch users, else as the user
// it is.
class SharedFolderE2E : public RunFilesE2E {
protected:
    bool switching = can_switch_users();

    void SetUp() override
    {
        RunFilesE2E::SetUp();
        if (switching)  // the members reach the working folder inside
            std::filesystem::permissions(root.path(), std::filesystem::perms::owner_all
                                                          | std::filesystem::perms::group_exec
                                                          | std::filesystem::perms::others_exec);
    }

    // Shares the working folder with the group, as a lab's folder would be.
    void share()
    {
        if (switching)
            share_with_group(work, kLabGroup);
    }

    int run_member(uid_t member, std::string const& arguments)
    {
        return switching ? run_as(member, 002, arguments) : run(arguments);
    }
};

#endif
