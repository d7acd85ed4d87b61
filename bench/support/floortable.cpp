/*
 * Collects rows of a figure and its floor, then prints them or judges them as a whole. Rows are
 * kept in the order they were added, and both the printed verdict and the overall answer come from
 * the same test, so they cannot disagree. Printing changes nothing, so the two can be asked in
 * either order.
 */
#include "floortable.h"

#include <algorithm>
#include <cstdio>

namespace vtme::bench {

// Sorts its own copy, so the caller's order stays. {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
double Median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void FloorTable::add(std::string measured, double value, std::string floor, double floorValue,
                     std::optional<double> limit, std::string unit)
{
    mRows.push_back(
        {std::move(measured), value, std::move(floor), floorValue, limit, std::move(unit)});
}

namespace {

// A ratio equal to the limit passes. With a limit set, a floor of zero or less fails before the
// division.
bool Within(double value, double floorValue, const std::optional<double> &limit)
{
    return !limit || (floorValue > 0 && value / floorValue <= *limit);
}

} // namespace

void FloorTable::print() const
{
    std::printf("\n%-30s %12s  %-30s %12s %4s %7s %6s\n", "measured", "median", "floor", "median",
                "", "ratio", "limit");
    for (const Row &row : mRows) {
        // A floor that is not positive shows ratio 0, yet a limited row still reads OVER.
        const double ratio = row.floorValue > 0 ? row.value / row.floorValue : 0;
        if (row.limit) {
            std::printf("%-30s %12.3f  %-30s %12.3f %4s %7.2f %6.2f  %s\n", row.measured.c_str(),
                        row.value, row.floor.c_str(), row.floorValue, row.unit.c_str(), ratio,
                        *row.limit, Within(row.value, row.floorValue, row.limit) ? "ok" : "OVER");
        } else {
            std::printf("%-30s %12.3f  %-30s %12.3f %4s %7.2f %6s  (information)\n",
                        row.measured.c_str(), row.value, row.floor.c_str(), row.floorValue,
                        row.unit.c_str(), ratio, "-");
        }
    }
    std::fflush(stdout);
}

bool FloorTable::allWithinLimits() const
{
    return std::all_of(mRows.begin(), mRows.end(),
                       [](const Row &row) { return Within(row.value, row.floorValue, row.limit); });
}

} // namespace vtme::bench
