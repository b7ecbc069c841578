// The individuals of a sample: copying, random samples, the steps of the
// haplotype-frequency estimation, pooling, restricted copies and printouts.

#include "model/phen_db.h"

#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/errors.h"
#include "core/random.h"
#include "model/memory_report.h"
#include "model/pop_haplo_db.h"

TPhenDB::TPhenDB()
    : phenotypes(9, 100), ln_likelihood(0), inbreeding_coeff(0), IF_coeff(0), num_ambiguous(0),
      num_ambiguous_correct(0)
{
}

// Delegates to the default constructor so that every field is set before operator= replaces the
// individuals; IF_coeff, which operator= does not copy, stays 0.
TPhenDB::TPhenDB(TPhenDB const& src) : TPhenDB()
{
    *this = src;
}

TPhenDB::TPhenDB(int const& n, TPopHaploDB const& table)
    : phenotypes(10, 10), ln_likelihood(0), inbreeding_coeff(0), IF_coeff(0), num_ambiguous(0),
      num_ambiguous_correct(0)
{
    long seed = 1;  // positive: continues the process-wide stream
    int failures = 0;
    // A std::bad_alloc anywhere in the loop becomes the MEMORY report under create_random_list's
    // name.
    with_memory_report("TPhenDB::create_random_list()", [&] {
        for (int i = 0; i < n;) {
            double u1 = ran3(&seed);
            TPopHaplotype* h1 = table.select_haplotype(u1);
            double u2 = ran3(&seed);
            TPopHaplotype* h2 = table.select_haplotype(u2);
            // A draw that finds no haplotype is reported (116) and retried without advancing i.
            // The 101st such failure returns, so the sample may hold fewer than n individuals.
            if (!h1 || !h2) {
                E.error(ERROR, "TPhenDB::create_random_list()", 116);
                if (failures > 99)
                    return;
                failures++;
                continue;
            }
            // Two draws are taken from the process-wide stream for each individual, which is
            // numbered by i, from 0 to n-1.
            phenotypes.Add(new TPhenotype(h1, h2, i));
            i++;
        }
    });
}

TPhenDB& TPhenDB::operator=(TPhenDB const& src)
{
    // Without this check, Flush would empty the source before it is copied.
    if (this == &src)
        return *this;
    phenotypes.Flush();
    for (int i = 0; i < src.phenotypes.count; i++)
        phenotypes.Add(new TPhenotype(*src.phenotypes.data[i]));
    // IF_coeff is not taken over; the copy keeps its own value.
    ln_likelihood = src.ln_likelihood;
    inbreeding_coeff = src.inbreeding_coeff;
    num_ambiguous = src.num_ambiguous;
    num_ambiguous_correct = src.num_ambiguous_correct;
    return *this;
}

// Each individual enumerates its own genotypes into table, and every call gets false as its last
// argument. Returns 1 in every case.
int TPhenDB::build_all_genotypes(TPopHaploDB& table, TAlleleDB* alleles, int const& recessive)
{
    for (int i = 0; i < phenotypes.count; i++)
        phenotypes.data[i]->build_genotypes(table, alleles, recessive, false);
    return 1;
}

void TPhenDB::update_genotypes()
{
    for (int i = 0; i < phenotypes.count; i++)
        phenotypes.data[i]->update_gen_prob();
}

double TPhenDB::calc_ln_likelihood()
{
    ln_likelihood = 0;
    for (int i = 0; i < phenotypes.count; i++) {
        TPhenotype const* p = phenotypes.data[i];
        // The first individual with a non-positive probability replaces the sum so far with
        // MIN_LN_LIKELIHOOD. Example: probs 0.5 (count 2) and 0.25 (count 1) give 2·ln 0.5 + ln
        // 0.25 ≈ -2.773.
        if (p->prob <= 0) {
            ln_likelihood = MIN_LN_LIKELIHOOD;
            break;
        }
        ln_likelihood += p->count * std::log(p->prob);
    }
    return ln_likelihood;
}

void TPhenDB::update_hapl_freq(TPopHaploDB& table)
{
    // The table is cleared first, because each individual then adds its genotypes' expected
    // contributions to it.
    table.reset_freq();
    for (int i = 0; i < phenotypes.count; i++)
        phenotypes.data[i]->update_hapl_freq_in_genotypes();
}

void TPhenDB::convert_freq_to_real()
{
    // Example: counts 3 and 1 give the relative frequencies 0.75 and 0.25.
    double total = 0;
    for (int i = 0; i < phenotypes.count; i++)
        total += phenotypes.data[i]->count;
    // An empty or all-zero sample has no frequencies to give; 0 rather than 0/0.
    for (int i = 0; i < phenotypes.count; i++)
        phenotypes.data[i]->rel_freq = total != 0 ? phenotypes.data[i]->count / total : 0;
}

// Follows the rule of calc_ln_likelihood with the linkage-equilibrium probability, but does not
// store the result in ln_likelihood.
double TPhenDB::link_equil_ln_likelihood()
{
    double lnL = 0;
    for (int i = 0; i < phenotypes.count; i++) {
        TPhenotype* p = phenotypes.data[i];
        double q = p->link_equil_pheno_prob();
        if (q <= 0)
            return MIN_LN_LIKELIHOOD;
        lnL += p->count * std::log(q);
    }
    return lnL;
}

void TPhenDB::add_individual(std::string const& id, double count, std::string const& copy1,
                             std::string const& copy2)
{
    // The unique_ptr frees the individual if assigning a gene copy or Add throws; it gives
    // ownership up only after Add has stored the pointer.
    std::unique_ptr<TPhenotype> individual(new TPhenotype(my_string(id.c_str()), count));
    individual->gene_copy[0] = copy1.c_str();
    individual->gene_copy[1] = copy2.c_str();
    phenotypes.Add(individual.get());
    individual.release();
}

int TPhenDB::nb_individuals() const
{
    int n = 0;
    // Each count is truncated before it is summed, so counts 1.5 and 1.5 give 2.
    for (int i = 0; i < phenotypes.count; i++)
        n += static_cast<int>(phenotypes.data[i]->count);
    return n;
}

int TPhenDB::num_loci() const
{
    TPhenotype const* first = phenotypes.count > 0 ? phenotypes.data[0] : nullptr;
    // Takes the first individual's number of loci; 0 for an empty sample.
    return first ? first->num_loci() : 0;
}

// Pooling. Equality of individuals ignores the phase, so an individual is
// keyed by its unordered allele pair at every locus; a hash of these keys
// finds the first individual of each class in one pass. The first of a class
// takes the counts of the later ones in their order, as a pairwise scan
// would add them.
void TPhenDB::check_pheno_redundancy()
{
    with_memory_report("TPhenDB::check_pheno_redundancy()", [&] {
        for (int i = 0; i < phenotypes.count; i++)
            phenotypes.data[i]->redundant = 0;
        // Keys need every individual to carry both gene copies over the same
        // loci; other samples keep the pairwise comparison.
        int L = num_loci();
        // A single individual that lacks a pseudo-haplotype, or whose number of loci differs from
        // the first individual's, switches the whole sample to the pairwise pass.
        bool keyed = true;
        for (int i = 0; i < phenotypes.count && keyed; i++) {
            TPhenotype const* p = phenotypes.data[i];
            keyed = p->pseudo_hapl[0] && p->pseudo_hapl[1] && p->num_loci() == L &&
                    p->pseudo_hapl[1]->alleles.count == L;
        }
        if (keyed)
            pool_by_key();
        else
            pool_pairwise();
        // Marks are gathered first and every removal comes at the end, so the indexes used in the
        // pooling passes stay valid.
        std::vector<bool> drop(phenotypes.count);
        for (int i = 0; i < phenotypes.count; i++)
            drop[i] = phenotypes.data[i]->redundant != 0;
        remove_entries(drop);
    });
}

void TPhenDB::pool_by_key()
{
    int n = phenotypes.count;
    int L = num_loci();
    std::size_t width = 2 * static_cast<std::size_t>(L);
    // Each individual has 2L allele pointers: at locus u, the lower-ordered pointer (by std::less)
    // and then the other, so A/B and B/A give the same key. Example: with L = 2, individual i
    // occupies keys[4i] to keys[4i+3].
    std::vector<TAllele const*> keys(n * width);
    for (int i = 0; i < n; i++) {
        TAllele const** key = keys.data() + i * width;
        for (int u = 0; u < L; u++) {
            TAllele const* a = phenotypes.data[i]->allele_at(0, u);
            TAllele const* b = phenotypes.data[i]->allele_at(1, u);
            key[2 * u] = std::less<TAllele const*>()(a, b) ? a : b;
            key[2 * u + 1] = std::less<TAllele const*>()(a, b) ? b : a;
        }
    }
    // Folds every slot of the key, so equal keys always hash alike; same settles collisions.
    auto hash = [&](int i) {
        std::size_t h = 0;
        for (std::size_t k = 0; k < width; k++)
            h = h * 1000003u ^ std::hash<TAllele const*>()(keys[i * width + k]);
        return h;
    };
    auto same = [&](int i, int j) {
        for (std::size_t k = 0; k < width; k++)
            if (keys[i * width + k] != keys[j * width + k])
                return false;
        return true;
    };
    // The set holds individual indexes, and insert returns the earlier index whose key is equal.
    // Example: if individuals 0 and 2 are alike, 2 adds its count and relative frequency to 0 and
    // is marked redundant.
    std::unordered_set<int, decltype(hash), decltype(same)> first_of_class(n, hash, same);
    for (int j = 0; j < n; j++) {
        auto [it, is_new] = first_of_class.insert(j);
        if (is_new)
            continue;
        TPhenotype* first = phenotypes.data[*it];
        TPhenotype* later = phenotypes.data[j];
        first->count += later->count;
        first->rel_freq += later->rel_freq;
        later->redundant = 1;
    }
}

void TPhenDB::pool_pairwise()
{
    // Each unmarked individual is compared through TPhenotype's operator== with every later
    // unmarked one, taking in matches in order; the cost is quadratic in the count.
    for (int i = 0; i < phenotypes.count; i++) {
        TPhenotype* first = phenotypes.data[i];
        if (first->redundant)
            continue;
        for (int j = i + 1; j < phenotypes.count; j++) {
            TPhenotype* later = phenotypes.data[j];
            if (!later->redundant && *first == *later) {
                first->count += later->count;
                first->rel_freq += later->rel_freq;
                later->redundant = 1;
            }
        }
    }
}

// Deletes the individuals marked in drop; the others keep their order.
void TPhenDB::remove_entries(std::vector<bool> const& drop)
{
    // Compaction is done in place: survivors slide down, the tail is nulled and count shrinks.
    // Example: drop = {false, true, false} moves entry 2 to position 1 and leaves count 2.
    int kept = 0;
    for (int i = 0; i < phenotypes.count; i++) {
        TPhenotype* p = phenotypes.data[i];
        if (drop[i])
            delete p;
        else
            phenotypes.data[kept++] = p;
    }
    for (int i = kept; i < phenotypes.count; i++)
        phenotypes.data[i] = nullptr;
    phenotypes.count = kept;
}

template <class Restrict>
void TPhenDB::restricted_copy(TPhenDB const& src, const char* where, Restrict restrict)
{
    // Copying from itself goes through a temporary copy, because Flush would otherwise empty the
    // source before it is read.
    if (&src == this) {
        TPhenDB own(src);
        restricted_copy(own, where, restrict);
        return;
    }
    with_memory_report(where, [&] {
        phenotypes.Flush();
        // One scratch individual is refilled by restrict for each source individual and then
        // copied into the list.
        TPhenotype scratch;
        for (int i = 0; i < src.phenotypes.count; i++) {
            restrict(scratch, *src.phenotypes.data[i]);
            phenotypes.Add(new TPhenotype(scratch));
        }
    });
    // Only ln_likelihood comes from src; the other results of the sample stay as they were.
    ln_likelihood = src.ln_likelihood;
}

TPhenDB& TPhenDB::create_temp_PhenDB(int const* loci, TPhenDB const& src)
{
    restricted_copy(src, "TPhenDB::create_temp_PhenDB()",
                    [loci](TPhenotype& to, TPhenotype const& from) {
                        to.copy_restricted_pheno(loci, from);
                    });
    return *this;
}

TPhenDB& TPhenDB::build_sub_PhenDB(int const* mask, TPhenDB const& src)
{
    restricted_copy(src, "TPhenDB::build_sub_PhenDB()",
                    [mask](TPhenotype& to, TPhenotype const& from) {
                        to.build_sub_phenotype(mask, from);
                    });
    return *this;
}

std::ostream& operator<<(std::ostream& os, TPhenDB const& db)
{
    for (int i = 0; i < db.phenotypes.count; i++)
        os << *db.phenotypes.data[i] << '\n' << std::flush;
    return os;
}

void TPhenDB::print_all_genotypes(std::ostream& os)
{
    os << "\n\nList of detailed genotypes" << "\n==========================\n\n";
    for (int i = 0; i < phenotypes.count; i++)
        phenotypes.data[i]->print_detailed_genotypes(os);
}

void TPhenDB::printGenotypeFrequencies(std::ostream& os, double const& min_freq)
{
    os << "\n\n-------------------------------------------"
       << "\nMaximum-likelihood frequencies of genotypes"
       << "\n-------------------------------------------\n\n"
       << "(Haplotypes that are not listed above have a negative id)\n\n";
    for (int k = 0; k < phenotypes.count; k++)
        phenotypes.data[k]->printGenotypeFreqs(os, k, min_freq);
}
