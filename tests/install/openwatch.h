#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

namespace vtme::test {

// Records the names of the files opened in the watched folders (inotify), by any process.
class OpenWatch
{
public:
    OpenWatch();
    ~OpenWatch();
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;

    bool ok() const { return mFd >= 0; }
    bool watch(const QString &dir);
    // Waits up to `ms`, or until `proc` ends, for `name` to be opened in any watched folder.
    void waitForOpen(const QString &name, int ms, const QProcess &proc);
    QStringList opened(const QString &dir) const;

private:
    struct Dir
    {
        int wd;
        QString path;
        QStringList names;
    };
    bool openedAnywhere(const QString &name) const;
    void drain();

    int mFd;
    std::vector<Dir> mDirs;
};

} // namespace vtme::test
