// Start-up of the whole editor process beside two floors, all run offscreen
// from the spawn until their first frame is painted (see firstpaint.h):
//
//   empty widget   an empty QWidget of the editor's size; it draws no text, so
//                  it never starts the font machinery
//   floor window   a plain window that does what the editor's first frame needs
//                  and no more: four tool bars with 25 icon buttons, a status
//                  bar with two panels of text, an 832 x 608 image in a scroll
//                  area (startup_window.cpp)
//
// Each iteration starts one of each, so that drifts of the machine touch all
// alike. The second benchmark runs each until it is settled: its event loop
// has first run dry after the first frame, so whatever the program queues
// past its first paint counts (the editor makes its file dialogs at their
// first use, so neither floor makes any). Its peak memory is the idle memory.
// The closing table prints each median beside its floor's; exit status 1 when
// a ratio is over its limit.
#include "floortable.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <spawn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char **environ;

using vtme::bench::Median;

namespace {

constexpr double EmptyTimeLimit = 2.2; // editor time at most this many empty-widget times
constexpr double WindowTimeLimit = 1.05;
constexpr double SettledWindowTimeLimit = 1.0;
constexpr double EmptyMemoryLimit = 1.5; // idle memory, settled

struct Run
{
    double seconds = 0;
    double maxRssMb = 0;
};

// Medians of each probe, per benchmark, for the closing table.
struct Figures
{
    std::vector<double> editorTime, emptyTime, windowTime, editorRss, emptyRss, windowRss;
};
Figures gFirstFrame;
Figures gSettled;

std::vector<char *> OffscreenEnvironment(std::vector<std::string> &storage)
{
    storage.clear();
    for (char **entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "QT_QPA_PLATFORM=", 16) != 0) {
            storage.emplace_back(*entry);
        }
    }
    storage.emplace_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char *> env;
    for (std::string &s : storage) {
        env.push_back(s.data());
    }
    env.push_back(nullptr);
    return env;
}

Run RunOnce(const char *program, const char *argument = nullptr)
{
    std::vector<std::string> storage;
    std::vector<char *> env = OffscreenEnvironment(storage);
    std::string path = program;
    std::string arg = argument != nullptr ? argument : "";
    char *argv[] = {path.data(), argument != nullptr ? arg.data() : nullptr, nullptr};

    const auto begin = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, env.data()) != 0) {
        std::perror(program);
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s did not end cleanly\n", program);
        std::exit(1);
    }
    const auto end = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(end - begin).count(), usage.ru_maxrss / 1024.0};
}

void RunAll(benchmark::State &state, Figures &figures, const char *argument)
{
    for (auto _ : state) {
        const Run empty = RunOnce(VTME_PROBE_EMPTY, argument);
        const Run window = RunOnce(VTME_PROBE_WINDOW, argument);
        const Run editor = RunOnce(VTME_PROBE_EDITOR, argument);
        state.SetIterationTime(editor.seconds);
        figures.emptyTime.push_back(empty.seconds * 1e3);
        figures.windowTime.push_back(window.seconds * 1e3);
        figures.editorTime.push_back(editor.seconds * 1e3);
        figures.emptyRss.push_back(empty.maxRssMb);
        figures.windowRss.push_back(window.maxRssMb);
        figures.editorRss.push_back(editor.maxRssMb);
    }
    state.counters["editor_ms"] = Median(figures.editorTime);
    state.counters["window_ms"] = Median(figures.windowTime);
    state.counters["empty_ms"] = Median(figures.emptyTime);
    state.counters["editor_MB"] = Median(figures.editorRss);
    state.counters["window_MB"] = Median(figures.windowRss);
}

void BM_StartUpToFirstPaint(benchmark::State &state)
{
    RunOnce(VTME_PROBE_EMPTY); // warm the file cache for all three
    RunOnce(VTME_PROBE_WINDOW);
    RunOnce(VTME_PROBE_EDITOR);
    RunAll(state, gFirstFrame, nullptr);
}

void BM_StartUpSettled(benchmark::State &state)
{
    RunAll(state, gSettled, "settled");
}

BENCHMARK(BM_StartUpToFirstPaint)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpSettled)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    vtme::bench::FloorTable table;
    const Figures &f = gFirstFrame;
    if (!f.editorTime.empty()) {
        table.add("editor to first frame", Median(f.editorTime), "empty widget",
                  Median(f.emptyTime), EmptyTimeLimit, "ms");
        table.add("editor to first frame", Median(f.editorTime), "floor window",
                  Median(f.windowTime), WindowTimeLimit, "ms");
        table.add("editor peak mem. first frame", Median(f.editorRss), "empty widget",
                  Median(f.emptyRss), std::nullopt, "MB");
    }
    const Figures &s = gSettled;
    if (!s.editorTime.empty()) {
        table.add("editor settled", Median(s.editorTime), "floor window settled",
                  Median(s.windowTime), SettledWindowTimeLimit, "ms");
        table.add("editor idle memory", Median(s.editorRss), "empty widget settled",
                  Median(s.emptyRss), EmptyMemoryLimit, "MB");
        table.add("editor idle memory", Median(s.editorRss), "floor window settled",
                  Median(s.windowRss), std::nullopt, "MB");
    }
    table.print();
    return table.allWithinLimits() ? 0 : 1;
}
