/*
 * Starts a helper program with its own environment, folder and optional stdout pipe, and reads
 * what it prints line by line against a deadline. ReadReport builds on readLine to collect
 * name-and-numbers lines until "ready". A stop signal only sets a flag; readLine turns it into an
 * exception after its poll, so unwinding can run the destructors that end the children.
 * CatchStopSignals has to run first for that.
 */
#include "child.h"

#include <sys/prctl.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace vtme::bench {

namespace {

volatile sig_atomic_t gStopped = 0;

void OnStop(int)
{
    gStopped = 1;
}

} // namespace

void CatchStopSignals()
{
    struct sigaction action
    {
    };
    action.sa_handler = OnStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a blocked poll returns
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
}

void ThrowIfStopped()
{
    if (gStopped != 0) {
        throw std::runtime_error("stopped by a signal");
    }
}

Child::Child(const std::string &program, const std::vector<std::string> &args,
             const std::vector<std::string> &environment, const std::string &folder,
             bool readStdout, int passFd, bool quiet)
{
    int out[2] = {-1, -1};
    if (readStdout && pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    }
    // Everything the child needs is prepared before the fork.
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : argStore) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    mPid = fork();
    if (mPid < 0) {
        throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
    }
    if (mPid == 0) {
        // Has the kernel end the child when its parent dies without running ~Child; the setting
        // survives execvp.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        struct sigaction standard
        {
        };
        // Until execvp, the inherited OnStop would merely set the child's copy of the flag and
        // swallow the signal.
        standard.sa_handler = SIG_DFL;
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            sigaction(signal, &standard, nullptr);
        }
        for (const std::string &entry : environment) {
            const auto eq = entry.find('=');
            const std::string name = entry.substr(0, eq);
            // An empty value removes the variable: "WAYLAND_DISPLAY=" has eq 15 and size 16, so it
            // is unset, not set to "".
            if (eq + 1 == entry.size()) {
                unsetenv(name.c_str());
            } else {
                setenv(name.c_str(), entry.c_str() + eq + 1, 1);
            }
        }
        if (!folder.empty() && chdir(folder.c_str()) != 0) {
            _exit(126);
        }
        if (readStdout) {
            dup2(out[1], STDOUT_FILENO);
        }
        if (quiet) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
        }
        if (passFd >= 0) {
            // Clears close-on-exec, so the program finds the descriptor open under the same
            // number.
            fcntl(passFd, F_SETFD, 0);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (readStdout) {
        // While the parent held this write end, read would never report the end of the child's
        // output.
        close(out[1]);
        mOut = out[0];
    }
}

Child::~Child()
{
    if (mOut >= 0) {
        close(mOut);
    }
    if (mPid > 0) {
        kill(mPid, SIGTERM);
        int status = 0;
        waitpid(mPid, &status, 0);
    }
}

std::string Child::readLine(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // One read may bring several lines: of "a 1\nready\n" this returns "a 1" and keeps the
        // rest for the next call.
        if (const auto nl = mBuffer.find('\n'); nl != std::string::npos) {
            std::string line = mBuffer.substr(0, nl);
            mBuffer.erase(0, nl + 1);
            return line;
        }
        // Recomputed each round, so partial lines and interrupted polls don't extend the timeout.
        // Once it reaches zero poll is skipped, as a negative timeout would wait forever.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd fd{mOut, POLLIN, 0};
        const int ready = left > 0 ? poll(&fd, 1, int(left)) : 0;
        ThrowIfStopped();
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            throw std::runtime_error("no answer from child process in time");
        }
        char chunk[4096];
        const ssize_t n = read(mOut, chunk, sizeof chunk);
        if (n <= 0) {
            throw std::runtime_error("child process ended its output");
        }
        mBuffer.append(chunk, size_t(n));
    }
}

// The timeout applies to each line, not to the whole report.
std::map<std::string, std::vector<long long>> ReadReport(Child &child, int timeoutMs)
{
    std::map<std::string, std::vector<long long>> report;
    for (;;) {
        const std::string line = child.readLine(timeoutMs);
        if (line == "ready") {
            return report;
        }
        std::istringstream in(line);
        std::string name;
        in >> name;
        // A repeated name appends to its earlier numbers; a name alone gets an empty list.
        std::vector<long long> &numbers = report[name];
        for (long long n = 0; in >> n;) {
            numbers.push_back(n);
        }
    }
}

} // namespace vtme::bench
