// End-to-end tests of sources the translate mode cannot read: the built
// drovexec refuses each with its cause (and line) on the console and in the
// log, exit status 1, no "done." and no output file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/e2e_fixture.h"
#include "support/temp_log.h"
#include "translator/translator_fixture.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

struct BadSource {
    const char* name;
    // The run list's lines after "translate": source and target format,
    // input and output file, the source's extra lines.
    std::vector<std::string> lines;
    // The files of the working folder: name and content.
    std::vector<std::pair<std::string, std::string>> files;
    std::string cause;  // the log's last line, which the console shows
};

class UnreadableSourceE2E : public DrovexecTest {
protected:
    void expect_refused(BadSource const& c)
    {
        SCOPED_TRACE(c.name);
        fs::remove_all(work);
        fs::create_directory(work);
        for (auto const& file : c.files)
            write(file.first, file.second);
        std::string list = "\ntranslate\n";
        for (std::string const& line : c.lines)
            list += line + "\n";
        write("dro_run.txt", list);

        EXPECT_EQ(run(""), 1) << err;
        EXPECT_EQ(err, "drovexec: translation failed: " + c.cause + " (see Drovalen_log.txt)\n");
        std::string log = read_text(work / "Drovalen_log.txt");
        EXPECT_THAT(log, HasSubstr(" ...\n\t\t" + c.cause + "\n"));
        EXPECT_THAT(log, Not(HasSubstr("done.")));
        EXPECT_FALSE(fs::exists(work / c.lines[3]));
        EXPECT_EQ(translator_temporaries(work), "");
    }
};

BadSource genepop(const char* name, std::string const& text, std::string const& cause,
                  const char* diploid = "1")
{
    return {name, {"Genepop", "Drovalen", "in.gen", "out.drp", diploid}, {{"in.gen", text}},
            cause + ": nothing is read"};
}

TEST_F(UnreadableSourceE2E, GenePopFileIsRefusedWithItsLine)
{
    const std::vector<BadSource> cases = {
        genepop("empty file", "", "The GenePop file is empty"),
        genepop("title only", "Wolves\n", "The GenePop file has no POP line, so no sample"),
        genepop("loci without a POP line", "Wolves\nL1, L2\n",
                "The GenePop file has no POP line, so no sample"),
        genepop("POP without individuals", "Wolves\nL1\nL2\nPop\n",
                "Line 4 of the GenePop file: the sample this POP line opens holds no individual"),
        genepop("individual without a comma", "Wolves\nL1\nL2\nPop\nind1  0101 0202\n",
                "Line 5 of the GenePop file: \"ind1  0101 0202\" has no comma after an "
                "individual's name"),
        genepop("code that is not a number", "Wolves\nL1\nL2\nPop\nind1, 01x1 0202\n",
                "Line 5 of the GenePop file: the allele code 01x1 is not a number"),
        genepop("haploid codes with the diploid flag 1", "Voles\nL1\nPop\nv1, 01\n",
                "Line 4 of the GenePop file: the allele code 01 has 2 digits; a diploid file "
                "(diploid flag 1) takes codes of 4 or 6 digits"),
        genepop("an individual short of a locus", "Wolves\nL1\nL2\nPop\nA1, 0101 0202\nA2, 0101\n",
                "Line 6 of the GenePop file: individual A2 has 1 allele code, the file names 2 "
                "loci", "0"),
    };
    for (BadSource const& c : cases)
        expect_refused(c);
}

} // namespace
