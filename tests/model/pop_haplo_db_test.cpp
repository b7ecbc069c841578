// Haplotype-frequency tables: lookup by allele identity, reduction, the
// reference haplotype, the estimation support and the printed table.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/random.h"
#include "model/allele.h"
#include "model/allele_db.h"
#include "model/pop_haplo.h"
#include "model/pop_haplo_db.h"
#include "support/temp_log.h"

namespace {

using Names = std::vector<const char*>;

// Two loci {A, a} and {B, b}, and a log in a fresh folder so that warnings
// can be counted.
class PopHaploDbTest : public LogFolderTest {
protected:
    // Allele database used by most tests. Haplotypes built from it hold pointers to its allele
    // objects, and the table matches on those pointers. Two databases with the same names
    // therefore give haplotypes that never match.
    TAlleleDB db;

    // Locus 0 gets A and a, and locus 1 gets B and b, each with weight 1.0. Tests find an allele
    // by locus index and name, so a name list such as {"A", "b"} means A at locus 0 and b at locus
    // 1.
    void SetUp() override
    {
        for (const char* n : {"A", "a"})
            db.InsertAllPos(0, my_string(n), 1.0);
        for (const char* n : {"B", "b"})
            db.InsertAllPos(1, my_string(n), 1.0);
    }

    // Counts how often text occurs in the log written by LogFolderTest, to check how many times a
    // warning was issued.
    int log_count(const std::string& text) const { return count_of(log_text(), text); }

    // Allele names locus by locus, looked up in the database of alleles.
    static TPopHaplotype hap(TAlleleDB& alleles, Names const& names, const char* id = "UNKNOWN")
    {
        // The space is the separator written after each allele, which gives the listed form "A B
        // ". A separator of 0 writes the names joined, as the bare listing test shows.
        TPopHaplotype h(' ');
        h.id = id;
        // Name l is looked up at locus l, so the haplotype has as many loci as names, and an empty
        // list gives a haplotype with no loci.
        for (int l = 0; l < static_cast<int>(names.size()); l++)
            h.alleles.Add(alleles(l, my_string(names[l])));
        return h;
    }
    TPopHaplotype hap(Names const& names, const char* id = "UNKNOWN") { return hap(db, names, id); }

    // Appends directly, without merging, as a table filled by a caller may be.
    void add(TPopHaploDB& t, Names const& names, double freq, const char* id = "UNKNOWN")
    {
        // The entry goes straight into the list, skipping the lookup that insert uses to merge
        // equal haplotypes. Duplicates stay as separate rows, and the tests can check that later
        // lookups still see them.
        TPopHaplotype* h = new TPopHaplotype(hap(names, id));
        h->freq = freq;
        t.haplotypes.Add(h);
    }

    // Writes each entry with its own operator<< followed by "= freq; ", so a two-row table prints
    // as "A B = 0.1; a b = 0.2; ".
    static std::string listing(TPopHaploDB const& t)
    {
        std::ostringstream os;
        for (int i = 0; i < t.haplotypes.count; i++)
            os << *t.haplotypes[i] << "= " << t.haplotypes[i]->freq << "; ";
        return os.str();
    }
};

// insert copies the argument into a new entry or adds its frequency to the equal entry already
// stored; here 0.25 then 0.5 give 0.75. Equal means the same allele objects locus by locus and the
// same number of loci.
TEST_F(PopHaploDbTest, InsertMatchesByAlleleIdentity)
{
    TAlleleDB copy(db);  // the same names, other objects
    TPopHaploDB t;
    TPopHaplotype AB = hap({"A", "B"});

    TPopHaplotype* first = t.insert(AB, 0.25);
    EXPECT_NE(first, &AB);
    EXPECT_EQ(t.insert(AB, 0.5), first);
    EXPECT_EQ(first->freq, 0.75);

    // Same names from the copied database, a one-locus haplotype and a new pair give three new
    // rows, four in all. The repeated a b then adds 0.3 + 0.3 = 0.6.
    TPopHaplotype* foreign = t.insert(hap(copy, {"A", "B"}), 0.1);
    TPopHaplotype* shorter = t.insert(hap({"A"}), 0.2);
    TPopHaplotype* ab = t.insert(hap({"a", "b"}), 0.3);
    EXPECT_EQ(t.haplotypes.count, 4);
    EXPECT_NE(foreign, first);
    EXPECT_NE(shorter, first);
    EXPECT_EQ(t.insert(hap({"a", "b"}), 0.3), ab);
    EXPECT_EQ(ab->freq, 0.6);

    // The stored entry is a copy: changing the argument changes nothing.
    AB.alleles[0] = db(0, my_string("a"));
    AB.alleles[1] = db(1, my_string("b"));
    AB.freq = 9;
    // After insertion the argument was turned into a b with frequency 9. The stored A B entry
    // keeps its alleles and its 0.75, and find answers by alleles, not by frequency.
    EXPECT_EQ(t.find(hap({"A", "B"})), first);
    EXPECT_EQ(t.find(AB), ab);
    EXPECT_EQ(t.find(hap({"a", "B"})), nullptr);
    EXPECT_EQ(first->freq, 0.75);

    // Haplotypes without loci match each other.
    TPopHaplotype* none = t.insert(hap({}), 1);
    // Two haplotypes with no loci count as equal, so the second insert adds 1 to the first, giving
    // 2.
    EXPECT_EQ(t.insert(hap({}), 1), none);
    EXPECT_EQ(none->freq, 2);
}

// insert and find must keep giving the right entry after the list is changed directly: appended
// to, cleaned, flushed, reordered or copied.
TEST_F(PopHaploDbTest, LookupFollowsChangesMadeToTheTable)
{
    TPopHaploDB t;
    t.insert(hap({"A", "B"}), 0.1);
    t.insert(hap({"a", "b"}), 0.2);

    // Appended by a caller directly: found by the next insert.
    add(t, {"A", "b"}, 0.3);
    // The directly appended A b at 0.3 is found and raised to 0.4, instead of a second A b row
    // being added.
    t.insert(hap({"A", "b"}), 0.1);
    EXPECT_EQ(listing(t), "A B = 0.1; a b = 0.2; A b = 0.4; ");

    // Reduced by cleanDB: the survivors keep being found.
    double threshold = 0.15;
    // cleanDB removes entries below the threshold and returns how many are left. A B at 0.1 goes,
    // while a b at 0.2 and A b at 0.4 stay. A b then rises to 0.5, and A B, now absent, is
    // appended at the end with 0.05.
    EXPECT_EQ(t.cleanDB(threshold), 2);
    t.insert(hap({"A", "b"}), 0.1);
    t.insert(hap({"A", "B"}), 0.05);
    EXPECT_EQ(listing(t), "a b = 0.2; A b = 0.5; A B = 0.05; ");

    // Emptied and refilled by a caller directly.
    t.haplotypes.Flush();
    // After Flush the three appended rows are the only ones. insert must find a b among them (0.3
    // + 0.1 = 0.4) and leave the count at 3.
    add(t, {"a", "B"}, 0.3);
    add(t, {"a", "b"}, 0.3);
    add(t, {"A", "B"}, 0.3);
    t.insert(hap({"a", "b"}), 0.1);
    EXPECT_EQ(t.haplotypes.count, 3);
    EXPECT_DOUBLE_EQ(t.find(hap({"a", "b"}))->freq, 0.4);

    // Reordered by a caller directly, the last entry staying in place.
    std::swap(t.haplotypes.data[0], t.haplotypes.data[1]);
    // After the first two pointers are swapped, find returns whichever entry now sits at each
    // position.
    EXPECT_EQ(t.find(hap({"a", "b"})), t.haplotypes[0]);
    EXPECT_EQ(t.find(hap({"a", "B"})), t.haplotypes[1]);

    // Copies of a table have their own lookup.
    TPopHaploDB copy(t);
    // The copy's entry rises to 0.3 + 1 = 1.3 while the original keeps 0.3, so the copy holds
    // entries of its own.
    copy.insert(hap({"a", "B"}), 1);
    EXPECT_EQ(copy.haplotypes.count, 3);
    EXPECT_DOUBLE_EQ(copy.find(hap({"a", "B"}))->freq, 1.3);
    EXPECT_EQ(t.find(hap({"a", "B"}))->freq, 0.3);
}

// edit(i) gives write access to entry i. The next find or insert must look the entry up under its
// changed alleles, not where it was first filed.
TEST_F(PopHaploDbTest, AllelesChangedInPlaceAreFoundUnderTheirNewContents)
{
    TAllele* a = db(0, my_string("a"));
    TAllele* A = db(0, my_string("A"));
    TPopHaploDB t;
    t.insert(hap({"A", "B"}), 0.1);
    t.insert(hap({"a", "b"}), 0.2);
    t.insert(hap({"A", "b"}), 0.3);
    ASSERT_NE(t.find(hap({"A", "b"})), nullptr);  // all three are indexed

    // A B becomes a B: found there, and added to rather than entered twice.
    t.edit(0).alleles[0] = a;
    // A B, now a B, is found under a B and no longer under A B. The insert adds 0.4 to its 0.1.
    EXPECT_EQ(t.find(hap({"a", "B"})), t.haplotypes[0]);
    EXPECT_EQ(t.find(hap({"A", "B"})), nullptr);
    t.insert(hap({"a", "B"}), 0.4);
    EXPECT_EQ(listing(t), "a B = 0.5; a b = 0.2; A b = 0.3; ");

    // a b becomes A b, equal to the entry after it: the first one answers.
    t.edit(1).alleles[0] = A;
    // Entries 1 and 2 are now both A b, and find returns the lower position. a b, gone from the
    // table, is appended with 0.6.
    EXPECT_EQ(t.find(hap({"A", "b"})), t.haplotypes[1]);
    t.insert(hap({"a", "b"}), 0.6);
    EXPECT_EQ(listing(t), "a B = 0.5; A b = 0.2; A b = 0.3; a b = 0.6; ");

    // A series of edits, through the haplotypes' own operations too, before
    // one lookup: the first allele of every entry switched.
    for (int i = 0; i < t.haplotypes.count; i++) {
        // Each entry's first allele is flipped between A and a through copy_restricted_hapl. The
        // listing after the loop shows every entry took the flipped alleles, with frequencies
        // unchanged.
        TPopHaplotype switched = *t.haplotypes[i];
        switched.alleles[0] = switched.alleles[0] == a ? A : a;
        t.edit(i).copy_restricted_hapl(std::vector<int>{2, 0, 1}.data(), switched);
    }
    EXPECT_EQ(listing(t), "A B = 0.5; a b = 0.2; a b = 0.3; A b = 0.6; ");
    // a b now stands at positions 1 and 2, and the insert goes to position 1. A b exists once, at
    // position 3. No row is added.
    EXPECT_EQ(t.insert(hap({"a", "b"}), 1), t.haplotypes[1]);
    EXPECT_EQ(t.insert(hap({"A", "b"}), 1), t.haplotypes[3]);
    EXPECT_EQ(t.find(hap({"a", "B"})), nullptr);
    EXPECT_EQ(t.haplotypes.count, 4);
}

TEST_F(PopHaploDbTest, LookupAmongManyHaplotypesAnswersTheFirstEqualOne)
{
    // 256 haplotypes over 8 loci of two alleles, each appended twice by a
    // caller in a scrambled order: far more than the index first holds.
    TAlleleDB many;
    // Eight loci, each filled with A then a; pattern below picks alleles by their position within
    // the locus.
    for (int L = 0; L < 8; L++)
        for (const char* n : {"A", "a"})
            many.InsertAllPos(L, my_string(n), 1.0);
    // Bit L of k chooses allele 0 or 1 at locus L. For k = 5, binary 101, loci 0 and 2 take the
    // second allele and the rest take the first.
    auto pattern = [&](int k) {
        TPopHaplotype h(' ');
        for (int L = 0; L < 8; L++)
            h.alleles.Add(many.loci[L]->alleles[(k >> L) & 1]);
        return h;
    };
    TPopHaploDB t;
    // 37 is odd, so i * 37 % 256 runs through all 256 patterns once for i below 256 and repeats
    // the same order for the next 256. Every pattern therefore appears exactly twice.
    for (int i = 0; i < 512; i++)
        t.haplotypes.Add(new TPopHaplotype(pattern(i * 37 % 256)));

    for (int k = 0; k < 256; k++) {
        TPopHaplotype h = pattern(k);
        // Linear scan for the first equal row, which is the answer find and insert must give.
        int first = 0;
        while (!(*t.haplotypes[first] == h))
            first++;
        ASSERT_EQ(t.find(h), t.haplotypes[first]) << "pattern " << k;
        EXPECT_EQ(t.insert(h, 1.0), t.haplotypes[first]);
    }
    EXPECT_EQ(t.haplotypes.count, 512);
    // Two-locus haplotype from the other database: no entry has its allele objects or its length.
    EXPECT_EQ(t.find(hap({"A", "B"})), nullptr);  // other loci, other alleles
}

// cleanDB keeps entries whose frequency is at least the threshold, in table order, and returns the
// count. In the first case 0.05 goes while 0.1, equal to the threshold, stays. A threshold of 2
// removes every entry, and 0 keeps them all.
TEST_F(PopHaploDbTest, CleanDbKeepsFrequenciesFromTheThresholdInOrder)
{
    struct Case {
        std::vector<double> freqs;
        double threshold;
        std::string left;
    };
    const Case cases[] = {
        {{0.05, 0.1, 0.2}, 0.1, "a b = 0.1; A b = 0.2; "},
        {{0.3, 0.01, 0.3}, 0.1, "A B = 0.3; A b = 0.3; "},
        {{0.5, 0.3, 0.2}, 2.0, ""},
        {{0.5, 0.3, 0.2}, 0.0, "A B = 0.5; a b = 0.3; A b = 0.2; "},
    };
    const Names haps[] = {{"A", "B"}, {"a", "b"}, {"A", "b"}};
    for (Case const& c : cases) {
        TPopHaploDB t;
        for (int i = 0; i < 3; i++)
            add(t, haps[i], c.freqs[i]);
        double threshold = c.threshold;
        int left = t.cleanDB(threshold);
        EXPECT_EQ(left, t.haplotypes.count);
        EXPECT_EQ(listing(t), c.left) << "threshold " << c.threshold;
    }
}

// check_redundancy folds each later duplicate into the first equal entry, which keeps its position
// and id. A B gives 1 + 4 + 32 = 37, a b gives 2 + 16 = 18, and A b stays 8.
TEST_F(PopHaploDbTest, CheckRedundancyMergesIntoTheFirstOfEachGroup)
{
    TPopHaploDB t;
    add(t, {"A", "B"}, 1, "first");
    add(t, {"a", "b"}, 2);
    add(t, {"A", "B"}, 4);
    add(t, {"A", "b"}, 8);
    add(t, {"a", "b"}, 16);
    add(t, {"A", "B"}, 32);
    t.check_redundancy();
    EXPECT_EQ(listing(t), "A B = 37; a b = 18; A b = 8; ");
    EXPECT_STREQ(t.haplotypes[0]->id.str, "first");
    // The merged table is known to the lookup, so A b is added to rather than appended.
    t.insert(hap({"A", "b"}), 1);
    EXPECT_EQ(t.haplotypes.count, 3);
}

// explode_base sets each entry to frequency 1 and appends copies for the rest of its count at the
// end. A B with 3 keeps its place and adds two rows after a b. Whole counts give no warning.
TEST_F(PopHaploDbTest, ExplodeBaseTurnsCountsIntoSingleCopies)
{
    TPopHaploDB t;
    add(t, {"A", "B"}, 3);
    add(t, {"a", "b"}, 1);
    t.explode_base();
    EXPECT_EQ(listing(t), "A B = 1; a b = 1; A B = 1; A B = 1; ");
    EXPECT_EQ(log_count("haplotype frequencies are not absolute frequencies"), 0);

    TPopHaploDB half;
    add(half, {"A", "B"}, 2.5);
    // 2.5 is not a whole count: one warning naming the function is logged, and three rows result.
    half.explode_base();
    EXPECT_EQ(listing(half), "A B = 1; A B = 1; A B = 1; ");  // the nearest whole number
    EXPECT_EQ(log_count("\"TPopHaploDB::explode_base()\" : haplotype frequencies are not absolute "
                        "frequencies"),
              1);
}

// Cumulative frequencies are 0.2, 0.5 and 1.0, and select_haplotype returns the first entry whose
// running sum is greater than u. So u = 0.2 gives entry 1, not 0. u = 1.0 passes every sum and
// gives nullptr, as does an empty table.
TEST_F(PopHaploDbTest, SelectHaplotypeByCumulativeFrequency)
{
    TPopHaploDB t;
    add(t, {"A", "B"}, 0.2);
    add(t, {"a", "b"}, 0.3);
    add(t, {"A", "b"}, 0.5);
    const std::pair<double, int> cases[] = {{0.1, 0}, {0.2, 1}, {0.0, 0}, {0.99, 2}, {1.0, -1}};
    for (auto [u, expected] : cases)
        EXPECT_EQ(t.select_haplotype(u), expected < 0 ? nullptr : t.haplotypes[expected]) << "u = " << u;
    EXPECT_EQ(TPopHaploDB().select_haplotype(0.0), nullptr);
}

// permute rearranges the alleles within each locus across entries, leaving each entry's frequency
// and id in place. It must keep the lookup in step with the moved alleles.
TEST_F(PopHaploDbTest, PermuteShufflesAllelesWithinEachLocus)
{
    TPopHaploDB t;
    const Names haps[] = {{"A", "B"}, {"A", "b"}, {"a", "B"}, {"a", "b"}, {"A", "B"}, {"a", "b"}};
    for (int i = 0; i < 6; i++)
        add(t, haps[i], i + 1.0, std::to_string(i).c_str());
    // The generator gets a fixed seed before permute draws from it.
    long seed = -4711;
    ran3(&seed);
    int n_loci = 2;
    t.permute(&n_loci);

    // For each locus, the count of each allele object over the six entries is the same before and
    // after.
    for (int l = 0; l < 2; l++) {
        std::map<TAllele*, int> before, after;
        for (int i = 0; i < 6; i++) {
            before[db(l, my_string(haps[i][l]))]++;
            after[t.haplotypes[i]->alleles[l]]++;
        }
        EXPECT_EQ(before, after) << "locus " << l;
    }
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(t.haplotypes[i]->freq, i + 1.0);
        EXPECT_STREQ(t.haplotypes[i]->id.str, std::to_string(i).c_str());
    }
    // The lookup sees the new allele lists.
    TPopHaplotype moved = *t.haplotypes[5];
    // A copy of the last entry, under its permuted alleles, is found by insert, which adds 0 and
    // appends nothing.
    EXPECT_EQ(t.insert(moved, 0), t.find(moved));
    EXPECT_EQ(t.haplotypes.count, 6);
}

// Loci {null, A}, {N, C, G}, {null}: the missing-data character is N.
class ReferenceTest : public PopHaploDbTest {
protected:
    TAlleleDB ref_db;

    // The base SetUp still fills db for the inherited helpers; ref_db is passed to hap explicitly.
    void SetUp() override
    {
        PopHaploDbTest::SetUp();
        for (const char* n : {"null", "A"})
            ref_db.InsertAllPos(0, my_string(n), 1.0);
        for (const char* n : {"N", "C", "G"})
            ref_db.InsertAllPos(1, my_string(n), 1.0);
        ref_db.InsertAllPos(2, my_string("null"), 1.0);
    }
};

// build_reference_haplotype flags the loci with more than one allele in the database, here {1, 1,
// 0}. It fills the reference with each locus's first allele other than the missing-data one, not
// with the stored haplotype's alleles: null at locus 0, C at locus 1 (N is skipped) and null at
// locus 2. The separator comes from the stored haplotype.
TEST_F(ReferenceTest, ReferenceTakesTheFirstNonMissingAlleleOfEachLocus)
{
    TPopHaploDB t;
    TPopHaplotype h = hap(ref_db, {"A", "G", "null"});
    h.separator = '-';
    t.insert(h, 1);
    t.build_reference_haplotype(&ref_db, 'N');
    ASSERT_NE(t.poly_flags, nullptr);
    ASSERT_NE(t.ref_hapl, nullptr);
    EXPECT_EQ(std::vector<int>(t.poly_flags, t.poly_flags + 3), (std::vector<int>{1, 1, 0}));
    ASSERT_EQ(t.ref_hapl->alleles.count, 3);
    EXPECT_EQ(t.ref_hapl->alleles[0], ref_db(0, my_string("null")));
    EXPECT_EQ(t.ref_hapl->alleles[1], ref_db(1, my_string("C")));
    EXPECT_EQ(t.ref_hapl->alleles[2], ref_db(2, my_string("null")));
    EXPECT_EQ(t.ref_hapl->separator, '-');

    // Assignment copies reference and flags.
    TPopHaploDB copy;
    // Assignment gives the copy a reference of its own, equal in alleles, and the same flag
    // values.
    copy = t;
    ASSERT_NE(copy.ref_hapl, t.ref_hapl);
    EXPECT_TRUE(*copy.ref_hapl == *t.ref_hapl);
    EXPECT_EQ(std::vector<int>(copy.poly_flags, copy.poly_flags + 3), (std::vector<int>{1, 1, 0}));
}

// A database whose loci each have one allele yields neither flags nor reference. An empty table
// yields neither either, even with ref_db.
TEST_F(ReferenceTest, NothingIsBuiltWithoutPolymorphicLocusOrHaplotype)
{
    TAlleleDB mono;
    mono.InsertAllPos(0, my_string("null"), 1.0);
    mono.InsertAllPos(1, my_string("C"), 1.0);

    TPopHaploDB t;
    t.insert(hap(mono, {"null", "C"}), 1);
    t.build_reference_haplotype(&mono, 'N');
    EXPECT_EQ(t.poly_flags, nullptr);
    EXPECT_EQ(t.ref_hapl, nullptr);

    // Existing flags and reference stay.
    t.build_reference_haplotype(&ref_db, 'N');
    // A later call that finds no polymorphic locus leaves the flags built by the earlier call as
    // they are.
    int* flags = t.poly_flags;
    t.build_reference_haplotype(&mono, 'N');
    EXPECT_EQ(t.poly_flags, flags);

    TPopHaploDB none;
    none.build_reference_haplotype(&ref_db, 'N');
    EXPECT_EQ(none.poly_flags, nullptr);
    EXPECT_EQ(none.ref_hapl, nullptr);
}

// compact builds the flags and drops the unflagged loci, here locus 2, from every entry. The
// lookup then finds the shortened haplotypes, so A G adds to the first row.
TEST_F(ReferenceTest, CompactKeepsThePolymorphicLoci)
{
    TAlleleDB mono;
    mono.InsertAllPos(0, my_string("null"), 1.0);
    mono.InsertAllPos(1, my_string("C"), 1.0);
    mono.InsertAllPos(2, my_string("T"), 1.0);

    TPopHaploDB t;
    t.insert(hap(ref_db, {"A", "G", "null"}), 0.5);
    t.insert(hap(ref_db, {"null", "C", "null"}), 0.5);
    t.compact(&ref_db, 'N');
    EXPECT_EQ(listing(t), "A G = 0.5; null C = 0.5; ");
    t.insert(hap(ref_db, {"A", "G"}), 0.25);
    EXPECT_EQ(t.haplotypes.count, 2);

    // Without a polymorphic locus the haplotypes stay whole and the flags
    // of the earlier database go.
    TPopHaploDB m;
    // m carries flags and a reference from ref_db. compact with mono finds no polymorphic locus,
    // leaves null C T whole and removes both the flags and the reference.
    m.insert(hap(ref_db, {"A", "G", "null"}), 1);
    m.build_reference_haplotype(&ref_db, 'N');
    m.haplotypes.Flush();
    m.insert(hap(mono, {"null", "C", "T"}), 1);
    m.compact(&mono, 'N');
    EXPECT_EQ(listing(m), "null C T = 1; ");
    EXPECT_EQ(m.poly_flags, nullptr);
    EXPECT_EQ(m.ref_hapl, nullptr);
}

// shrink drops each position whose flag is 0 and returns the new length. Position 0 goes, 1 stays,
// and 2, past the two flags, stays too, so A b a becomes b a.
TEST_F(PopHaploDbTest, ShrinkRemovesUnflaggedPositions)
{
    TPopHaplotype h = hap({"A", "b"});
    h.alleles.Add(db(0, my_string("a")));
    const int flags[] = {0, 1};
    EXPECT_EQ(shrink(h, LocusFlags{2, flags}), 2);
    EXPECT_EQ(h.alleles.count, 2);  // position 2 lies beyond the flags and stays
    EXPECT_EQ(h.alleles[0], db(1, my_string("b")));
    EXPECT_EQ(h.alleles[1], db(0, my_string("a")));
}

// init_ref_hapl makes a reference of n loci that all point to one allele named UNDEF, and sets no
// flags.
TEST_F(PopHaploDbTest, InitRefHaplRepeatsOnePlaceholderAllele)
{
    TPopHaploDB t;
    int n = 3;
    t.init_ref_hapl(&n);
    ASSERT_EQ(t.ref_hapl->alleles.count, 3);
    TAllele* a = t.ref_hapl->alleles[0];
    EXPECT_STREQ(a->name.str, "UNDEF");
    EXPECT_EQ(t.ref_hapl->alleles[2], a);
    EXPECT_EQ(t.poly_flags, nullptr);
}

TEST_F(PopHaploDbTest, RandomStartsAreNormalisedWeights)
{
    TPopHaploDB one;
    add(one, {"A", "B"}, 0);
    EXPECT_EQ(one.assign_rand_init_freq(1000), 1.0);
    EXPECT_EQ(one.haplotypes[0]->prev_freq, 1.0);

    // With no entries there is nothing to normalise, and this value is returned.
    EXPECT_EQ(TPopHaploDB().assign_rand_init_freq(1000), 3.4028234663852886e38);

    TPopHaploDB t;
    add(t, {"A", "B"}, 0);
    add(t, {"a", "b"}, 0);
    add(t, {"A", "b"}, 0);
    t.haplotypes[1]->fixed = 1;  // weight 1 against 1 + 1000 u
    // The fixed entry's weight of 1 is no larger than 1 + 1000u for any u that is not negative, so
    // its frequency is the smallest one returned.
    double smallest = t.assign_rand_init_freq(1000);
    double sum = 0, least = 1;
    for (int i = 0; i < 3; i++) {
        sum += t.haplotypes[i]->freq;
        least = std::min(least, t.haplotypes[i]->freq);
        EXPECT_EQ(t.haplotypes[i]->prev_freq, t.haplotypes[i]->freq);
    }
    EXPECT_NEAR(sum, 1, 1e-12);
    EXPECT_EQ(smallest, least);
    EXPECT_EQ(smallest, t.haplotypes[1]->freq);
}

// convergence sums |freq - prev_freq| over the entries and returns 1 only when that sum is below
// eps. It also copies freq into prev_freq, so each call compares with the frequencies of the call
// before.
TEST_F(PopHaploDbTest, ConvergenceComparesWithThePreviousCall)
{
    TPopHaploDB t;
    add(t, {"A", "B"}, 0.5);
    add(t, {"a", "b"}, 0.5);
    t.haplotypes[0]->prev_freq = t.haplotypes[1]->prev_freq = 0.5;
    t.haplotypes[0]->freq = 0.5004;
    t.haplotypes[1]->freq = 0.4996;
    EXPECT_EQ(t.convergence(0.0007), 0);  // d = 0.0008
    EXPECT_EQ(t.haplotypes[0]->prev_freq, 0.5004);
    EXPECT_EQ(t.convergence(0.0), 0);  // d = 0, not below 0
    EXPECT_EQ(t.convergence(0.001), 1);
    t.haplotypes[0]->prev_freq = 0.5;
    // Resetting one prev_freq gives d = 0.0004, still below 0.001. An empty table has d = 0, which
    // is below any positive eps.
    EXPECT_EQ(t.convergence(0.001), 1);
    EXPECT_EQ(TPopHaploDB().convergence(1e-9), 1);
}

// Before calc_sd, sd holds the sum of squares over n replicates; it becomes sqrt((sum_sq - sum² /
// n) / (n - 1)). For n = 4, sum 2 and sum_sq 1.1 this is sqrt((1.1 - 1) / 3). With sum_sq 0.9 the
// difference is -0.1, and sd is set to 0.
TEST_F(PopHaploDbTest, StandardDeviationsFromReplicateSums)
{
    struct Case {
        int n;
        double freq, sum, sum_sq, sd;
    };
    const Case cases[] = {
        {1, 0.5, 2, 1.1, 1.1},                    // too few replicates: unchanged
        {4, 0.5, 2, 1.1, std::sqrt(0.1 / 3)},
        {4, 0.0, 2, 1.1, 0.0},                    // no frequency, no deviation
        {4, 0.5, 2, 0.9, 0.0},                    // rounding below zero
    };
    for (Case const& c : cases) {
        TPopHaploDB t;
        add(t, {"A", "B"}, c.freq);
        t.haplotypes[0]->sum_freq = c.sum;
        t.haplotypes[0]->sd = c.sum_sq;
        t.calc_sd(c.n);
        EXPECT_NEAR(t.haplotypes[0]->sd, c.sd, 1e-12) << "n = " << c.n << ", freq " << c.freq;
    }
}

// sums_hapl_frequencies works on each entry above the minimum: it adds the equal replicate entry's
// frequency to sum_freq and its square to sd. A B gets 0.4 twice: 0.8, and 0.16 + 0.16 = 0.32. a
// b, at 0.001, is not above the minimum, and a B has no replicate entry, so both stay 0.
TEST_F(PopHaploDbTest, ReplicatesAddToHaplotypesAboveTheMinimum)
{
    TPopHaploDB t, rep;
    add(t, {"A", "B"}, 0.5);
    add(t, {"a", "b"}, 0.001);
    add(t, {"a", "B"}, 0.3);
    add(rep, {"a", "b"}, 0.2);
    add(rep, {"A", "b"}, 0.1);
    add(rep, {"A", "B"}, 0.4);
    t.sums_hapl_frequencies(rep, 0.001);
    t.sums_hapl_frequencies(rep, 0.001);
    EXPECT_DOUBLE_EQ(t.haplotypes[0]->sum_freq, 0.8);
    EXPECT_DOUBLE_EQ(t.haplotypes[0]->sd, 0.32);
    for (int i = 1; i < 3; i++)
        EXPECT_EQ(t.haplotypes[i]->sum_freq + t.haplotypes[i]->sd, 0) << i;
}

// D is the haplotype frequency minus the product of its allele frequencies, which are summed over
// the table. D' divides D by its largest possible size for those allele frequencies.
TEST_F(PopHaploDbTest, LinkageDisequilibriumOfEachHaplotype)
{
    struct Row {
        Names alleles;
        double freq, D, Dprime;
    };
    // Second case: A and B each have 0.75, so D for A B is 0.5 - 0.5625 = -0.0625. Its bound,
    // min(0.75 × 0.75, 0.25 × 0.25) = 0.0625, gives -1. A b has 0.25 - 0.75 × 0.25 = 0.0625
    // against the same bound, giving 1.
    const std::vector<std::vector<Row>> cases = {
        {{{"A", "B"}, 0.5, 0.25, 1}, {{"a", "b"}, 0.5, 0.25, 1}},
        {{{"A", "B"}, 0.5, -0.0625, -1}, {{"A", "b"}, 0.25, 0.0625, 1}, {{"a", "B"}, 0.25, 0.0625, 1}},
        {{{"A", "B"}, 1.0, 0.0, 0}},  // Dmax 0: D' 0
    };
    for (auto const& rows : cases) {
        TPopHaploDB t;
        for (Row const& r : rows)
            add(t, r.alleles, r.freq);
        EXPECT_EQ(t.update_lk_equil(), 1);
        for (int i = 0; i < static_cast<int>(rows.size()); i++) {
            SCOPED_TRACE(listing(t) + " row " + std::to_string(i));
            EXPECT_DOUBLE_EQ(t.haplotypes[i]->ld, rows[i].D);
            EXPECT_DOUBLE_EQ(t.haplotypes[i]->ld_norm, rows[i].Dprime);
        }
    }
}

TEST_F(PopHaploDbTest, LikelihoodTermsOfTheEstimation)
{
    TPopHaploDB t;
    add(t, {"A", "B"}, 3);
    add(t, {"a", "b"}, 2.9);
    add(t, {"A", "b"}, 0.5);
    // Expected value: 3 contributes log 3! = log 6, 2.9 counts as 2 and gives log 2! = log 2, and
    // 0.5 counts as 0 and adds nothing.
    EXPECT_NEAR(t.calc_hapl_lk_dis(), std::log(6.0) + std::log(2.0), 1e-8);

    t.haplotypes[0]->freq = 0.5;
    t.haplotypes[0]->homo_count = 2;
    t.haplotypes[2]->homo_count = 1;
    // Each homozygote count is divided by f + F(1 - f). With f = 0.5 and F = 0.1 that is 0.55 for
    // both counted entries, since entry 2 also has frequency 0.5.
    EXPECT_DOUBLE_EQ(t.sum_homoz_inbreeding(0.1), 2 / 0.55 + 1 / 0.55);
    t.reset_homo_count();
    t.reset_freq();
    EXPECT_EQ(t.sum_homoz_inbreeding(0.1), 0);
    // With counts and frequencies reset to zero, both sums are 0.
    EXPECT_EQ(t.calc_hapl_lk_dis(), 0);

    db(0, my_string("A"))->exp_freq = 0.7;
    db(0, my_string("a"))->exp_freq = 0.3;
    db(1, my_string("B"))->exp_freq = 0.4;
    db(1, my_string("b"))->exp_freq = 0.6;
    // comp_link_equil_hapl_freq sets each entry to the product of its alleles' exp_freq: 0.7 × 0.4
    // = 0.28 for A B, 0.3 × 0.6 = 0.18 for a b, and 0.7 × 0.6 = 0.42 for A b.
    t.comp_link_equil_hapl_freq();
    EXPECT_DOUBLE_EQ(t.haplotypes[0]->freq, 0.28);
    EXPECT_DOUBLE_EQ(t.haplotypes[1]->freq, 0.18);
    EXPECT_DOUBLE_EQ(t.haplotypes[2]->freq, 0.42);
}

// Heading expected from print on a three-entry table with minimum 0.01.
const char* const PRINT_HEAD =
    "\n------------------------------------------\n"
    "Maximum-likelihood haplotype frequencies :\n"
    "------------------------------------------\n\n"
    "Total number of possible haplotypes      :              3\n"
    "Minimum frequency to reach for output    :      1.000e-02\n\n"
    "---------------------------------------\n"
    "    #   Haplotype     Freq.      s.d.\n"
    "---------------------------------------\n\n";

// print lists entries above the minimum sorted by allele names, A before a, numbering them from 1
// in index. Unlisted entries get -1, -2 and so on, and the stream is left fixed with six decimals.
// The totals cover all entries, 0.6 + 0.395 + 0.005 = 1, and then the listed ones, 0.995.
TEST_F(PopHaploDbTest, PrintListsHaplotypesAboveTheMinimumInNameOrder)
{
    TPopHaploDB t;
    add(t, {"a", "b"}, 0.395, "h2");
    add(t, {"A", "B"}, 0.6, "h1");
    add(t, {"A", "b"}, 0.005, "h3");
    t.haplotypes[1]->sd = 0.0125;
    std::ostringstream os;
    t.print(os, 1, 0.01);  // no flags: the plain rows
    EXPECT_EQ(os.str(), std::string(PRINT_HEAD) +
                            "    1          h1  0.600000    0.012500\tA B \n"
                            "    2          h2  0.395000    0.000000\ta b \n"
                            "---------------------------------------\n\n"
                            "Sum of all 3 haplotype frequencies : 1.000000\n\n"
                            "Sum of 2 listed frequencies : 0.995000\n\n");
    EXPECT_EQ(t.haplotypes[0]->index, 2);
    EXPECT_EQ(t.haplotypes[1]->index, 1);
    EXPECT_EQ(t.haplotypes[2]->index, -1);
    EXPECT_TRUE(os.flags() & std::ios::fixed);
    EXPECT_EQ(os.precision(), 6);

    // A frequency equal to the minimum is not listed; unlisted rows count down.
    std::ostringstream at_min;
    // At minimum 0.395 only A B is listed. In printed order A b comes before a b, so A b gets -1
    // and a b gets -2.
    t.print(at_min, 0, 0.395);
    EXPECT_NE(at_min.str().find("Sum of 1 listed frequencies : 0.600000\n"), std::string::npos);
    EXPECT_EQ(t.haplotypes[0]->index, -2);
    EXPECT_EQ(t.haplotypes[2]->index, -1);

    // Haplotypes with the same names (other allele objects) keep table order.
    TAlleleDB copy(db);
    // The three are separate entries because their alleles are separate objects. x2 and x1 both
    // print as a B and keep insertion order, while x0 at 0.1 is below 0.15 and not listed.
    TPopHaploDB ties;
    ties.insert(hap(copy, {"a", "B"}, "x2"), 0.2);
    ties.insert(hap(db, {"a", "B"}, "x1"), 0.3);
    ties.insert(hap(copy, {"A", "B"}, "x0"), 0.1);
    std::ostringstream tied;
    ties.print(tied, 0, 0.15);
    EXPECT_NE(tied.str().find("\n\n"
                              "    1          x2  0.200000    0.000000\ta B \n"
                              "    2          x1  0.300000    0.000000\ta B \n---"),
              std::string::npos)
        << tied.str();
}

// With flag 1 and a reference present, print restores the dropped loci from the reference, here X
// between the two kept alleles, and uses another row layout. With flag 0 it prints the compacted
// alleles.
TEST_F(PopHaploDbTest, PrintExpandsCompactedHaplotypesFromTheReference)
{
    TAlleleDB three;  // loci {A, a}, {X}, {B, b}: the middle one is monomorphic
    three.InsertAllPos(0, my_string("A"), 1.0);
    three.InsertAllPos(0, my_string("a"), 1.0);
    three.InsertAllPos(1, my_string("X"), 1.0);
    three.InsertAllPos(2, my_string("B"), 1.0);
    three.InsertAllPos(2, my_string("b"), 1.0);
    TPopHaploDB t;
    TPopHaplotype h(' ');
    for (const char* n : {"a", "X", "b"})
        h.alleles.Add(three(h.alleles.count, my_string(n)));
    t.insert(h, 0.3);
    for (int l = 0; l < 3; l++)
        h.alleles[l] = three.loci[l]->alleles[0];
    t.insert(h, 0.7);
    // Only the middle locus has a single allele, so compact keeps loci 0 and 2.
    t.compact(&three, '?');
    EXPECT_EQ(listing(t), "a b = 0.3; A B = 0.7; ");

    std::ostringstream expanded, plain;
    t.print(expanded, 1, 0.01);
    t.print(plain, 0, 0.01);
    EXPECT_NE(expanded.str().find("---\n\n"
                                  "    1     UNKNOWN\t  0.700000  0.000000\tA X B \n"
                                  "    2     UNKNOWN\t  0.300000  0.000000\ta X b \n"
                                  "---"),
              std::string::npos)
        << expanded.str();
    EXPECT_NE(plain.str().find("    1     UNKNOWN  0.700000    0.000000\tA B \n"), std::string::npos)
        << plain.str();
}

TEST_F(PopHaploDbTest, BareListingAndEmptying)
{
    TPopHaploDB t;
    add(t, {"A", "B"}, 0.25);
    t.haplotypes[0]->separator = 0;
    add(t, {"a", "b"}, 0.75);
    std::ostringstream os;
    // operator<< on the table writes each entry, two spaces and its frequency on its own line,
    // then an empty line. Separator 0 joins the allele names as AB.
    os << t;
    EXPECT_EQ(os.str(), "AB  0.25\na b   0.75\n\n");

    t.build_reference_haplotype(&db, '?');
    // flush_haplotypes removes the entries and returns how many there were, keeping the flags.
    // empty also drops the flags and the reference.
    EXPECT_EQ(t.flush_haplotypes(), 2);
    EXPECT_NE(t.poly_flags, nullptr);
    t.insert(hap({"A", "B"}), 1);
    t.empty();
    EXPECT_EQ(t.haplotypes.count, 0);
    EXPECT_EQ(t.poly_flags, nullptr);
    EXPECT_EQ(t.ref_hapl, nullptr);
}

}  // namespace
