#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vtme::bench {

// The median of a set of figures (the mean of the middle two for an even count).
double Median(std::vector<double> values);

// The closing table of a benchmark: each figure beside its floor from the same
// run, their ratio, and the largest ratio that counts as fast (or small)
// enough. A row without a limit is printed for information and judged not.
class FloorTable
{
public:
    // unit names the figures' column, e.g. "ns", "ms" or "MB".
    void add(std::string measured, double value, std::string floor, double floorValue,
             std::optional<double> limit, std::string unit);
    // Prints the table to stdout.
    void print() const;
    // False when a ratio is over its limit.
    bool allWithinLimits() const;

private:
    struct Row
    {
        std::string measured;
        double value;
        std::string floor;
        double floorValue;
        std::optional<double> limit;
        std::string unit;
    };
    std::vector<Row> mRows;
};

} // namespace vtme::bench
