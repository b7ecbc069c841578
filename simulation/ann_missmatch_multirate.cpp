// The older sudden-expansion fit for sites evolving at two, three or
// Gamma-distributed rates (Schneider and Excoffier 1999): the expected
// mismatch distribution for a finite number of sites combines the
// probability P(m) of m mutations between two genes under the sudden
// expansion (Rogers and Harpending 1992) with the H-number tables, the
// probability that m mutations leave k sites different (Tajima 1996).

#include <algorithm>
#include <cmath>
#include <limits>

#include "simulation/ann_missmatch.h"
#include "core/output_file.h"

namespace {

// F_m(theta) = theta^m / (theta + 1)^(m + 1), the number of mutations between
// two genes at equilibrium.
double F(double theta, int m)
{
    return std::exp(m * std::log(theta / (theta + 1.0)) - std::log(theta + 1.0));
}

}  // namespace

void ann_missmatch::solve_least_square(std::istream&, std::ostream& out, const int& replicates)
{
    FitArrays a;
    if (!start_fit(a, out))
        return;
    // The ten added positions are zero, because start_fit zeroes the arrays. They enter the SSD
    // and the raggedness as empty classes. The cap at max_classes - 1 keeps position n inside the
    // max_classes + 10 slots.
    a.n = std::min(a.n + 10, max_classes - 1);
    num_boot = replicates;
    // Null when there is no summary stream or it has failed. It is used only for the progress
    // lines.
    std::ostream* summary = summary_stream && summary_stream->good() ? summary_stream.get() : nullptr;
    if (model >= 2 && model <= 4 && summary) {
        const char* title = model == 2   ? "\nBuilding the two-rate matrix with:"
                            : model == 3 ? "\nBuilding the tree-rate matrix with:"
                                         : "\nBuilding the four-rate matrix with:";
        *summary << title << "\n\tm1=" << m1 << "\n\tm2=" << m2 << "\n\tm3=" << m3
                 << "\n\tr=" << rate_ratio << "\n\tr1=" << rate_ratio1 << "\n\tr2=" << rate_ratio2
                 << "...";
    }
    const char* dir = h_dir.c_str();
    bool built = false;
    // The && chains stop at the first table that cannot be built, so later tables are not
    // attempted. Any failure returns before anything is written to out.
    if (model == 2 || model == 3)
        built = H1.create(m1, dir) && H2.create(m2, dir)
                && H_mix.create(m1 + m2, m1, m2, rate_ratio, &H1, &H2);
    else if (model == 4)
        built = H1.create(m1, dir) && H2.create(m2, dir) && H3.create(m3, dir)
                && H_mix.create(m1 + m2 + m3, m1, m2, m3, rate_ratio1, rate_ratio2, &H1, &H2, &H3);
    else if (model == 5)
        built = H_mix.create(h_file.c_str(), dir);
    if (!built)
        return;
    if (model >= 2 && model <= 4 && summary)
        *summary << "done!";
    if (model == 5)
        out << "We used the gamarate-rate model with following H-file: " << h_file << "\n";
    else
        out << "We used the " << model << "-rate model\n";
    out << "Initial parameter values:\n";
    print_multirate_parameters(out, a.x, a.y, a.n);
    // The return value is not used. hook_jeeves sets not_converged itself and leaves the SSD at
    // the final parameters in ssd.
    hook_jeeves(a.x, a.y, a.n, max_steps, epsilon);
    obs_ssd = ssd;
    out << "After estimation:\n";
    print_multirate_parameters(out, a.x, a.y, a.n);
    make_xl_file(a.x, a.y, a.e, a.n, out);
    // The raggedness is taken on the relative frequencies over all n positions, including the ten
    // empty ones, so the observed and simulated raggedness are compared on the same span.
    if (num_boot > 0 && !error) {
        raggedness = compute_raggedness_index(a.x, a.y, a.n);
        // nc is max_classes, so the bootstrap keeps every array slot rather than only the n fitted
        // positions.
        make_bootstrap(a.x, a.y, a.e, a.n, max_classes, out, a.pairs);
    }
}

void ann_missmatch::print_multirate_parameters(std::ostream& out, double* x, double* y, int n)
{
    out << "\t m1:\t" << m1 << "\n\t m2:\t" << m2 << "\n\t m3:\t" << m3 << "\n";
    if (model == 4)
        out << "\t r1:\t" << rate_ratio1 << "\n\t r2:\t" << rate_ratio2 << "\n";
    else
        out << "\t r:\t" << rate_ratio << "\n";
    out << "\t alpha:\t" << gamma_shape << "\n\t Transition rate:\t" << transition_prob
        << "\n\t mu:\t" << theta1 * 0.5 / N << "\n\t n:\t" << sample_size << "\n\t N:\t" << N
        << "\n\t Tau:\t" << tau << "\n\t Theta0:\t" << theta0 << "\n\t Theta1:\t" << theta1;
    // f_S2Rate rebuilds P(m) from the current parameters, so the SSD printed before and after the
    // search matches the values shown above it.
    out << "\n\t SSd:\t" << f_S2Rate(x, y, n) << "\n";
}

int ann_missmatch::hook_jeeves(double* x, double* y, const int& n, const int& steps,
                               const double& eps)
{
    const std::function<double()> sum = [&] { return f_S2Rate(x, y, n); };
    int completed = 0;
    double D = 0.0;
    // The fields are, in order: steps 5 for theta1, 1 for theta0 and 1 for tau; D 1; shrink 0.5;
    // grow 4; and an infinite theta1 bound, so theta1 is never clamped here.
    const bool converged =
        coordinate_search({5.0, 1.0, 1.0, 1.0, 0.5, 4.0, std::numeric_limits<double>::infinity()},
                          sum, steps, eps, completed, D);
    if (!converged) {
        if (summary_stream && summary_stream->good())
            *summary_stream << " no convergence after " << completed << " steps\n";
        not_converged = 1;
    }
    // The SSD is evaluated at the parameters the search left, whether or not it converged.
    ssd = sum();
    return converged ? 1 : 0;
}

int ann_missmatch::init_f_i_exp_vect(const double& threshold, int& M)
{
    // -1 means no probability was kept. f_S2Rate then skips its inner sum and every class expects
    // 0.
    M = -1;
    // A count of 0 computes nothing but applies f_i_exp's guards (theta0 and tau above 0, theta1
    // at least theta0) before F uses the parameters.
    expected_distribution(0, nullptr);  // the guards of f_i_exp on the parameters
    const int capacity = std::min<int>(1000, static_cast<int>(wat_vector.size()));
    int terms = 0;
    for (; terms < capacity; ++terms) {
        const double p0 = F(theta0, terms), p1 = F(theta1, terms);
        // The F terms run at a threshold a thousand times lower than P(m). With f_S2Rate's 5e-6,
        // they stop only once both are at or below 5e-9.
        if (p0 <= threshold * 0.001 && p1 <= threshold * 0.001)
            break;
        mut_probs0[terms] = p0;
        mut_probs1[terms] = p1;
    }
    if (terms == 0)
        return 0;
    std::vector<double> expected(terms);
    expected_distribution(terms, expected.data());
    // Copying stops at the first P(m) at or below threshold, and M is the last index copied. For P
    // = 0.3, 0.2, 1e-6, ... with threshold 5e-6, M is 1.
    for (int m = 0; m < terms && expected[m] > threshold; ++m) {
        wat_vector[m] = expected[m];
        M = m;
    }
    // If every computed term is still above threshold, the tail beyond the vector is cut off, so
    // the result is 0. M and wat_vector are kept all the same.
    if (M == terms - 1) {
        if (summary_stream && summary_stream->good())
            *summary_stream << "Watterson vector too small\n";
        return 0;
    }
    return 1;
}

double ann_missmatch::f_S2Rate(double* x, double* y, const int& n)
{
    if (wat_vector.empty())
        return 1.0;
    int M = -1;
    init_f_i_exp_vect(5e-6, M);
    // The table needs a column for each m up to M and rows up to n - 1, the largest class x[k] = k
    // - 1 that is summed.
    if (H_mix.cols < M + 1 || H_mix.last_row + 1 < n) {
        if (summary_stream && summary_stream->good())
            *summary_stream << "The H matrices are not big enough  \n";
        return 10.0;
    }
    double sum = 0.0;
    for (int k = 1; k < n; ++k) {
        const int j = static_cast<int>(x[k]);
        double expected = 0.0;
        // The sum starts at m = j because fewer than j mutations cannot make j sites differ.
        for (int m = std::max(j, 0); m <= M; ++m) {
            const double next = expected + wat_vector[m] * H_mix.at(j, m);
            // Accumulation ends at the first term that would make the sum negative, so the
            // expected frequency stays at least 0.
            if (next < 0.0)
                break;
            expected = next;
        }
        const double d = expected - y[k];
        sum += d * d;
    }
    return sum;
}

double ann_missmatch::f_i_exp_2r(const int& i)
{
    const int columns = H_mix.cols;
    if (i < 0 || i >= columns)
        return 0.0;
    std::vector<double> expected(columns);
    // P(m) is computed over all the table's columns, but the sum below stops at the first m whose
    // P(m) is at most 1e-5.
    expected_distribution(columns, expected.data());
    double sum = 0.0;
    for (int m = i; m < columns && expected[m] > 1e-5; ++m) {
        const double next = sum + H_mix.at(i, m) * expected[m];
        if (next < 0.0)
            break;
        sum = next;
    }
    return std::max(sum, 0.0);
}

int ann_missmatch::conj_grad(double* x, double* y, const int& n, const int& steps,
                             const double& eps)
{
    if (!x)
        return 0;
    return static_cast<int>(x[0] + y[0] + n + steps + eps);
}

// The grid overwrites tau, theta0 and theta1 in the object: tau runs 0.4 .. 8, both thetas 0.05 ..
// 1, in 8000 lines. The parameters end at tau 8 and theta0 = theta1 = 1.
void ann_missmatch::plot_fS(double* x, double* y, const int& n)
{
    OutputFile plot("plot_out.xl");
    for (int i = 1; i <= 20; ++i) {
        tau = 0.4 * i;
        plot << "tau=\t" << tau << "\n\n";
        for (int j = 1; j <= 20; ++j)
            for (int l = 1; l <= 20; ++l) {
                theta0 = 0.05 * j;
                theta1 = 0.05 * l;
                plot << theta0 << "\t" << theta1 << "\t" << f_S2Rate(x, y, n) << "\n";
            }
    }
}

void ann_missmatch::make_xl_file(double* x, double*, double* e, const int& n, std::ostream& out)
{
    out << "Estimated parameters:" << "\n"
        << "\t" << "Tau=\t" << tau << "\n"
        << "\t" << "Theta0=\t" << theta0 << "\n"
        << "\t" << "Theta1=\t" << theta1 << "\n\n";
    // Positions 1 .. n hold classes k - 1. The expectation is the same finite-sites sum as in
    // f_S2Rate, but with f_i_exp_2r's cut at 1e-5.
    for (int k = 1; k <= n; ++k)
        e[k] = f_i_exp_2r(static_cast<int>(x[k]));
}
