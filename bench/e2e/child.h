#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace vtme::bench {

// Makes SIGINT, SIGTERM and SIGHUP interrupt the waits below (they throw), so
// that the run unwinds and ends its children and scratch files.
void CatchStopSignals();
// Throws once a stop signal has arrived.
void ThrowIfStopped();

// A child process this benchmark started: ended (SIGTERM, then waited for)
// when the object goes, so nothing outlives the run, on error paths too; the
// kernel ends it as well should this process die first.
class Child
{
public:
    // Starts program with args and extra environment entries ("NAME=value";
    // an entry "NAME=" removes NAME), in folder (unless empty). With
    // passFd >= 0 that descriptor stays open in the child; with readStdout the
    // child's standard output comes to this process through a pipe; quiet
    // drops its error output.
    Child(const std::string &program, const std::vector<std::string> &args,
          const std::vector<std::string> &environment, const std::string &folder, bool readStdout,
          int passFd = -1, bool quiet = false);
    ~Child();
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    pid_t pid() const { return mPid; }
    // The next line of the child's output without its newline; throws after
    // timeoutMs or when the child closes its output.
    std::string readLine(int timeoutMs);

private:
    pid_t mPid = -1;
    int mOut = -1;
    std::string mBuffer;
};

// Runs a child's report ("name x y w h" lines up to "ready", see
// probereport.h) into a map of name to numbers.
std::map<std::string, std::vector<long long>> ReadReport(Child &child, int timeoutMs);

} // namespace vtme::bench
