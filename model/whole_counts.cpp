/*
 * Rounds counts read from project files to whole numbers and keeps, per sample block, the first
 * count that was not whole and how many there were. half_unit_of gives the tolerance that the
 * digits of a number's text imply; take compares the scaled count with its rounding within that
 * tolerance and records any miss. report then writes one warning for the block, to the log and,
 * when open, to the results. Each count of a block must pass through take before report is called.
 */
#include "model/whole_counts.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "app/glbobj.h"
#include "core/errors.h"
#include "core/xml.h"

namespace {

// Half a unit of the last digit of a number's text: 0.005 for "2.95", 0.5
// for "3", 0.05 for "25e-1"; the exponent marker is any of e, E, d, D, as the
// project readers take it.
double half_unit_of(std::string const& text)
{
    std::size_t marker = text.find_first_of("eEdD");
    std::size_t dot = text.find('.');
    long decimals = 0;
    // Without an exponent marker is npos, so any dot counts and decimals run to the end of the
    // text.
    if (dot != std::string::npos && dot < marker)
        decimals = static_cast<long>((marker == std::string::npos ? text.size() : marker) - dot - 1);
    long exponent = marker == std::string::npos ? 0 : std::strtol(text.c_str() + marker + 1, nullptr, 10);
    return 0.5 * std::pow(10.0, static_cast<double>(exponent - decimals));
}

const int NOT_WHOLE_COUNT = 227;

}  // namespace

int whole_count(double count)
{
    // Written negated so that NaN also gives 0.
    if (!(count >= 0.5))
        return 0;
    // Casting a value this large to int would overflow.
    if (count >= INT_MAX)
        return INT_MAX;
    return static_cast<int>(std::floor(count + 0.5));
}

int WholeCounts::take(std::string const& text, double value, double scale, std::string const& record)
{
    const double count = value * scale;
    const int whole = whole_count(count);
    // The slack covers the binary form of the text ("0.7" times 10).
    const double rounding = half_unit_of(text) * scale + 1e-9 * std::max(1.0, count);
    // "0.333" with scale 3: count 0.999, whole 1, slack about 0.0015, so it is whole. "2.95" with
    // scale 1: the gap to 3 is 0.05, which exceeds 0.005.
    if (std::fabs(count - whole) <= rounding)
        return whole;
    // Post-increment: only the first miss is recorded, and later ones are just counted.
    if (not_whole++ == 0) {
        std::ostringstream shown;
        shown.precision(10);
        shown << count;
        first_count = shown.str();
        first_record = record;
        first_whole = whole;
    }
    return whole;
}

void WholeCounts::report(const char* where, std::string const& sample, bool genotypic) const
{
    if (not_whole == 0)
        return;
    const char* unit = genotypic ? (first_whole == 1 ? "individual" : "individuals")
                                 : (first_whole == 1 ? "gene copy" : "gene copies");
    std::ostringstream detail;
    detail << "Sample \"" << sample << "\": the count " << first_count << " of " << first_record
           << " is not a whole number: " << first_whole << ' ' << unit << " kept";
    if (not_whole > 1)
        detail << " (" << not_whole - 1 << " more count(s) of the sample taken to the nearest "
               << "whole number)";
    E.error(WARNING, where, NOT_WHOLE_COUNT);
    *_ZOS_ << '\t' << detail.str() << std::endl;
    if (E.log_open && E.results_stream != nullptr)
        *E.results_stream << '\t' << xml_escape(detail.str().c_str(), xmlOutput) << '\n';
}
