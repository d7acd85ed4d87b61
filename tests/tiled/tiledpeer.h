#pragma once

// Debian's tiled as a separate program, with the editor's Tiled extension as
// a user installs it: `cmake --install` of this build into a scratch prefix,
// its share/vantrel-map-editor/tiled linked into a scratch configuration's
// extensions folder, that prefix's bin on the PATH. Every run gets a home,
// configuration, cache and runtime folder of its own.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <unistd.h>

namespace vtme::test {

inline const char *TiledVersion = "1.8.2";

struct ToolRun
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Installs the build into prefix; the error text, or empty on success. The
// component named (everything is in it) makes cmake write its list of files
// to install_manifest_editor.txt, never to the install_manifest.txt that
// tests/install reads while tests run side by side.
inline QString InstallInto(const QString &prefix)
{
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(VTME_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(VTME_BUILD_DIR),
                   QStringLiteral("--component"), QStringLiteral("editor"),
                   QStringLiteral("--prefix"), prefix});
    if (!install.waitForFinished(120000) || install.exitStatus() != QProcess::NormalExit ||
        install.exitCode() != 0) {
        return QString::fromLocal8Bit(install.readAll());
    }
    return {};
}

class TiledUser
{
public:
    // root holds home/, config/, cache/ and runtime/; prefix is an installed tree.
    TiledUser(const QString &root, const QString &prefix) : mRoot(root), mPrefix(prefix) {}

    // Makes the folders and links the installed extension into Tiled's
    // per-user extensions folder; false when that fails.
    bool setUp() const
    {
        QDir dir(mRoot);
        for (const char *name : {"home", "config/tiled/extensions", "config/mapeditor.org", "cache",
                                 "runtime", "tmp"}) {
            if (!dir.mkpath(QString::fromLatin1(name))) {
                return false;
            }
        }
        // No news feed, no update check: Tiled goes to no network.
        QFile conf(dir.filePath(QStringLiteral("config/mapeditor.org/tiled.conf")));
        if (!conf.open(QIODevice::WriteOnly) ||
            conf.write("[Install]\nCheckForUpdates=false\nDisplayNews=false\n") < 0) {
            return false;
        }
        conf.close();
        QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return QFile::link(extensionFolder(), extensionsFolder() + QStringLiteral("/vantrel"));
    }

    QString extensionFolder() const
    {
        return mPrefix + QStringLiteral("/share/vantrel-map-editor/tiled");
    }
    QString extensionsFolder() const { return mRoot + QStringLiteral("/config/tiled/extensions"); }
    QString cacheFolder() const { return mRoot + QStringLiteral("/cache/vtme-tiled"); }

    // Names in the cache folder ("" when it holds none or is missing).
    QString cacheEntries() const
    {
        return QDir(cacheFolder())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
            .join(QLatin1Char(' '));
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name :
             {"DISPLAY", "WAYLAND_DISPLAY", "VTME_RENDER", "AT_SPI_BUS_ADDRESS"}) {
            env.remove(QString::fromLatin1(name));
        }
        // No desktop bus: libdbus would otherwise try to start one for Tiled.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), mRoot + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), mRoot + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), mRoot + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), mRoot + QStringLiteral("/runtime"));
        // Tiled finds a running instance through a socket in the temporary
        // folder: one of its own keeps it from others' Tiled.
        env.insert(QStringLiteral("TMPDIR"), mRoot + QStringLiteral("/tmp"));
        env.insert(QStringLiteral("PATH"),
                   mPrefix + QStringLiteral("/bin:") + env.value(QStringLiteral("PATH")));
        return env;
    }

    static ToolRun run(const QString &program, const QStringList &args,
                       const QProcessEnvironment &env, const QString &workDir = {})
    {
        QProcess process;
        process.setProcessEnvironment(env);
        if (!workDir.isEmpty()) {
            process.setWorkingDirectory(workDir);
        }
        process.start(program, args);
        ToolRun result;
        result.finished =
            process.waitForFinished(90000) && process.exitStatus() == QProcess::NormalExit;
        if (!result.finished) {
            process.kill();
            process.waitForFinished(5000);
        }
        result.exitCode = process.exitCode();
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

    ToolRun tiled(const QStringList &args, const QString &workDir = {}) const
    {
        return run(QStringLiteral("tiled"), args, environment(), workDir);
    }
    ToolRun rasterize(const QString &in, const QString &png) const
    {
        return run(QStringLiteral("tmxrasterizer"), {QStringLiteral("--no-smoothing"), in, png},
                   environment());
    }

private:
    QString mRoot;
    QString mPrefix;
};

// tiled and tmxrasterizer are on the PATH.
inline bool TiledInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("tiled")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("tmxrasterizer")).isEmpty();
}

} // namespace vtme::test
