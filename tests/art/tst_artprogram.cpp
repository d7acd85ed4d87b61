// The art program redraws exactly the committed pictures, the same on every run.

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QStringList ArtFiles(const QString &root, const QString &pattern = QStringLiteral("*.png"))
{
    QStringList files;
    QDirIterator it(root, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(root).relativeFilePath(it.next());
    }
    files.sort();
    return files;
}

bool RunArt(const QString &outDir, QByteArray *errors)
{
#ifdef VTME_ART_EXE
    QProcess p;
    p.start(QStringLiteral(VTME_ART_EXE), {outDir});
    const bool ok =
        p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    *errors = p.readAllStandardError();
    return ok;
#else
    Q_UNUSED(outDir);
    Q_UNUSED(errors);
    return false;
#endif
}

} // namespace

class ArtProgramTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void redrawsCommittedArt();
    void sameBytesEveryRun();

private:
    QTemporaryDir mFirst;
    QTemporaryDir mSecond;
};

void ArtProgramTest::initTestCase()
{
#ifndef VTME_ART_EXE
    QSKIP("the art program is not built (VTME_BUILD_TOOLS is off)");
#endif
    QVERIFY(mFirst.isValid() && mSecond.isValid());
    QByteArray errors;
    QVERIFY2(RunArt(mFirst.path(), &errors), errors.constData());
    QVERIFY2(RunArt(mSecond.path(), &errors), errors.constData());
}

// Someone who changes the program must redraw res/ with it: the pictures in
// the tree are the program's, pixel for pixel (PNG encoders may differ).
void ArtProgramTest::redrawsCommittedArt()
{
    const QStringList drawn = ArtFiles(mFirst.path());
    // Tiles; icons, banner and the window's two app icons at 1x, 2x and 3x;
    // the app icon's installed sizes 16, 24, 64, 128, 256 and 512.
    QCOMPARE(drawn.size(), 19 + (5 + 1 + 2) * 3 + 6);
    for (const QString &name : drawn) {
        const QImage fresh(mFirst.filePath(name));
        const QImage committed(QStringLiteral(VTME_RES_DIR "/") + name);
        QVERIFY2(!committed.isNull(), qPrintable(name));
        QVERIFY2(fresh.convertToFormat(QImage::Format_ARGB32) ==
                     committed.convertToFormat(QImage::Format_ARGB32),
                 qPrintable(name + QStringLiteral(" differs from the program's drawing")));
    }
    // The scalable icon is text: the committed file is the program's, byte for byte.
    QCOMPARE(ArtFiles(mFirst.path(), QStringLiteral("*.svg")), QStringList{"appicon.svg"});
    QFile fresh(mFirst.filePath(QStringLiteral("appicon.svg")));
    QFile committed(QStringLiteral(VTME_RES_DIR "/appicon.svg"));
    QVERIFY(fresh.open(QIODevice::ReadOnly) && committed.open(QIODevice::ReadOnly));
    QVERIFY2(fresh.readAll() == committed.readAll(), "appicon.svg differs from the program's");
}

void ArtProgramTest::sameBytesEveryRun()
{
    const QStringList names = ArtFiles(mFirst.path(), QStringLiteral("*.*"));
    QCOMPARE(ArtFiles(mSecond.path(), QStringLiteral("*.*")), names);
    for (const QString &name : names) {
        QFile a(mFirst.filePath(name)), b(mSecond.filePath(name));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QVERIFY2(a.readAll() == b.readAll(), qPrintable(name));
    }
}

QTEST_GUILESS_MAIN(ArtProgramTest)
#include "tst_artprogram.moc"
