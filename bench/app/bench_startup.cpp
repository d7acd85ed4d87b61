// Start-up of the whole editor process beside an empty Qt widget, both run
// offscreen from the spawn until their first frame is painted (see
// firstpaint.h). Each iteration starts one of each, so
// that drifts of the machine touch both alike.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <spawn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char **environ;

namespace {

constexpr double TimeFloor = 2.2; // editor time at most this many empty-widget times
constexpr double MemoryFloor = 1.6;

struct Run
{
    double seconds = 0;
    double maxRssMb = 0;
};

std::vector<char *> offscreenEnvironment(std::vector<std::string> &storage)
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

Run runOnce(const char *program, const char *argument = nullptr)
{
    std::vector<std::string> storage;
    std::vector<char *> env = offscreenEnvironment(storage);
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_StartUpToFirstPaint(benchmark::State &state)
{
    runOnce(VTME_PROBE_EMPTY); // warm the file cache for both
    runOnce(VTME_PROBE_EDITOR);
    std::vector<double> editorTime, emptyTime, editorRss, emptyRss;
    for (auto _ : state) {
        const Run empty = runOnce(VTME_PROBE_EMPTY);
        const Run editor = runOnce(VTME_PROBE_EDITOR);
        state.SetIterationTime(editor.seconds);
        emptyTime.push_back(empty.seconds);
        editorTime.push_back(editor.seconds);
        emptyRss.push_back(empty.maxRssMb);
        editorRss.push_back(editor.maxRssMb);
    }
    const double timeRatio = median(editorTime) / median(emptyTime);
    const double rssRatio = median(editorRss) / median(emptyRss);
    state.counters["editor_ms"] = median(editorTime) * 1e3;
    state.counters["empty_ms"] = median(emptyTime) * 1e3;
    state.counters["time_ratio"] = timeRatio;
    state.counters["time_floor"] = TimeFloor;
    state.counters["editor_MB"] = median(editorRss);
    state.counters["empty_MB"] = median(emptyRss);
    state.counters["rss_ratio"] = rssRatio;
    state.counters["rss_floor"] = MemoryFloor;
    if (timeRatio > TimeFloor || rssRatio > MemoryFloor) {
        state.SetLabel("ABOVE FLOOR");
    } else {
        state.SetLabel("within floor");
    }
}

// For information, without a floor: until the file dialogs, made after the
// first paint, are ready too.
void BM_StartUpSettled(benchmark::State &state)
{
    std::vector<double> editorTime, emptyTime, editorRss;
    for (auto _ : state) {
        const Run empty = runOnce(VTME_PROBE_EMPTY);
        const Run editor = runOnce(VTME_PROBE_EDITOR, "settled");
        state.SetIterationTime(editor.seconds);
        emptyTime.push_back(empty.seconds);
        editorTime.push_back(editor.seconds);
        editorRss.push_back(editor.maxRssMb);
    }
    state.counters["editor_ms"] = median(editorTime) * 1e3;
    state.counters["empty_ms"] = median(emptyTime) * 1e3;
    state.counters["time_ratio"] = median(editorTime) / median(emptyTime);
    state.counters["editor_MB"] = median(editorRss);
}

BENCHMARK(BM_StartUpToFirstPaint)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpSettled)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
