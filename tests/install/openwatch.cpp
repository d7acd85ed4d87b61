#include "openwatch.h"

#include <QElapsedTimer>
#include <QFile>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace vtme::test {

OpenWatch::OpenWatch() : mFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

OpenWatch::~OpenWatch()
{
    if (mFd >= 0)
        ::close(mFd);
}

bool OpenWatch::watch(const QString &dir)
{
    const int wd = inotify_add_watch(mFd, QFile::encodeName(dir).constData(), IN_OPEN);
    if (wd < 0)
        return false;
    mDirs.push_back({wd, dir, {}});
    return true;
}

void OpenWatch::waitForOpen(const QString &name, int ms, const QProcess &proc)
{
    QElapsedTimer t;
    t.start();
    while (!openedAnywhere(name) && t.elapsed() < ms && proc.state() != QProcess::NotRunning) {
        pollfd p{mFd, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0)
            drain();
    }
    drain(); // the process may have opened the file and ended meanwhile
}

QStringList OpenWatch::opened(const QString &dir) const
{
    for (const auto &d : mDirs)
        if (d.path == dir)
            return d.names;
    return {};
}

bool OpenWatch::openedAnywhere(const QString &name) const
{
    for (const auto &d : mDirs)
        if (d.names.contains(name))
            return true;
    return false;
}

void OpenWatch::drain()
{
    alignas(inotify_event) char buf[8192];
    ssize_t n;
    while ((n = ::read(mFd, buf, sizeof buf)) > 0) {
        for (char *p = buf; p < buf + n;) {
            const auto *ev = reinterpret_cast<const inotify_event *>(p);
            for (auto &d : mDirs)
                if (d.wd == ev->wd && ev->len > 0)
                    d.names << QFile::decodeName(ev->name);
            p += sizeof(inotify_event) + ev->len;
        }
    }
}

} // namespace vtme::test
