/*
 * Runs benchmarks with interleaved repetitions and judges each measured one against its floor.
 * ReportRuns gathers repetition times by function name; Finalize then compares medians rule by
 * rule, so the verdict counts only after it.
 */
#include "floorreporter.h"

#include "floortable.h"

#include <cstdio>

namespace vtme::bench {

std::vector<char *> InitializeInterleaved(int argc, char **argv)
{
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char *> args(argv, argv + argc);
    // Goes ahead of the caller's flags, so the same flag on the command line is parsed later and
    // wins.
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    // Initialize removed the flags it knows and lowered count.
    args.resize(std::size_t(count));
    return args;
}

void FloorReporter::ReportRuns(const std::vector<Run> &runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
        // Aggregate rows, such as the mean, would count as extra repetitions.
        if (run.run_type != Run::RT_Iteration || run.error_occurred) {
            continue;
        }
        // Times arrive in the benchmark's own unit: 2.5 ms becomes 2.5e6 ns.
        const double ns =
            run.GetAdjustedRealTime() * (run.time_unit == benchmark::kNanosecond    ? 1.0
                                         : run.time_unit == benchmark::kMicrosecond ? 1e3
                                         : run.time_unit == benchmark::kMillisecond ? 1e6
                                                                                    : 1e9);
        mRepetitionNs[run.run_name.function_name].push_back(ns);
    }
}

void FloorReporter::Finalize()
{
    ConsoleReporter::Finalize();
    FloorTable table;
    for (const FloorRule &rule : mRules) {
        const auto m = mRepetitionNs.find(rule.measured);
        const auto f = mRepetitionNs.find(rule.floor);
        if (m == mRepetitionNs.end() || f == mRepetitionNs.end()) {
            std::printf("%s (not run with its floor %s)\n", rule.measured.c_str(),
                        rule.floor.c_str());
            // A rule missing either side fails the verdict, even if the table passes.
            mAllWithin = false;
            continue;
        }
        table.add(rule.measured, Median(m->second), rule.floor, Median(f->second), rule.limit,
                  "ns");
    }
    table.print();
    mAllWithin = mAllWithin && table.allWithinLimits();
}

} // namespace vtme::bench
