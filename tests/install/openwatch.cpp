/*
 * Collects inotify open events for a set of folders and sorts the file names by folder. One
 * non-blocking descriptor serves all the watches; drain() empties it into the per-folder lists,
 * and the queries read only those lists. A folder must therefore be watched before the process
 * under test starts, and opened() shows what the last drain() found.
 */
#include "openwatch.h"

#include <QDeadlineTimer>
#include <QFile>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vtme::test {

OpenWatch::OpenWatch() : mFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

OpenWatch::~OpenWatch()
{
    if (mFd >= 0) {
        ::close(mFd);
    }
}

bool OpenWatch::watch(const QString &dir)
{
    const int wd = inotify_add_watch(mFd, QFile::encodeName(dir).constData(), IN_OPEN);
    if (wd < 0) {
        return false;
    }
    mDirs.push_back({wd, dir, {}});
    return true;
}

void OpenWatch::waitForOpen(const QString &name, int ms, const QProcess &proc)
{
    // Woken by the next open in a watched folder or by the process ending, so
    // nothing is polled; ms only ends a wait for what never comes.
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, proc.processId(), 0));
    QDeadlineTimer deadline(ms);
    // Opens queued before this call count as well, so a file that was opened already ends the wait
    // at once.
    drain();
    while (!openedAnywhere(name) && proc.state() != QProcess::NotRunning &&
           !deadline.hasExpired()) {
        pollfd p[2] = {{mFd, POLLIN, 0}, {process, POLLIN, 0}};
        const int got = ::poll(p, process >= 0 ? 2 : 1, int(deadline.remainingTime()));
        if (got == 0 || (process >= 0 && p[1].revents != 0)) {
            break;
        }
        drain();
    }
    if (process >= 0) {
        ::close(process);
    }
    drain(); // the process may have opened the file and ended meanwhile
}

QStringList OpenWatch::opened(const QString &dir) const
{
    for (const auto &d : mDirs) {
        if (d.path == dir) {
            return d.names;
        }
    }
    return {};
}

bool OpenWatch::openedAnywhere(const QString &name) const
{
    for (const auto &d : mDirs) {
        if (d.names.contains(name)) {
            return true;
        }
    }
    return false;
}

void OpenWatch::drain()
{
    alignas(inotify_event) char buf[8192];
    ssize_t n;
    // An empty queue makes the non-blocking read() fail, which ends the loop instead of hanging
    // it.
    while ((n = ::read(mFd, buf, sizeof buf)) > 0) {
        for (char *p = buf; p < buf + n;) {
            const auto *ev = reinterpret_cast<const inotify_event *>(p);
            for (auto &d : mDirs) {
                // An event for the folder itself has a len of 0 and carries no name.
                if (d.wd == ev->wd && ev->len > 0) {
                    d.names << QFile::decodeName(ev->name);
                }
            }
            // Records differ in length: len counts the name with its padding, so it leads to the
            // next header.
            p += sizeof(inotify_event) + ev->len;
        }
    }
}

} // namespace vtme::test
