// Conversions of a sample between individuals, haplotype records and
// estimated haplotypes, and the pooling of samples.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings.h"
#include "model/logged_fixture.h"
#include "model/pop_haplo.h"
#include "model/population.h"

namespace {

// Each test gets its own haplotype list, allele table and settings. SetUp resets the static
// ProfileSettings to standard data with no locus separator, and the task to 0, so a test that
// changes them does not affect the next.
class SampleConversionsTest : public LoggedTest {
protected:
    Haplo_DB db;
    TAlleleDB alleles;
    settings s;

    void SetUp() override
    {
        LoggedTest::SetUp();
        ProfileSettings::DataType = STANDARD;
        ProfileSettings::LocusSeparator = 0;
        s.TaskNumber = 0;
    }

    // Adds one individual named "ind" with its two gene copies and a count, which may be
    // fractional. The phenotype is handed to the sample's list and is not deleted here.
    static void add_individual(Population& p, const char* copy1, const char* copy2, double count)
    {
        TPhenotype* ind = new TPhenotype(my_string("ind"), count);
        ind->gene_copy[0] = copy1;
        ind->gene_copy[1] = copy2;
        p.individuals.phenotypes.Add(ind);
    }

    // Appends a definition to the fixture's list and returns it, so a test can build its allele
    // vector, give it records or compare pointers with it.
    HaploDef* add_definition(const char* id, const char* content, int count = 0)
    {
        HaploDef* def = new HaploDef(my_string(id));
        def->content = content;
        def->count = count;
        db.list.Add(def);
        return def;
    }

    // "id content count" of every definition of the list.
    std::string definitions() const
    {
        std::string s;
        // Entries are joined by "; " in list order, so an expectation checks both the order and
        // the number of definitions.
        for (int i = 0; i < db.list.count; ++i) {
            HaploDef const* d = db.list[i];
            s += (i ? "; " : "") + std::string(d->id.str) + " " + d->content.str + " " +
                 std::to_string(d->count);
        }
        return s;
    }

    // "id:count" of every record of a list.
    static std::string records(MY_TIArrayAsVector<PHaploDef> const& list)
    {
        std::string s;
        for (int i = 0; i < list.count; ++i)
            s += (i ? " " : "") + std::string(list[i]->haplotype->id.str) + ":" +
                 std::to_string(list[i]->count);
        return s;
    }

    // An estimated haplotype of the given alleles (entered at loci 0, 1, ...).
    TPopHaplotype* estimated(std::vector<const char*> const& names, double freq, char sep = ' ')
    {
        // Allele names are entered locus by locus through InsertAllPos, and the haplotype keeps
        // the pointer the table holds at the returned position rather than a string.
        TPopHaplotype* h = new TPopHaplotype(sep, static_cast<int>(names.size()));
        for (int L = 0; L < static_cast<int>(names.size()); ++L) {
            int pos = alleles.InsertAllPos(L, my_string(names[L]), 0.0);
            h->alleles.Add(alleles.loci[L]->alleles[pos]);
        }
        h->freq = freq;
        return h;
    }
};

TEST_F(SampleConversionsTest, PhenToGamCountsGeneCopiesAsHaplotypes)
{
    // The loop runs once under AMOVA and once under task 0. db.reset() empties the list between
    // runs, so new names start again from h1.
    for (int task : {int(settings::AMOVA), 0}) {
        SCOPED_TRACE(task);
        db.reset();
        Population p;
        add_individual(p, "AT", "AT", 1);
        add_individual(p, "AT", "GC", 2);
        s.TaskNumber = task;

        p.phen_to_gam(&db, &p.profile, &s);

        // AT is both copies of the first individual (count 1) and one copy of the second (count
        // 2): 2×1 + 1×2 = 4. GC gives 1×2 = 2.
        EXPECT_EQ(definitions(), "h1 AT 4; h2 GC 2");
        EXPECT_EQ(records(p.haplotypes), "h1:4 h2:2");
        EXPECT_EQ(p.num_haplotypes, 2);
        EXPECT_EQ(p.HaplotypesFromGenotypes, 1);
        // The gene copies whatever the task (a Mantel test alone still needs
        // them for its FST): the two copies of each individual record with
        // its count, which stand for the copies of its individuals in turn.
        EXPECT_EQ(records(p.geneCopies), "h1:1 h1:1 h1:2 h2:2");
        EXPECT_TRUE(p.geneCopiesInPairs);
        // Giving the two definitions distinct matrix indices, 5 and 7, shows which definition each
        // written row came from.
        db.list.data[0]->matrix_index = 5;
        db.list.data[1]->matrix_index = 7;
        // The sixth entry is the last one expected to be written. The -9 in the seventh slot
        // checks that nothing is written past the total of 6 gene copies.
        int rows[7] = {0, 0, 0, 0, 0, 0, -9};
        // With copies in pairs, each pair is written alternately count times. The first individual
        // gives 5,5 and the second, with count 2, gives 5,7,5,7.
        EXPECT_EQ(p.write_gene_copy_rows(p.geneCopies, rows), 6);
        EXPECT_THAT(rows, ::testing::ElementsAre(5, 5, 5, 7, 5, 7, -9));
        // The plain record list writes each record's index count times in a row: h1:4 gives four
        // 5s and h2:2 gives two 7s.
        EXPECT_EQ(p.write_gene_copy_rows(p.haplotypes, rows), 6);
        EXPECT_THAT(rows, ::testing::ElementsAre(5, 5, 5, 5, 7, 7, -9));
    }
}

TEST_F(SampleConversionsTest, PhenToGamFindsDefinitionsAndNamesNewOnesFreshly)
{
    // Five definitions, one of them already named h6: the first new one is h7.
    add_definition("a", "AA");
    add_definition("h6", "CC");
    add_definition("b", "GG", 3);
    add_definition("c", "TT");
    add_definition("h8", "AC");
    Population p;
    add_individual(p, "GG", "CA", 1);
    add_individual(p, "TA", "GG", 0.4);  // no whole individual: found or made, counts nothing

    p.phen_to_gam(&db, &p.profile, &s);

    // Only the first individual adds to b: 3 + 1 = 4. Definitions that were already present keep
    // their content and their zero counts. The name h8 is taken, so the second new definition
    // becomes h9.
    EXPECT_EQ(definitions(), "a AA 0; h6 CC 0; b GG 4; c TT 0; h8 AC 0; h7 CA 1; h9 TA 0");
    EXPECT_EQ(records(p.haplotypes), "b:1 h7:1 h9:0");
}

TEST_F(SampleConversionsTest, PhenToGamReducesRunsOfSeparators)
{
    ProfileSettings::LocusSeparator = ' ';
    add_definition("one", "12 14");
    add_definition("two", " 12 16");
    Population p;
    add_individual(p, "12  14", "   12 16", 1);
    // The task differs from the first test to show that the separator handling does not depend on
    // it.
    s.TaskNumber = settings::PAIRWISE_FST;

    p.phen_to_gam(&db, &p.profile, &s);

    // Both copies matched existing definitions once their runs of separators were cut down to one,
    // so no definition was added.
    EXPECT_EQ(db.list.count, 2);
    EXPECT_EQ(records(p.haplotypes), "one:1 two:1");
    EXPECT_EQ(records(p.geneCopies), "one:1 two:1");
}

TEST_F(SampleConversionsTest, RmMultDelim)
{
    // Each case shows one rule: a run of the separator becomes a single one, a leading or trailing
    // run keeps one separator, an empty string stays empty, and a string without the separator is
    // copied unchanged.
    const struct {
        const char* in;
        char sep;
        const char* out;
    } cases[] = {
        {"12  14", ' ', "12 14"}, {"  12 ", ' ', " 12 "}, {"a;;;b;c", ';', "a;b;c"},
        {"", ' ', ""},           {"abc", ' ', "abc"},
    };
    for (auto const& c : cases) {
        my_string out;
        rm_mult_delim(my_string(c.in), out, c.sep);
        EXPECT_STREQ(out.str, c.out) << c.in;
    }
}

TEST_F(SampleConversionsTest, AlleleStringsToHaplotypesLeavesTheSampleAsItIs)
{
    add_definition("h1", "AT", 2);
    Population p;
    add_individual(p, "AT", "GC", 2);
    // An individual with an empty second copy is included, and the expectations show that it is
    // still left untouched.
    add_individual(p, "12 14", "", 1);
    p.phen_to_gam(&db, &p.profile, &s);
    // The list and the records are captured after phen_to_gam so the conversion call can be
    // compared against them.
    const std::string list = definitions();
    const std::string haplotypes = records(p.haplotypes);

    p.convertAlleleStringsToHaplotypes();

    EXPECT_EQ(definitions(), list);
    EXPECT_EQ(records(p.haplotypes), haplotypes);
    ASSERT_EQ(p.individuals.phenotypes.count, 2);
    EXPECT_STREQ(p.individuals.phenotypes[1]->gene_copy[0].str, "12 14");
    EXPECT_EQ(p.individuals.phenotypes[0]->count, 2);
    EXPECT_EQ(take_log(), "");
}

// haplotype_transf replaces the sample's records with one record per definition of the list,
// carrying each definition's own count, so a:1 becomes a:3. It logs one WARNING.
TEST_F(SampleConversionsTest, HaplotypeTransfTakesTheWholeList)
{
    HaploDef* a = add_definition("a", "AA", 3);
    add_definition("b", "CC", 5);
    Population p;
    p.haplotypes.Add(new PHaploDef(a, 1));

    p.haplotype_transf(db);

    EXPECT_EQ(records(p.haplotypes), "a:3 b:5");
    EXPECT_EQ(take_log(), report(1, "WARNING", 1, "Population::haplotype_transf()", 156));
}

TEST_F(SampleConversionsTest, EstimatedFrequenciesBecomeRecords)
{
    HaploDef* known = add_definition("x", "1 2", 10);
    Population p;
    p.SampleSize = 20;
    TPopHaploDB& table = p.estimated_haplotypes;
    // Each count is freq × SampleSize rounded to the nearest whole number, with SampleSize = 20.
    table.haplotypes.Add(estimated({"1", "2"}, 0.5));     // 10 copies of x
    table.haplotypes.Add(estimated({"1", "3"}, 0.024));   // 0.48 rounds to 0: skipped
    table.haplotypes.Add(estimated({"4", "3"}, 0.026));   // 0.52 rounds to 1
    table.haplotypes.Add(estimated({"4", "5"}, 0.45));    // 9 copies

    p.h_pop_db_to_gam(&db, nullptr);

    // The estimate 1 2 matched x through its content, so x's count grows from 10 to 20 and x keeps
    // an empty allele vector. The two unmatched estimates became new definitions, h2 and h3.
    EXPECT_EQ(definitions(), "x 1 2 20; h2 4 3 1; h3 4 5 9");
    EXPECT_EQ(known->haplovect.count, 0);
    HaploDef* made = db.list[1];
    ASSERT_EQ(made->haplovect.count, 2);
    // A new definition's allele vector holds the estimated haplotype's own allele pointers.
    EXPECT_EQ(made->haplovect[0], table.haplotypes[2]->alleles[0]);
    EXPECT_EQ(made->matrix_index, 2);
    EXPECT_EQ(records(p.haplotypes), "x:10 h2:1 h3:9");
    EXPECT_EQ(p.num_haplotypes, 3);
    // The sample size is not recomputed from the records.
    EXPECT_DOUBLE_EQ(p.SampleSize, 20);

    // Into a list of the caller's: the sample's own records stay.
    MY_TIArrayAsVector<PHaploDef> other(10, 10);
    // A second call with the caller's list finds the three definitions again by content, so the
    // haplotype list does not grow.
    p.h_pop_db_to_gam(&db, &other);
    EXPECT_EQ(records(other), "x:10 h2:1 h3:9");
    EXPECT_EQ(records(p.haplotypes), "x:10 h2:1 h3:9");
    EXPECT_EQ(db.list.count, 3);
}

TEST_F(SampleConversionsTest, MissingAlleleChangesNothing)
{
    Population p;
    p.SampleSize = 10;
    p.estimated_haplotypes.haplotypes.Add(estimated({"1", "2"}, 0.5));
    TPopHaplotype* broken = estimated({"3", "4"}, 0.5);
    // A null allele in a haplotype whose rounded count is 0.5 × 10 = 5 makes the whole call fail.
    // Even the valid first haplotype is then left out of both the list and the records.
    broken->alleles.data[1] = nullptr;
    p.estimated_haplotypes.haplotypes.Add(broken);
    // A haplotype too rare to enter the list is not checked.
    TPopHaplotype* rare = estimated({"3", "5"}, 0.01);
    // The rounded count here is 0.01 × 10 = 0.1, which becomes 0. The haplotype is skipped before
    // its alleles are looked at.
    rare->alleles.data[0] = nullptr;

    p.h_pop_db_to_gam(&db, nullptr);

    EXPECT_EQ(take_log(), report(1, "ERROR", 1, "Population::h_pop_db_to_gam()", 160));
    EXPECT_EQ(db.list.count, 0);
    EXPECT_EQ(p.haplotypes.count, 0);
    EXPECT_DOUBLE_EQ(p.SampleSize, 10);

    // Detach removes the broken haplotype from the table, and the rare one is added in its place.
    p.estimated_haplotypes.haplotypes.Detach(1);
    p.estimated_haplotypes.haplotypes.Add(rare);
    p.h_pop_db_to_gam(&db, nullptr);
    // The valid haplotype is now entered as h1 with 0.5 × 10 = 5 copies, and the rare one still
    // adds nothing.
    EXPECT_EQ(definitions(), "h1 1 2 5");
    EXPECT_EQ(take_log(), "");
}

TEST_F(SampleConversionsTest, PoolingMergesHaplotypesOfTheSameAlleles)
{
    // a and a2 hold the same alleles under two names; b differs.
    HaploDef* a = add_definition("a", "AC");
    HaploDef* a2 = add_definition("a2", "AC");
    HaploDef* b = add_definition("b", "AG");
    // Building every definition's allele vector from the same table makes a and a2 point to the
    // same allele objects. Pooling matches records by these pointers.
    for (int i = 0; i < db.list.count; ++i)
        db.list[i]->build_haplovect(&alleles, 0, 0, 0.1);
    ASSERT_EQ(a->haplovect[1], a2->haplovect[1]);

    Population first, second, pooled;
    first.haplotypes.Add(new PHaploDef(a, 2));
    first.haplotypes.Add(new PHaploDef(b, 1));
    first.SampleSize = 3;
    second.haplotypes.Add(new PHaploDef(b, 4));
    second.haplotypes.Add(new PHaploDef(a2, 5));
    second.SampleSize = 9;
    second.alleleDB = &alleles;
    second.RecessiveAllelesEM = 1;

    pooled += first;
    // The second addend's a2 merges into the record already held for a, giving 2 + 5 = 7, and b
    // gives 1 + 4 = 5. The sample sizes add up to 3 + 9 = 12. The allele table and the EM flag are
    // taken from the addend that sets them.
    pooled += second;

    EXPECT_EQ(records(pooled.haplotypes), "a:7 b:5");
    EXPECT_EQ(pooled.num_haplotypes, 2);
    EXPECT_DOUBLE_EQ(pooled.SampleSize, 12);
    EXPECT_DOUBLE_EQ(pooled.inv_sample_size, 1.0 / 12);
    EXPECT_EQ(pooled.alleleDB, &alleles);
    EXPECT_EQ(pooled.RecessiveAllelesEM, 1);
}

// The pooled sample keeps its index of records from one addition to the
// next; records changed in between must still be matched as a scan would.
TEST_F(SampleConversionsTest, PoolingFollowsRecordsChangedBetweenAdditions)
{
    HaploDef* a = add_definition("a", "AC");
    HaploDef* a2 = add_definition("a2", "AC");
    HaploDef* b = add_definition("b", "AG");
    HaploDef* c = add_definition("c", "TT");
    for (int i = 0; i < db.list.count; ++i)
        db.list[i]->build_haplovect(&alleles, 0, 0, 0.1);

    Population first, second, third, pooled;
    first.haplotypes.Add(new PHaploDef(a, 2));
    first.haplotypes.Add(new PHaploDef(b, 1));
    second.haplotypes.Add(new PHaploDef(b, 4));
    second.haplotypes.Add(new PHaploDef(a2, 5));
    third.haplotypes.Add(new PHaploDef(c, 3));
    third.haplotypes.Add(new PHaploDef(a, 1));

    pooled += first;
    // Removing a leaves b alone, so second's a2 finds no match and is appended as a new record
    // under its own name.
    pooled.haplotypes.Detach(0);  // b moves to the front
    pooled += second;
    EXPECT_EQ(records(pooled.haplotypes), "b:5 a2:5");

    pooled.haplotypes.Add(new PHaploDef(c, 1));  // appended by a caller
    // The caller's c:1 takes third's 3 to make 4, and third's a matches a2 through their shared
    // alleles: 5 + 1 = 6.
    pooled += third;
    EXPECT_EQ(records(pooled.haplotypes), "b:5 a2:6 c:4");

    pooled.haplotypes.Detach(0);  // as many records as before, in another order
    pooled.haplotypes.Add(new PHaploDef(b, 5));
    // The record count is the same as before but the positions have moved. first's a lands on a2
    // (6 + 2 = 8) and its b on the b now at the end (5 + 1 = 6).
    pooled += first;
    EXPECT_EQ(records(pooled.haplotypes), "a2:8 c:4 b:6");

    pooled.haplotypes.Flush();
    pooled.haplotypes.Add(new PHaploDef(c, 1));
    // After Flush only the caller's c remains, so both of second's records are new.
    pooled += second;
    EXPECT_EQ(records(pooled.haplotypes), "c:1 b:4 a2:5");

    pooled += pooled;  // every record is its own first match
    // Adding a sample to itself doubles every count: c 1→2, b 4→8, a2 5→10.
    EXPECT_EQ(records(pooled.haplotypes), "c:2 b:8 a2:10");
}

TEST_F(SampleConversionsTest, PoolingKeepsHaplotypesWithoutAllelesApart)
{
    // Frequency data: definitions hold no alleles and no content.
    HaploDef* x = add_definition("x", "");
    HaploDef* y = add_definition("y", "");
    Population first, second, pooled;
    first.haplotypes.Add(new PHaploDef(x, 2));
    first.haplotypes.Add(new PHaploDef(y, 3));
    second.haplotypes.Add(new PHaploDef(y, 1));

    pooled += first;
    pooled += second;

    // x and y have neither alleles nor content, and they stay separate. The same definition still
    // merges: y gives 3 + 1 = 4.
    EXPECT_EQ(records(pooled.haplotypes), "x:2 y:4");
}

TEST_F(SampleConversionsTest, PoolingAppendsIndividuals)
{
    Population member, empty, pooled;
    add_individual(member, "AC", "AG", 2);
    member.SampleSize = 4;
    // num_haplotypes is set to 0 explicitly here, so the expectation at the end shows that adding
    // individuals does not change it.
    pooled.num_haplotypes = 0;

    pooled += empty;
    // Adding an empty sample leaves the sample size at 0, and its inverse is expected to be 0 as
    // well.
    EXPECT_DOUBLE_EQ(pooled.inv_sample_size, 0);

    pooled += member;
    pooled += member;
    ASSERT_EQ(pooled.individuals.phenotypes.count, 2);
    // The pooled sample holds its own copy of each individual, not the member's pointer.
    EXPECT_NE(pooled.individuals.phenotypes[0], member.individuals.phenotypes[0]);
    EXPECT_STREQ(pooled.individuals.phenotypes[1]->gene_copy[1].str, "AG");
    EXPECT_EQ(pooled.num_haplotypes, 0);
    // Each addition adds the member's size: 4 + 4 = 8.
    EXPECT_DOUBLE_EQ(pooled.SampleSize, 8);
}

}  // namespace
