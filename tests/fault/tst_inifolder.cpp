// The settings file is found beside the real executable by the raw bytes of its
// folder's name, also when that name is not valid UTF-8 (where the toolkit's own
// application folder comes back empty and would point at the root folder). This
// program copies itself into such a folder, writes a vtme.ini there and starts
// the copy, which builds the real window and reports what it took over.

#include "app/mainfrm.h"
#include "scratchdir.h"
#include "windowharness.h"

#include <QApplication>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace vtme;

namespace {

constexpr const char *ReportFlag = "--report-window";

// Run in the copy: the window's state after start-up, on standard output.
int ReportWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    vtme::test::ErrorBoxCatcher catcher;
    const vtme::test::EditorWindow built(vtme::test::AsTheyStand, vtme::test::Show::Later);
    TfrmMain &window = *built;
    const QByteArray report = "color=" + QByteArray::number(window.GridColor) +
                              " grid=" + (window.tbbGrid->isChecked() ? "on" : "off") +
                              " boxes=" + catcher.texts.join("|").toUtf8();
    std::fwrite(report.constData(), 1, std::size_t(report.size()), stdout);
    return 0;
}

} // namespace

class TestIniFolder : public QObject
{
    Q_OBJECT

private slots:
    void settingsBesideTheCopy_data();
    void settingsBesideTheCopy();
};

void TestIniFolder::settingsBesideTheCopy_data()
{
    QTest::addColumn<QByteArray>("folderName");
    QTest::newRow("caf\\xe9: Latin-1, not valid UTF-8") << QByteArray("caf\xe9");
    QTest::newRow("a lone continuation byte and a blank") << QByteArray("map \x80 tools");
    QTest::newRow("caf\\xc3\\xa9: valid UTF-8") << QByteArray("caf\xc3\xa9");
}

void TestIniFolder::settingsBesideTheCopy()
{
    QFETCH(QByteArray, folderName);
    test::ScratchDir scratch;
    QVERIFY(scratch.isValid());
    const std::string folder = scratch.file(folderName.toStdString());
    QVERIFY(std::filesystem::create_directory(folder));
    const std::string copy = folder + "/vtme-copy";
    std::error_code error;
    std::filesystem::copy_file("/proc/self/exe", copy, error);
    QVERIFY2(!error, error.message().c_str());
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    {
        std::ofstream ini(folder + "/vtme.ini", std::ios::binary);
        ini << "gridcolor=$00FF00\r\ngrid=false\r\n";
    }

    // Started by its raw path: the toolkit's process class would take it as text.
    int out[2];
    QCOMPARE(::pipe(out), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl(copy.c_str(), copy.c_str(), ReportFlag, static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    QByteArray report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, n);
    }
    ::close(out[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(report, "color=" + QByteArray::number(0x00FF00) + " grid=off boxes=");
}

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], ReportFlag) == 0) {
        return ReportWindow(argc, argv);
    }
    QApplication app(argc, argv);
    TestIniFolder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_inifolder.moc"
