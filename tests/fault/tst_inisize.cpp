// The settings file through the real window, at sizes no user writes: a 4 GB
// sparse vtme.ini costs the start-up bounded memory and shows the shortened
// message; a long value that is a number still takes effect; and when memory
// runs out inside LoadIni (or while a map is read) the box says "I/O error 12",
// never the text of a C++ exception.

#include "app/errorbox.h"
#include "app/mainfrm.h"
#include "failnew.h"
#include "io/editorerror.h"
#include "map/mapfile.h"
#include "watchdog.h"
#include "windowharness.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <new>
#include <unistd.h>

using namespace vtme;

namespace {

const std::string Ellipsis = "\xE2\x80\xA6";

std::string IniPath()
{
    return QFile::encodeName(vtme::test::IniPath()).toStdString();
}

// The resident peak of this process, and its reset, from /proc.
long PeakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

bool ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

struct Started
{
    QStringList boxes;
    int32_t gridColor = 0;
    bool gridOn = false;
};

Started StartWindow()
{
    const Watchdog watchdog(120, "the window reading a huge vtme.ini");
    Started out;
    vtme::test::ErrorBoxCatcher catcher;
    const vtme::test::EditorWindow built(vtme::test::AsTheyStand, vtme::test::Show::Later);
    TfrmMain &window = *built;
    out.boxes = catcher.texts;
    out.gridColor = window.GridColor;
    out.gridOn = window.tbbGrid->isChecked();
    return out;
}

// What body ends with while every allocation of failFrom bytes or more fails: its
// message, or the text of a C++ exception that should have become one.
std::string OutcomeWithoutMemory(std::size_t failFrom, const std::function<void()> &body)
{
    std::string message = "no error";
    vtme::test::FailNewFrom(failFrom);
    try {
        body();
    } catch (const EditorError &error) {
        message = error.message();
    } catch (const std::exception &error) {
        message = std::string("a C++ exception: ") + error.what();
    }
    vtme::test::FailNewFrom(SIZE_MAX);
    return message;
}

} // namespace

class TestIniSize : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ::unlink(IniPath().c_str()); }
    void hugeSettingsFile_data();
    void hugeSettingsFile();
    void longValueIsANumber();
    void memoryRunsOut_data();
    void memoryRunsOut();
    void mapReadRunsOutOfMemory();
};

void TestIniSize::hugeSettingsFile_data()
{
    QTest::addColumn<QByteArray>("head"); // the first bytes; NULs to 4 GB follow
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("gridColor");
    const std::string nuls(512 * 1024, '\0');
    QTest::newRow("one line of NULs, no key: ignored") << QByteArray() << QString() << 0;
    QTest::newRow("grid color lines, then 4 GB without a line end")
        << QByteArray("gridcolor=255\r\nx") << QString() << 255;
    QTest::newRow("gridcolor= and 4 GB of NULs: both ends quoted")
        << QByteArray("gridcolor=")
        << ErrorBoxText("'" + nuls + Ellipsis + nuls + "' is not a valid integer value") << 0;
}

void TestIniSize::hugeSettingsFile()
{
    QFETCH(QByteArray, head);
    QFETCH(QString, box);
    QFETCH(int, gridColor);
    {
        const int fd = ::open(IniPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        const bool made =
            ::ftruncate(fd, off_t(4) << 30) == 0 &&
            ::pwrite(fd, head.constData(), std::size_t(head.size()), 0) == head.size();
        ::close(fd);
        if (!made) {
            QSKIP("the build folder's file system takes no 4 GB sparse file");
        }
    }
    const bool measured = ResetPeak();
    const long before = PeakKiB();
    const Started started = StartWindow();
    const long peak = PeakKiB();

    QCOMPARE(started.boxes, box.isEmpty() ? QStringList() : QStringList{box});
    QCOMPARE(started.gridColor, gridColor);
    if (!measured || before < 0 || peak < 0) {
        QSKIP("this kernel cannot reset the resident peak (/proc/self/clear_refs)");
    }
    qInfo("the start-up raised the resident peak by %ld KiB", peak - before);
#ifdef __SANITIZE_ADDRESS__
    QSKIP("the address sanitizer's quarantine keeps freed memory resident: the peak says "
          "nothing here");
#endif
    // The window itself takes some memory too; the 4 GB line never shows in it.
    QVERIFY(peak - before <= 64 * 1024);
}

// 3 MiB of blanks in front of the number, which ParseInt skips.
void TestIniSize::longValueIsANumber()
{
    QVERIFY(vtme::test::WriteIni("grid=false\r\ngridcolor=" + QByteArray(3 << 20, ' ') +
                                 "$FF0000\r\n"));
    const Started started = StartWindow();
    QCOMPARE(started.boxes, QStringList());
    QCOMPARE(started.gridColor, 0xFF0000);
    QVERIFY(!started.gridOn);
}

void TestIniSize::memoryRunsOut_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("failFrom");
    QTest::addColumn<bool>("gridOn"); // the line before the failure took effect
    // The reader's buffer cannot be had.
    QTest::newRow("no memory for the read buffer")
        << QByteArray("grid=false\r\n") << 64 * 1024 << true;
    // The value of a long line outgrows what is left.
    QTest::newRow("no memory for a long value")
        << "grid=false\r\ngridcolor=" + QByteArray(600 * 1024, 'x') + "\r\n"
        << 128 * 1024 << false;
}

// LoadIni runs again on the finished window with large allocations failing.
void TestIniSize::memoryRunsOut()
{
    QFETCH(QByteArray, content);
    QFETCH(int, failFrom);
    QFETCH(bool, gridOn);
    QVERIFY(vtme::test::WriteIni(vtme::test::GridOnIni));
    vtme::test::ErrorBoxCatcher catcher;
    const vtme::test::EditorWindow built(vtme::test::AsTheyStand, vtme::test::Show::Later);
    TfrmMain &window = *built;
    QCOMPARE(catcher.texts, QStringList());
    QVERIFY(window.tbbGrid->isChecked());
    QVERIFY(vtme::test::WriteIni(content));

    const std::string message =
        OutcomeWithoutMemory(std::size_t(failFrom), [&] { window.LoadIni(); });
    QCOMPARE(QByteArray::fromStdString(message), "I/O error " + QByteArray::number(ENOMEM));
    QCOMPARE(window.tbbGrid->isChecked(), gridOn);
}

// A map file takes the same way: a long rejected line whose quote finds no memory
// gives "I/O error 12", and the cells read before it keep their new values.
void TestIniSize::mapReadRunsOutOfMemory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = QFile::encodeName(dir.filePath("long.map")).toStdString();
    {
        std::ofstream out(path, std::ios::binary);
        out << " 5  \r\n" << std::string(600 * 1024, 'x') << "\r\n";
        QVERIFY(out.good());
    }
    MapGrid grid;
    grid.FillMap(1);
    const std::string message = OutcomeWithoutMemory(128 * 1024, [&] { ReadMapFile(path, grid); });
    QCOMPARE(QByteArray::fromStdString(message), "I/O error " + QByteArray::number(ENOMEM));
    QCOMPARE(grid.GetCell(0, 0), 5);
    QCOMPARE(grid.GetCell(1, 0), 1);
}

QTEST_MAIN(TestIniSize)
#include "tst_inisize.moc"
