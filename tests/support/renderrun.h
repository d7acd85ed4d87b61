#pragma once

// Runs the built vtme-render as a user would: a process of its own, with no
// display in its environment (no DISPLAY, no WAYLAND_DISPLAY, no Qt platform).

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vtme::test {

struct RenderRun
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline QProcessEnvironment NoDisplayEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        env.remove(QString::fromLatin1(name));
    }
    return env;
}

// stdoutFile, when given, takes the standard output instead of a pipe.
inline RenderRun RunRender(const QStringList &args, const QByteArray &input = {},
                           const QString &workDir = {}, const QString &stdoutFile = {})
{
    QProcess process;
    process.setProcessEnvironment(NoDisplayEnvironment());
    if (!workDir.isEmpty()) {
        process.setWorkingDirectory(workDir);
    }
    if (!stdoutFile.isEmpty()) {
        process.setStandardOutputFile(stdoutFile);
    }
    process.start(QStringLiteral(VTME_RENDER), args);
    RenderRun run;
    if (!process.waitForStarted(30000)) {
        return run;
    }
    process.write(input);
    process.closeWriteChannel();
    run.finished = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// A PNG as 32-bit RGB pixels, the surface's own format; null when it is no PNG.
inline QImage DecodePng(const QByteArray &bytes)
{
    QImage image;
    if (!image.loadFromData(bytes, "png")) {
        return {};
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

inline QImage LoadPng(const QString &path)
{
    QImage image;
    if (!image.load(path, "png")) {
        return {};
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace vtme::test
