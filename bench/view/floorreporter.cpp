/*
 * Passes each batch of runs on to the console output while keeping the lowest time seen per
 * benchmark, then judges every rule against those times at the end. The verdict is settled only
 * once Finalize has run, since it starts as true and is lowered there.
 */
#include "floorreporter.h"

#include <algorithm>
#include <cstdio>

namespace vtme::bench {

void FloorReporter::ReportRuns(const std::vector<Run> &runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
        // Aggregate rows such as mean or median are skipped, as they are not measurements of their
        // own.
        if (run.run_type != Run::RT_Iteration || run.error_occurred)
            continue;
        const std::string name = run.run_name.function_name;
        // The adjusted time is per iteration in the run's own unit; 2.5 microseconds becomes 2500
        // ns, so figures in different units compare.
        const double ns =
            run.GetAdjustedRealTime() * (run.time_unit == benchmark::kNanosecond    ? 1.0
                                         : run.time_unit == benchmark::kMicrosecond ? 1e3
                                                                                    : 1e6);
        auto [it, inserted] = mBestNs.try_emplace(name, ns);
        if (!inserted)
            it->second = std::min(it->second, ns);
    }
}

void FloorReporter::Finalize()
{
    ConsoleReporter::Finalize();
    std::printf("\n%-28s %12s  %-28s %12s %7s %6s\n", "measured", "ns", "floor", "ns", "ratio",
                "limit");
    for (const FloorRule &rule : mRules) {
        const auto m = mBestNs.find(rule.measured);
        const auto f = mBestNs.find(rule.floor);
        if (m == mBestNs.end() || f == mBestNs.end()) {
            std::printf("%-28s (not run with its floor %s)\n", rule.measured.c_str(),
                        rule.floor.c_str());
            // A rule that lacks either side fails the whole verdict, so filtering out a benchmark
            // cannot pass unnoticed.
            mAllWithin = false;
            continue;
        }
        const double ratio = m->second / f->second;
        const bool within = ratio <= rule.limit;
        // Once false it stays false: 150 ns over a 100 ns floor is 1.50, which fails a limit of
        // 1.30 whatever later rules give.
        mAllWithin = mAllWithin && within;
        std::printf("%-28s %12.1f  %-28s %12.1f %7.2f %6.2f  %s\n", rule.measured.c_str(),
                    m->second, rule.floor.c_str(), f->second, ratio, rule.limit,
                    within ? "ok" : "OVER");
    }
    std::fflush(stdout);
}

} // namespace vtme::bench
