// Parametric bootstrap of the expansion fits of the mismatch distribution
// (Schneider and Excoffier 1999; Excoffier 2004): samples simulated under the
// fitted model are refitted, giving the P-values of the SSD and of the
// raggedness index and percentile confidence intervals.

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "analyses/popgen/pop_genetics.h"
#include "app/glbobj.h"
#include "app/settings.h"
#include "core/column.h"
#include "core/errors.h"
#include "core/xml.h"
#include "simulation/ann_missmatch.h"

// For level 0.05 and B 1000: h is 0.025, lo is 25 and up is 975. For level 0, up would be B, one
// past the last value, so it becomes B - 1.
void ann_missmatch::percentile_bounds(double level, int B, int& lo, int& up)
{
    const double h = level / 2.0;
    lo = static_cast<int>(h * B);
    up = static_cast<int>((1.0 - h) * B);
    if (up == B)
        up = B - 1;
}

// For p 0.975 and B 1000, the position is 974. For small p·B it goes below 0 and is clamped: p
// 0.025 and B 10 give (int)(-0.75), which is 0.
int ann_missmatch::summary_position(double p, int B)
{
    return std::max(static_cast<int>(p * B - 1.0), 0);
}

namespace {

// The values of one bootstrap statistic over the replicates.
struct ReplicateValues {
    std::vector<double> values;
    double mean() const
    {
        double sum = 0.0;
        for (double v : values)
            sum += v;
        return values.empty() ? 0.0 : sum / values.size();
    }
    // The position is clamped to the last stored value, so percentile positions stay in range when
    // some replicates left a position out.
    double at(int position) const
    {
        if (values.empty())
            return 0.0;
        return values[std::min<std::size_t>(position, values.size() - 1)];
    }
    void sort() { std::sort(values.begin(), values.end()); }
};

// Everything a bootstrap keeps per replicate.
struct BootstrapStore {
    // A copy of y taken before any simulation overwrites it. give_up restores y from it, and the
    // tables print it.
    std::vector<double> observed;  // observed relative frequencies by position
    std::vector<double> sums;      // summed simulated frequencies by position
    // Each list reserves B + 1 values, so pushing at most B accepted replicates does not
    // reallocate.
    std::vector<ReplicateValues> positions;  // simulated frequency by position
    ReplicateValues parameters[3];
    ReplicateValues polym_sites;
    ReplicateValues mean_diffs;
    int ssd_exceeded = 0;
    int raggedness_exceeded = 0;
    int not_converged = 0;  // replicates whose refit did not converge

    BootstrapStore(const double* y, int nc, int B)
        : observed(y, y + nc), sums(nc, 0.0), positions(nc)
    {
        for (auto& p : positions)
            p.values.reserve(B + 1);
        for (auto& p : parameters)
            p.values.reserve(B + 1);
        polym_sites.values.reserve(B + 1);
        mean_diffs.values.reserve(B + 1);
    }
};

void print_goodness_of_fit(std::ostream& out, double obs_ssd, double p_ssd, double raggedness,
                           double p_raggedness)
{
    out << std::fixed << std::setprecision(8);
    out << "\nTest of goodness-of-fit:"
        << "\n------------------------\n"
        << "\n         Sum of Squared deviation: " << std::setw(10) << obs_ssd
        << "\n          P(Sim. Ssd >= Obs. Ssd): " << std::setw(10) << p_ssd
        << "\n    Harpending's Raggedness index: " << std::setw(10) << raggedness
        << "\n        P(Sim. Rag. >= Obs. Rag.): " << std::setw(10) << p_raggedness << "\n";
}

TXmlTag sample_tag(my_string const& name, my_string const& sample)
{
    TXmlTag tag(name.str);
    tag.attribute = "pop";
    tag.value = sample;
    return tag;
}

// A row of counts of pairs, each cell apart from the one before however wide.
void print_row(std::ostream& out, std::initializer_list<double> values)
{
    for (double v : values)
        out << Column{13} << v;
    out << "\n";
}

}  // namespace

bool ann_missmatch::run_bootstrap(BootstrapModel const& model, double* x, double* y, double* e,
                                  int n, int nc, std::ostream& out, std::int64_t pairs,
                                  double quantiles[3][4])
{
    const int B = num_boot;
    p_ssd = 0.0;
    std::unique_ptr<BootstrapStore> store;
    try {
        // The store is allocated on the heap so a failed allocation is caught here. The run then
        // ends with error set before anything is simulated.
        store = std::make_unique<BootstrapStore>(y, nc, B);
    } catch (const std::bad_alloc&) {
        log_line((std::string(model.where) + ": Unable to allocate enough memory...\n").c_str());
        log_line("exiting\n");
        error = 1;
        return false;
    }
    // Computed on the observed y before the loop replaces it with simulated distributions.
    const double m_obs = calc_mean_mssm(x, y, nc);
    const std::array<double, 3> fitted = model.parameters();
    // Restores the fitted parameters and the observed distribution, and sets num_boot to 0 so the
    // run reports no bootstrap.
    auto give_up = [&](const char* note) {
        model.set_parameters(fitted);
        std::copy(store->observed.begin(), store->observed.end(), y);
        if (out.good())
            out << note;
        num_boot = 0;
        return false;
    };
    if (!pop->SimTree.allocate_tree(static_cast<int>(pop->SampleSize)))
        return give_up("\nThe sample's genealogy cannot be simulated: no parametric bootstrap\n");

    int accepted = 0;
    // Attempts whose simulation fails are retried, up to ten times B: 10,000 attempts for B 1000.
    const long max_attempts = 10L * B;
    for (long attempt = 0; accepted < B && attempt < max_attempts; ++attempt) {
        settings::global_work_done += 1.0;
        settings::print_message();
        // A stop request ends the run with the fitted parameters back but without writing any
        // table.
        if (set && set->stop_requested) {
            model.set_parameters(fitted);
            return false;
        }
        // The previous refit moved the parameters, so each replicate is simulated from the fitted
        // values again.
        model.set_parameters(fitted);
        if (!model.simulate(x, y))
            continue;
        const double r_sim = compute_raggedness_index(x, y, n);
        // Each refit starts from the observed fit, like the search on the observed sample.
        model.set_parameters(fitted);
        if (!model.refit(x, y, n))
            ++store->not_converged;
        ++accepted;
        // Ties count as exceeding, matching the printed P(Sim. Ssd >= Obs. Ssd).
        if (ssd >= obs_ssd)
            ++store->ssd_exceeded;
        if (r_sim >= raggedness)
            ++store->raggedness_exceeded;
        const std::array<double, 3> refitted = model.parameters();
        for (int p = 0; p < 3; ++p)
            store->parameters[p].values.push_back(refitted[p]);
        store->polym_sites.values.push_back(sim_polym_sites);
        store->mean_diffs.values.push_back(calc_mean_mssm(x, y, nc));
        // Only values up to 1 are stored. Position 0 holds no class, so its values are kept but
        // never summed into the mean table.
        for (int u = 0; u < nc; ++u)
            if (y[u] <= 1.0) {
                store->positions[u].values.push_back(y[u]);
                if (u >= 1)
                    store->sums[u] += y[u];
            }
    }
    if (accepted == 0)
        return give_up("\nParametric bootstrap failed: no sample could be simulated\n");
    if (accepted < B && out.good())
        out << "\nNote: only " << accepted << " of " << B
            << " samples could be simulated within " << max_attempts
            << " attempts; the bootstrap uses these.\n";

    for (auto& p : store->parameters)
        p.sort();
    store->polym_sites.sort();
    store->mean_diffs.sort();
    num_boot = accepted;
    // For example, 37 of 1000 accepted replicates at or above the observed SSD give p_ssd 0.037.
    p_ssd = static_cast<double>(store->ssd_exceeded) / accepted;
    const double p_raggedness = static_cast<double>(store->raggedness_exceeded) / accepted;
    model.set_parameters(fitted);

    print_goodness_of_fit(out, obs_ssd, p_ssd, raggedness, p_raggedness);
    out << "     Refits that did not converge: " << std::setw(10) << store->not_converged
        << " of " << accepted << "\n";

    out << "\nMismatch distributions:" << model.distributions_rule;
    TXmlTag table = sample_tag(model.xml_name, name);
    if (xmlOutput)
        out << table.open() << "\n";
    const char* rule53 = "-----------------------------------------------------\n";
    out << rule53 << "        #Diff     Observed    Simulated   Model Freq.\n" << rule53;
    out << std::setprecision(1);
    for (int k = 1; k <= n; ++k) {
        const std::size_t values = store->positions[k].values.size();
        // Frequencies are scaled to counts of pairs: a mean frequency of 0.1 with 4950 pairs
        // prints 495. A position with no stored value prints its sum, which is 0.
        const double mean_sim = values ? store->sums[k] / values : store->sums[k];
        print_row(out, {x[k], store->observed[k] * pairs, mean_sim * pairs, e[k] * pairs});
    }
    out << rule53;
    if (xmlOutput)
        out << table.close() << "\n";

    summary_values[0] = obs_ssd;
    summary_values[1] = p_ssd;
    summary_values[2] = raggedness;
    summary_values[3] = p_raggedness;
    // The positions are sorted only now, because the table above uses their sums, which do not
    // depend on order.
    for (auto& p : store->positions)
        p.sort();

    const std::string rule91(91, '-');
    const std::string rule65(65, '-');
    // alpha keeps the last level, 0.10, after the loop.
    for (double level : {0.01, 0.05, 0.10}) {
        alpha = level;
        int lo = 0, up = 0;
        percentile_bounds(level, accepted, lo, up);
        out << "\n\nConfidence intervals (Percentile method):\t alpha=\t" << std::setprecision(3)
            << alpha << "\nBased on " << accepted << " replicates\n\n";
        out << rule91 << "\n"
            << "                  Variable:       Est. val:     Low. bound:      Up. bound:     Mean Value:\n"
            << rule91 << "\n";
        auto row = [&](const char* label, double estimate, ReplicateValues const& list) {
            out << std::setw(26) << label << std::setw(16) << estimate << std::setw(16)
                << list.at(lo) << std::setw(16) << list.at(up) << std::setw(16) << list.mean()
                << "\n";
        };
        for (int p = 0; p < 3; ++p)
            row(model.labels[p], fitted[p], store->parameters[p]);
        row("Mean No. of pairwise diff.", m_obs, store->mean_diffs);
        out << std::setw(26) << "No. pol. sites:" << std::setw(16) << obs_polym_sites
            << std::setw(16) << static_cast<int>(store->polym_sites.at(lo)) << std::setw(16)
            << static_cast<int>(store->polym_sites.at(up)) << std::setw(16)
            << store->polym_sites.mean() << "\n";
        out << rule91 << "\n" << model.region_title;
        char level_text[32];
        // The level is appended to the element stem, for example "_0.050000" for 0.05.
        std::snprintf(level_text, sizeof level_text, "_%f", alpha);
        my_string ci_name(model.xml_ci_name);
        ci_name += level_text;
        TXmlTag region = sample_tag(ci_name, name);
        if (xmlOutput)
            out << region.open() << "\n";
        out << rule65 << "\n"
            << "        #Diff     Observed    Low. bound  Up. bound   Model Freq.\n"
            << rule65 << "\n";
        out << std::setprecision(1);
        // These rows stop at num_positions - 1, the observed distribution's last SSD position,
        // while the table above runs to n.
        for (int k = 1; k < num_positions; ++k) {
            ReplicateValues const& list = store->positions[k];
            print_row(out, {x[k], store->observed[k] * pairs, list.at(lo) * pairs,
                            list.at(up) * pairs, e[k] * pairs});
        }
        out << rule65 << "\n";
        if (xmlOutput)
            out << region.close() << "\n";
    }

    // The quantile positions come from summary_position. With 1000 accepted values, 0.975 reads
    // sorted index 974.
    const double levels[4] = {0.025, 0.05, 0.95, 0.975};
    for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 4; ++q)
            quantiles[p][q] = store->parameters[p].at(summary_position(levels[q], accepted));
    out << "\n";
    return true;
}
