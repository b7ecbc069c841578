// H-number tables of the finite-sites mismatch distribution (Tajima 1996) and
// the binomial and trinomial weights of their rate mixtures.

#include "simulation/hnum_tables.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "core/end_reading.h"
#include "core/errors.h"
#include "core/input_file.h"
#include "core/math_functions.h"
#include "core/file_helpers.h"

namespace {

void log_text(const std::string& text)
{
    // Nothing is written when _ZOS_ is null.
    if (_ZOS_)
        *_ZOS_ << text;
}

// count * ln p, taken as 0 for no event (also when p is 0).
long double log_power(int count, double p)
{
    // A zero count gives 0 instead of 0 times minus infinity when p is 0. A positive count at p =
    // 0 gives minus infinity, so the probability comes out 0.
    return count == 0 ? 0.0L : count * std::log(static_cast<long double>(p));
}

}  // namespace

double Bin_pr::bin_prob(const int& i, const int& j, const double& p)
{
    // A j outside 0..i cannot happen, so this returns 0 before any factorial of a negative number.
    if (j > i || j < 0)
        return 0.0;
    // Works in log space with long double, ln C(i,j) + j ln p + (i-j) ln(1-p), and exponentiates
    // once, so large factorials never overflow.
    long double l = factlnl(i) - factlnl(j) - factlnl(i - j) + log_power(j, p)
                    + log_power(i - j, 1.0 - p);
    return static_cast<double>(std::exp(l));
}

int Bin_pr::create(int order, const double& p)
{
    // Clearing first means a failed allocation leaves n at 0 and the table empty.
    delete_H();
    try {
        table.assign(order + 1, std::vector<double>(order + 1, 0.0));
    } catch (const std::bad_alloc&) {
        delete_H();
        return 0;
    }
    n = order;
    // Only the lower triangle j <= i is filled; entries with j > i keep the 0 from assign.
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= i; ++j)
            table[i][j] = bin_prob(i, j, p);
    return 1;
}

double Bin_pr::at(int i, int j) const
{
    if (i < 0 || j < 0 || i > n || j > n || table.empty()) {
        log_text("BinProb: index out of range (" + std::to_string(i) + "," + std::to_string(j)
                 + ")\n");
        // Out of range, this returns the [0][0] entry rather than 0, unless the table is empty.
        return table.empty() ? 0.0 : table[0][0];
    }
    return table[i][j];
}

void Bin_pr::delete_H()
{
    table.clear();
    n = 0;
}

double MULT_pr::mult_nom_prob(const int& a, const int& b, const int& c, const double& p1,
                              const double& p2, const double& p3)
{
    // Same log-space form as bin_prob for a + b + c trials; a zero count adds no log term.
    long double l = factlnl(a + b + c) - factlnl(a) - factlnl(b) - factlnl(c) + log_power(a, p1)
                    + log_power(b, p2) + log_power(c, p3);
    return static_cast<double>(std::exp(l));
}

int MULT_pr::create(int order, const double& p1, const double& p2, const double& p3)
{
    delete_H();
    const std::size_t side = order + 1;
    try {
        // The cube holds (order+1)^3 doubles, so order 102 needs 103^3 = 1,092,727 entries.
        cube.assign(side * side * side, 0.0);
    } catch (const std::bad_alloc&) {
        delete_H();
        return 0;
    }
    n = order;
    for (int a = 0; a <= n; ++a)
        for (int b = 0; b <= n; ++b)
            for (int c = 0; c <= n; ++c)
                cube[(a * side + b) * side + c] = mult_nom_prob(a, b, c, p1, p2, p3);
    return 1;
}

double& MULT_pr::operator()(int a, int b, int c)
{
    // A reference must outlive the call, so an out-of-range access on an empty cube returns this
    // static. A write through it is seen by later such accesses.
    static double none = 0.0;
    if (a < 0 || b < 0 || c < 0 || a > n || b > n || c > n || cube.empty()) {
        log_text("H number: index out of range (" + std::to_string(a) + "," + std::to_string(b)
                 + "," + std::to_string(c) + ")\n");
        return cube.empty() ? none : cube[0];
    }
    const std::size_t side = n + 1;
    return cube[(a * side + b) * side + c];
}

void MULT_pr::delete_H()
{
    cube.clear();
    n = 0;
}

// The j-th mutation hits a new site with probability (n - k + 1) / n, or one
// of the k sites already hit.
int My_HNum::create(int sites)
{
    delete_H();
    // Rejects sites < 1 because the recursion divides by n, and rejects a negative K.
    if (sites < 1 || K < 0)
        return 0;
    try {
        H.assign(sites + 1, std::vector<double>(K + 1, 0.0));
    } catch (const std::bad_alloc&) {
        delete_H();
        return 0;
    }
    n = sites;
    // Zero mutations leave zero sites different with certainty; the rest of row 0 stays 0.
    H[0][0] = 1.0;
    for (int k = 1; k <= n; ++k)
        for (int j = k; j <= K; ++j)
            H[k][j] = ((n - k + 1) * H[k - 1][j - 1] + k * H[k][j - 1]) / n;
    return 1;
}

void My_HNum::delete_H()
{
    H.clear();
    n = 0;
}

void Ex_HNum::allocate(int dimension)
{
    H.assign(dimension, std::vector<double>(dimension, 0.0));
    size = dimension;
}

double Ex_HNum::at(int k, int m) const
{
    // Bounds come from size, not last_row or cols, so cells past the read rows inside the square
    // read 0.
    return k >= 0 && m >= 0 && k < size && m < size ? H[k][m] : 0.0;
}

void Ex_HNum::delete_H()
{
    H.clear();
    size = 0;
    cols = 1000;
    last_row = 0;
}

// White-space separated: the last row index R and the number of columns C,
// then per row its C numbers, the rest of that line, and a line starting
// with '*'. Lines are read whole, whatever their length.
int Ex_HNum::read(const char* path, int sites, bool report_separator)
{
    InputFile in(path);
    // Only a table that is not there is not found: one that cannot be
    // opened or read ends the run, naming it.
    end_run_if_read_failed(in);
    // -1 means not found, so create can tell a missing table from a malformed one (0).
    if (!in)
        return -1;
    const int read = read_table(in, sites, report_separator);
    // Looked at once more: a table that changed while read is refused.
    if (std::optional<FileFailure> failed = in.end()) {
        // The table is cleared before throwing, so no table from a changed file is kept.
        delete_H();
        throw ReadFailed(std::move(*failed));
    }
    return read;
}

int Ex_HNum::read_table(std::istream& in, int sites, bool report_separator)
{
    int R = 0, C = 0;
    // On a bad header this returns 0 before delete_H, so the previous table stays.
    if (!(in >> R >> C) || R < 0 || C < 0)
        return 0;
    delete_H();
    try {
        // A square of max(R, C) + 2: R = 10, C = 50 gives 52 x 52, enough for rows 0..R.
        allocate(std::max(R, C) + 2);
    } catch (const std::bad_alloc&) {
        delete_H();
        return 0;
    }
    std::string line;
    for (int k = 0; k <= R; ++k) {
        for (int m = 0; m < C; ++m)
            in >> H[k][m];
        // The first getline ends the line of numbers; the second must be the '*' separator.
        std::getline(in, line);
        if (!std::getline(in, line) || line.empty() || line[0] != '*') {
            if (report_separator)
                log_text("Hn: matrix line separator not found" + std::to_string(sites) + "\n");
            delete_H();
            return 0;
        }
    }
    // last_row, cols and n are set only once every row and separator has been read.
    last_row = R;
    cols = C;
    n = sites;
    return 1;
}

int Ex_HNum::create(int sites, const char* dir)
{
    // Plain concatenation, so dir needs its trailing separator: "tables/" and 40 give
    // "tables/H40.txt".
    std::string path = std::string(dir) + "H" + std::to_string(sites) + ".txt";
    int read_result = read(path.c_str(), sites, true);
    if (read_result < 0)
        log_text("Hn input data file not found for n=" + std::to_string(sites) + "\n");
    return read_result == 1 ? 1 : 0;
}

int Ex_HNum::create(const char* file, const char* dir)
{
    std::string path = std::string(dir) + file;
    int read_result = read(path.c_str(), 300, false);
    if (read_result < 0)
        log_text("Hn input data file not found for n=" + std::string(file) + "\n");
    return read_result == 1 ? 1 : 0;
}

int Ex_HNum::create(int sites, int nA, int nB, double r, Ex_HNum* A, Ex_HNum* B)
{
    if (nA + nB != sites)
        return 0;
    delete_H();
    last_row = sites + 2;
    cols = 200;
    Bin_pr bin;
    try {
        allocate(std::max(202, sites + 4));
    } catch (const std::bad_alloc&) {
        delete_H();
        return 0;
    }
    n = sites;
    // p is the chance a mutation falls in A. With nA = 10, nB = 30, r = 2: p = 20/50 = 0.4.
    const double p = r * nA / (nB + r * nA);
    // Order size keeps bin.at(m, j) in range for every m < cols.
    if (!bin.create(size, p)) {
        delete_H();
        return 0;
    }
    for (int k = 0; k <= last_row; ++k)
        for (int m = 0; m < cols; ++m) {
            double h = 0.0;
            // j mutations hit A and m - j hit B, weighted by the binomial chance of that split. i
            // sites differ in A and k - i in B, none exceeding its mutations or sites.
            for (int j = 0; j <= m; ++j) {
                double inner = 0.0;
                for (int i = 0; i <= std::min(nA, k) && i <= j; ++i)
                    if (k - i <= m - j && k - i <= nB)
                        inner += A->at(i, j) * B->at(k - i, m - j);
                if (inner != 0.0)
                    h += bin.at(m, j) * inner;
            }
            H[k][m] = h;
        }
    return 1;
}

int Ex_HNum::create(int sites, int nA, int nB, int nC, double r1, double r2, Ex_HNum* A,
                    Ex_HNum* B, Ex_HNum* C)
{
    if (nA + nB + nC != sites)
        return 0;
    delete_H();
    last_row = sites + 2;
    cols = 100;
    try {
        allocate(std::max(102, sites + 4));
    } catch (const std::bad_alloc&) {
        delete_H();
        return 0;
    }
    n = sites;
    // Normalizes the rates. For 10 sites each with r1 = r2 = 2: d = 1/35, so p1 = 20/35, p2 =
    // 10/35, p3 = 5/35.
    const double d = 1.0 / (nC / r2 + nA * r1 + nB);
    const double p1 = r1 * d * nA, p2 = nB * d, p3 = d / r2 * nC;
    // A mismatch is only logged; the mixing goes on.
    if (std::fabs(p1 + p2 + p3 - 1.0) > 1e-4)
        log_text("Error in three rate function\n");
    MULT_pr mult;
    // The order is 102, above every a, b, c <= m < cols = 100.
    if (!mult.create(std::min(102, 200), p1, p2, p3)) {
        delete_H();
        return 0;
    }
    for (int k = 0; k <= last_row; ++k)
        for (int m = 0; m < cols; ++m) {
            double h = 0.0;
            for (int a = 0; a <= m; ++a)
                for (int b = 0; a + b <= m; ++b) {
                    const int c = m - a - b;
                    double inner = 0.0;
                    // ka, kb and kc split the k differing sites among A, B and C. Each is bounded
                    // by its class size and its mutation count.
                    for (int ka = 0; ka <= std::min({nA, a, k}); ++ka)
                        for (int kb = 0; kb <= std::min({nB, b, k - ka}); ++kb) {
                            const int kc = k - ka - kb;
                            if (kc <= std::min(nC, c))
                                inner += A->at(ka, a) * B->at(kb, b) * C->at(kc, c);
                        }
                    if (inner != 0.0)
                        h += mult(a, b, c) * inner;
                }
            H[k][m] = h;
        }
    return 1;
}
