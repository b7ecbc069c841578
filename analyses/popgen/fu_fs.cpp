// Fu's Fs, the logit of the probability of k or more alleles under the infinite-allele model
// given theta (Fu 1997), from Ewens' distribution of the number of alleles (Ewens 1972). The two
// probabilities are each summed from their own side, so that Fs keeps its digits however far k
// lies in a tail.

#include <cfloat>
#include <cmath>

#include "analyses/popgen/pop_genetics.h"
#include "core/errors.h"

namespace {

constexpr const char* kWhere = "PopulDNA::Fu_Fs()";

}  // namespace

int PopGenetics::Fu_Fs(double const& theta, int const& k, double& Fs, bool report)
{
    if (theta <= 0.0) {
        Fs = FLT_MAX;
        if (report)
            E.error(WARNING, kWhere, 187);
        return 0;
    }
    const int n = static_cast<int>(SampleSize);
    if (!(SampleSize < BnumMat::max_rows) || !grow_B_num_mat(n, k)) {
        if (report)
            E.error(WARNING, kWhere, 179);
        return 0;
    }
    const long double odds = log_odds_at_least_k(k, n, theta);
    if (std::isnan(odds)) {
        if (report)
            E.error(WARNING, kWhere, 178);
        return 0;
    }
    if (std::isinf(odds)) {  // a probability that is 0
        Fs = odds > 0.0L ? FLT_MAX : -FLT_MAX;
        return 0;
    }
    Fs = static_cast<double>(odds);
    return 1;
}
