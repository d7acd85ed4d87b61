#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace vtme::bench {

// A measured benchmark, the benchmark that is its floor, and the largest
// ratio of their times that counts as fast enough.
struct FloorRule
{
    std::string measured;
    std::string floor;
    double limit;
};

// The console output, plus a closing table with each figure beside its floor
// (median time per iteration over the repetitions of each, from the same run:
// one lucky repetition of either side does not decide the verdict).
class FloorReporter : public benchmark::ConsoleReporter
{
public:
    explicit FloorReporter(std::vector<FloorRule> rules) : mRules(std::move(rules)) {}
    void ReportRuns(const std::vector<Run> &runs) override;
    void Finalize() override;
    // False when a ratio is over its limit or a figure is missing.
    bool allWithinLimits() const { return mAllWithin; }

private:
    std::vector<FloorRule> mRules;
    std::map<std::string, std::vector<double>> mRepetitionNs;
    bool mAllWithin = true;
};

// Google Benchmark's Initialize with the repetitions of every benchmark shuffled
// together, so that a figure and its floor see the same machine state (a flag
// given on the command line still wins). Answers the arguments left, the
// program's name first.
std::vector<char *> InitializeInterleaved(int argc, char **argv);

} // namespace vtme::bench
