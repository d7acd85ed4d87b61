#pragma once

// Shared by the vtme-render benchmarks: a folder of varied maps, timing of whole
// processes started without a display, and the table that prints each figure
// beside its floor.

#include "map/mapfile.h"
#include "map/mapgrid.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

extern char **environ;

namespace vtme::bench {

inline double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// count maps in folder (made if missing), each one different, some values
// without a tile among them, written as the editor writes them.
inline std::vector<std::string> MakeMaps(const std::string &folder, int count)
{
    ::mkdir(folder.c_str(), 0777);
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        MapGrid map;
        for (int c = 0; c < MapCols; ++c) {
            for (int r = 0; r < MapRows; ++r) {
                map.SetCell(c, r, (c * 5 + r * 11 + i) % 21 - 1);
            }
        }
        char name[32];
        std::snprintf(name, sizeof name, "/m%05d.map", i);
        paths.push_back(folder + name);
        WriteMapFile(paths.back(), map);
    }
    return paths;
}

struct SpawnCost
{
    double wall = 0; // seconds from the spawn to the end
    double cpu = 0;  // seconds of user and system time of the process
};

// What one run of argv[0] costs, standard output to /dev/null, with no display
// in its environment (extraEnv added). Exits the benchmark if it fails.
inline SpawnCost SpawnCosts(const std::vector<std::string> &args, int expectedStatus = 0,
                            const std::vector<std::string> &extraEnv = {})
{
    std::vector<std::string> envStorage;
    for (char **e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0 &&
            std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0) {
            envStorage.emplace_back(*e);
        }
    }
    envStorage.insert(envStorage.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char *> env;
    for (std::string &s : envStorage) {
        env.push_back(s.data());
    }
    env.push_back(nullptr);
    std::vector<std::string> argStorage = args;
    std::vector<char *> argv;
    for (std::string &s : argStorage) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const double begin = Now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) {
        std::perror(argv[0]);
        std::exit(1);
    }
    int status = 0;
    rusage usage = {};
    wait4(pid, &status, 0, &usage);
    const double end = Now();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != expectedStatus) {
        std::fprintf(stderr, "%s did not end as expected\n", argv[0]);
        std::exit(1);
    }
    const auto seconds = [](const timeval &t) {
        return double(t.tv_sec) + double(t.tv_usec) * 1e-6;
    };
    return {end - begin, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

inline double SpawnSeconds(const std::vector<std::string> &args, int expectedStatus = 0)
{
    return SpawnCosts(args, expectedStatus).wall;
}

// The median of many measurements.
struct Median
{
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    double value()
    {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[values.size() / 2];
    }
};

// The best of several measurements.
struct Best
{
    double value = std::numeric_limits<double>::infinity();
    void add(double v) { value = std::min(value, v); }
};

// One line of the closing table; limit 0 means the floor is only printed beside.
// Returns false when the ratio is over the limit.
inline bool PrintBesideFloor(const char *measured, double value, const char *floor,
                             double floorValue, double limit, const char *unit)
{
    const double ratio = value / floorValue;
    const bool within = limit <= 0 || ratio <= limit;
    std::printf("%-34s %10.1f %-3s  %-40s %10.1f %-3s %6.2f", measured, value, unit, floor,
                floorValue, unit, ratio);
    if (limit > 0) {
        std::printf(" %6.2f  %s", limit, within ? "ok" : "OVER");
    }
    std::printf("\n");
    return within;
}

// Every timed run writes into an empty folder, so that all of them create
// their pictures afresh and no run pays for replacing another's.
inline void EmptyFolder(const std::string &folder)
{
    if (DIR *dir = ::opendir(folder.c_str())) {
        while (const dirent *entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.' || std::strlen(entry->d_name) > 2) {
                ::unlink((folder + "/" + entry->d_name).c_str());
            }
        }
        ::closedir(dir);
    }
    ::mkdir(folder.c_str(), 0777);
    // The removals reach the disk now, not during the next run's fsyncs.
    ::sync();
}

inline std::vector<std::string> Command(std::vector<std::string> head,
                                        const std::vector<std::string> &maps, std::size_t count)
{
    head.insert(head.end(), maps.begin(), maps.begin() + long(count));
    return head;
}

} // namespace vtme::bench
