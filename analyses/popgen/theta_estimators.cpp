// Theta from segregating sites (Watterson 1975), pairwise differences (Tajima 1983) and the number
// of alleles (Ewens 1972) with Ewens' probabilities of k alleles; Tajima's D (Tajima 1989).
// The sums over the gene copies, a1 = sum 1/i and a2 = sum 1/i^2 over i = 1 .. n-1 and the
// expected number of alleles E(K) = sum theta/(theta + i) over i = 0 .. n-1, are added term by
// term over the first 1000 gene copies and taken beyond in closed form, a1 = psi(n) + gamma,
// a2 = pi^2/6 - psi1(n), E(K) = theta (psi(theta + n) - psi(theta)): samples of up to 1000
// gene copies get the digits of the plain sums, and the cost stops growing with the sample.
// Ewens' probabilities are taken in logarithms for every theta, however large: samples in which
// almost every gene copy is its own allele have a theta of many thousands.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "analyses/popgen/pop_genetics.h"
#include "core/math_functions.h"
#include "core/polygamma.h"

namespace {

// From this theta on, ln Gamma(theta + n) - ln Gamma(theta) is taken from Stirling's series.
constexpr long double kStirlingSeriesFrom = 1e4L;
// P(K >= k) below this is summed from its own terms: as 1 - P(K < k) it would lose its digits
// to the difference.
constexpr long double kSmallTail = 1e-3L;
// The upper tail ends where what is left of it is below this share of the sum.
constexpr long double kTailRest = 1e-18L;
// The terms of the sums over the gene copies that are added one by one.
constexpr int kTermsAdded = 1000;

struct Harmonics {
    double a1 = 0.0;  // sum of 1/i, i = 1 .. n-1
    double a2 = 0.0;  // sum of 1/i^2
};

Harmonics harmonics(int n)
{
    Harmonics h;
    const int added = n - 1 < kTermsAdded ? n - 1 : kTermsAdded;
    for (int i = 1; i <= added; ++i) {
        h.a1 += 1.0 / i;
        h.a2 += 1.0 / (static_cast<double>(i) * i);
    }
    if (n - 1 > added) {  // the terms i = added + 1 .. n-1
        h.a1 += digamma(n) - digamma(added + 1.0);
        h.a2 += trigamma(added + 1.0) - trigamma(n);
    }
    return h;
}

// The constants e1 and e2 of the variance of d = pi - S/a1 (Tajima 1989, eqs 38-39).
struct TajimaTerms {
    double a1, e1, e2;
};

TajimaTerms tajima_terms(int n)
{
    Harmonics h = harmonics(n);
    const double b1 = (n + 1.0) / (3.0 * (n - 1.0));
    const double b2 = 2.0 * (static_cast<double>(n) * n + n + 3.0) / (9.0 * n * (n - 1.0));
    const double c1 = b1 - 1.0 / h.a1;
    const double c2 = b2 - (n + 2.0) / (h.a1 * n) + h.a2 / (h.a1 * h.a1);
    return {h.a1, c1 / h.a1, c2 / (h.a1 * h.a1 + h.a2)};
}

// ln B(n, i), B(n, i) = |s(n, i)| i!/n!, from the process-wide table.
double log_b(int n, int i)
{
    return PopGenetics::BMat.rows[n - 1][i - 1];
}

// ln(theta (theta + 1) ... (theta + n - 1)) = ln Gamma(theta + n) - ln Gamma(theta). Each
// log-gamma value is near theta ln theta, and its rounding error grows with it: from
// kStirlingSeriesFrom on, the difference is taken from Stirling's series, ln Gamma(x) =
// (x - 1/2) ln x - x + ln(2 pi)/2 + 1/(12 x) - 1/(360 x^3) + ... (whose next term, 1/(1260 x^5),
// is below 1e-23 there), as n ln theta + (theta + n - 1/2) ln(1 + n/theta) - n plus the
// difference of the series' terms, which keeps its digits however large theta is.
long double log_rising_factorial(long double theta, int n)
{
    if (theta < kStirlingSeriesFrom)
        return gammlnl(n + theta) - gammlnl(theta);
    auto series = [](long double x) { return 1.0L / (12.0L * x) - 1.0L / (360.0L * x * x * x); };
    return n * std::log(theta) + (theta + n - 0.5L) * std::log1p(n / theta) - n
        + series(theta + n) - series(theta);
}

// Ewens' P(K = i) among n gene copies is B(n, i) theta^i / i! times n! / (theta (theta + 1)
// ... (theta + n - 1)), the same for every i: its terms are taken in logarithms, in extended
// precision, since theta^i / i! and B overflow a double for large theta, i and n. theta is
// finite and positive.
struct EwensTerms {
    long double log_theta, common;

    EwensTerms(int n, double theta)
        : log_theta(std::log(static_cast<long double>(theta))),
          common(factlnl(n) - log_rising_factorial(theta, n))
    {
    }
    // ln P(K = i) from ln B(n, i).
    long double log_p(int i, double log_b_n_i) const
    {
        return log_b_n_i + i * log_theta - factlnl(i) + common;
    }
};

// A sum of positive terms given by their logarithms, held as its largest term and the sum
// scaled by it, so that neither overflows nor underflows.
class LogSum {
public:
    void add(long double log_term)
    {
        if (log_term > top_) {
            scaled_ = scaled_ * std::exp(top_ - log_term) + 1.0L;
            top_ = log_term;
        } else {
            scaled_ += std::exp(log_term - top_);
        }
    }
    long double log() const { return top_ + std::log(scaled_); }  // -inf for no term
    long double value() const { return std::exp(top_) * scaled_; }

private:
    long double top_ = -std::numeric_limits<long double>::infinity();
    long double scaled_ = 0.0L;
};

// Whether the terms after `log_term` are negligible against the sum: K is a sum of independent
// draws, so P(K = i) is log-concave and, past the mode, each ratio of terms is at most the last
// one, r; what follows is then at most term r / (1 - r).
bool rest_negligible(long double log_term, long double log_previous, LogSum const& sum)
{
    const long double log_r = log_term - log_previous;
    if (!(log_r < 0.0L))
        return false;
    const long double log_rest = log_term + log_r - std::log(-std::expm1(log_r));
    return log_rest - sum.log() < std::log(kTailRest);
}

// ln B(i, j) for i = j .. n into column[i], from ln B(i, j - 1) held there for i = j - 1 .. n:
// the column after the last one of the table. logs[i] is ln i.
void next_column(std::vector<double>& column, std::vector<double> const& logs, int j, int n)
{
    double above_left = column[j];  // ln B(j, j - 1)
    column[j] = 0.0;                // ln B(j, j)
    for (int i = j + 1; i <= n; ++i) {
        const double left = column[i];
        column[i] = BnumMat::log_b_step(logs[i - 1], logs[j], logs[i], column[i - 1], above_left);
        above_left = left;
    }
}

// ln P(K >= k), summed from i = k up until the rest is negligible; the columns beyond the
// table are worked from its last one. BMat must cover row n and column k.
long double log_upper_tail(int k, int n, EwensTerms const& terms)
{
    LogSum tail;
    long double previous = -std::numeric_limits<long double>::infinity();
    const int in_table = std::min(n, PopGenetics::BMat.k);
    for (int i = k; i <= in_table; ++i) {
        const long double term = terms.log_p(i, log_b(n, i));
        tail.add(term);
        if (rest_negligible(term, previous, tail))
            return tail.log();
        previous = term;
    }
    if (in_table == n)
        return tail.log();
    std::vector<double> column(static_cast<std::size_t>(n) + 1, 0.0);
    std::vector<double> logs(column.size(), 0.0);
    for (int i = 1; i <= n; ++i)
        logs[i] = std::log(static_cast<double>(i));
    for (int i = in_table; i <= n; ++i)
        column[i] = log_b(i, in_table);
    for (int i = in_table + 1; i <= n; ++i) {
        next_column(column, logs, i, n);
        const long double term = terms.log_p(i, column[n]);
        tail.add(term);
        if (rest_negligible(term, previous, tail))
            break;
        previous = term;
    }
    return tail.log();
}

// Bracket then bisect the root of the decreasing function f(theta) = target, starting from
// `start`: the lower end is divided by 3 while f stays below the target, the upper end
// multiplied by 3 while f stays above it.
template <class F>
double decreasing_root(F const& f, double target, double start)
{
    double low = start, high = start;
    for (int step = 0; step < 1000 && f(low) < target; ++step)
        low /= 3.0;
    for (int step = 0; step < 1000 && f(high) > target; ++step)
        high *= 3.0;
    double mid = start;
    for (int step = 0; step < 10000 && std::fabs(high - low) > 1e-7; ++step) {
        mid = (high + low) * 0.5;
        if (mid == low || mid == high)  // a large root: no double left between the ends
            break;
        if (f(mid) > target)
            low = mid;
        else
            high = mid;
    }
    return mid;
}

}  // namespace

double& PopGenetics::theta_S(int const& n, int const& S)
{
    Harmonics h = harmonics(n);
    if (n < 2 || h.a1 <= 0.0) {
        ThetaS = ThetaSSD = 0.0;
        return ThetaS;
    }
    const double s = S;
    ThetaS = s / h.a1;
    ThetaSSD = std::sqrt((h.a2 * s * s + h.a1 * h.a1 * s) / ((h.a2 + h.a1 * h.a1) * h.a1 * h.a1));
    return ThetaS;
}

double& PopGenetics::theta_pi(double const& pi)
{
    const double n = SampleSize;
    if (n < 2.0) {
        ThetaPi = ThetaPiSD = 0.0;
        return ThetaPi;
    }
    const double b1 = (n + 1.0) / (3.0 * (n - 1.0));
    const double b2 = 2.0 * (n * n + n + 3.0) / (9.0 * n * (n - 1.0));
    ThetaPi = pi;
    ThetaPiSD = std::sqrt(b1 * pi + b2 * pi * pi);
    return ThetaPi;
}

bool PopGenetics::tajima_d_defined(int n, double S)
{
    return n > 3 && S > 0.0;
}

// A difference below 1e-15 is D = 0 without a verdict on the P-value.
double& PopGenetics::tajimaD(int const& n, double const& pi, double const& S)
{
    if (!tajima_d_defined(n, S)) {
        TajimaD = 0.0;
        TajimaDPValue = -1.0;
        return TajimaD;
    }
    TajimaTerms t = tajima_terms(n);
    const double d = pi - S / t.a1;
    TajimaD = std::fabs(d) < 1e-15 ? 0.0 : d / std::sqrt(t.e1 * S + t.e2 * S * (S - 1.0));
    return TajimaD;
}

// The statistic of each simulated replicate: no rounding rule and no test of e2.
double& PopGenetics::fast_tajimaD(int const& n, double const& pi, double const& S)
{
    TajimaTerms t = tajima_terms(n);
    const double V = t.e1 * S + t.e2 * S * (S - 1.0);
    if (S <= 0.0 || !(V > 0.0)) {
        TajimaD = 0.0;
        TajimaDPValue = -1.0;
        return TajimaD;
    }
    TajimaD = (pi - S / t.a1) / std::sqrt(V);
    return TajimaD;
}

double PopGenetics::k_est(double const& theta, int const& n)
{
    ExpNumAlleles = 0.0;
    if (theta <= 0.0) {
        ExpNumAlleles = 1.0;
        return 1.0;
    }
    const int added = n < kTermsAdded ? n : kTermsAdded;
    for (int i = 0; i < added; ++i)
        ExpNumAlleles += theta / (theta + i);
    // theta may be far larger than n: the difference of psi is taken without cancellation.
    if (n > added)
        ExpNumAlleles += theta * digamma_difference(theta + added, n - added);
    return ExpNumAlleles;
}

// An infinite theta makes every gene copy an allele of its own: K = n.
double PopGenetics::proba_exactly_k(int const& k, int const& n, double const& theta)
{
    if (theta <= 0.0)
        return k == 1 ? 1.0 : 0.0;
    if (std::isinf(theta))
        return k == n ? 1.0 : 0.0;
    if (k > n)
        return 0.0;
    const EwensTerms terms(n, theta);
    return static_cast<double>(std::exp(terms.log_p(k, log_b(n, k))));
}

long double PopGenetics::proba_less_than_k(int const& k, int const& n, double const& theta)
{
    if (theta <= 0.0)  // every gene copy carries the same allele
        return k > 1 ? 1.0L : 0.0L;
    if (std::isinf(theta))
        return k > n ? 1.0L : 0.0L;
    const EwensTerms terms(n, theta);
    LogSum sum;
    const int last = k - 1 < n ? k - 1 : n;  // no sample has more alleles than gene copies
    for (int i = 1; i <= last; ++i)
        sum.add(terms.log_p(i, log_b(n, i)));
    const long double p = sum.value();
    if (p < 0.0L)
        return 0.0L;
    return p > 1.0L ? 1.0L : p;
}

// Each probability from its own side: P(K < k) is summed directly; P(K >= k) is 1 - P(K < k)
// unless it is small, then summed directly too.
long double PopGenetics::log_odds_at_least_k(int const& k, int const& n, double const& theta)
{
    constexpr long double infinite = std::numeric_limits<long double>::infinity();
    if (theta <= 0.0)
        return k > 1 ? -infinite : infinite;
    if (std::isinf(theta))
        return k > n ? -infinite : infinite;
    const EwensTerms terms(n, theta);
    LogSum less;
    for (int i = 1; i < k && i <= n; ++i)
        less.add(terms.log_p(i, log_b(n, i)));
    const long double log_less = less.log();
    if (log_less < std::log1p(-kSmallTail))
        return std::log1p(-std::exp(log_less)) - log_less;
    return log_upper_tail(k, n, terms) - log_less;
}

// E(theta) = k solved by bisection; the interval bounds theta by Ewens' distribution of the
// number of alleles: P(K < k) = alpha/2 above, P(K <= k) = 1 - alpha/2 below.
double& PopGenetics::theta_k(int const& n, int const& k, double const& alpha,
                             bool& limits_computed)
{
    limits_computed = false;
    if (k < 2) {
        ThetaK = ThetaKLow = ThetaKHigh = 0.0;
        return ThetaK;
    }
    if (k >= n) {  // no finite theta expects every gene copy to differ
        ThetaK = ThetaKLow = ThetaKHigh = -1.0;
        return ThetaK;
    }
    double low = 0.1, high = 10.0;
    for (int step = 0; step < 10000 && k_est(low, n) > k; ++step)
        low /= 10.0;
    for (int step = 0; step < 10000 && k_est(high, n) < k; ++step)
        high *= 10.0;
    double mid = low;
    for (int step = 0; step < 10000 && high - low > 1e-7; ++step) {
        mid = (high + low) * 0.5;
        if (k_est(mid, n) > k)
            high = mid;
        else
            low = mid;
    }
    ThetaK = mid;

    // Limits not computed are -1.0, never a placeholder interval.
    ThetaKLow = ThetaKHigh = -1.0;
    if (!grow_B_num_mat(n, k))
        return ThetaK;
    const double half = alpha / 2.0;
    ThetaKHigh = decreasing_root(
        [&](double t) { return static_cast<double>(proba_less_than_k(k, n, t)); }, half, ThetaK);
    ThetaKLow = decreasing_root(
        [&](double t) { return static_cast<double>(proba_less_than_k(k + 1, n, t)); }, 1.0 - half,
        ThetaK);
    limits_computed = true;
    return ThetaK;
}
