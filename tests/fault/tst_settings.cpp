// Start-up with a vtme.ini that is no regular file: the window must open at once
// with "File access denied." in the error box, never wait on a FIFO or read a
// device without end, and keep its designed state.

#include "app/mainfrm.h"
#include "watchdog.h"
#include "windowharness.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vtme;

namespace {

std::string IniPath()
{
    // POSIX calls such as mkfifo and bind take bytes, so the QString is turned into the file
    // system's own encoding.
    return QFile::encodeName(vtme::test::IniPath()).toStdString();
}

using vtme::test::RemoveIni;

} // namespace

class TestSettingsFaults : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each row, also when a failed check has left the test function early,
    // so no odd vtme.ini reaches the next row.
    void cleanup() { RemoveIni(); }
    void notARegularFile_data();
    void notARegularFile();
};

void TestSettingsFaults::notARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a folder with a vtme.ini inside") << "folder with file";
    QTest::newRow("a FIFO nobody writes") << "fifo";
    QTest::newRow("a FIFO held open with settings in it") << "fifo with writer";
    QTest::newRow("a link to a FIFO") << "link to fifo";
    QTest::newRow("a socket") << "socket";
    QTest::newRow("a link to an endless device") << "link to /dev/zero";
    QTest::newRow("a link to a terminal") << "link to /dev/tty";
}

void TestSettingsFaults::notARegularFile()
{
    QFETCH(QString, kind);
    const std::string path = IniPath();
    const std::string other = path + ".target";
    // mkdir, mkfifo, symlink and bind all fail on a name that exists, so both names are cleared
    // first.
    RemoveIni();
    ::unlink(other.c_str());
    const std::string k = kind.toStdString();
    int writer = -1;
    int sock = -1;
    if (k == "folder" || k == "folder with file") {
        QCOMPARE(::mkdir(path.c_str(), 0755), 0);
        if (k == "folder with file") {
            QFile inner(QString::fromStdString(path + "/vtme.ini"));
            QVERIFY(inner.open(QIODevice::WriteOnly));
            // The opposite of the designed state: if these settings were ever taken, the gridDown
            // check below would fail.
            inner.write("grid=false\r\n");
        }
    } else if (k == "fifo" || k == "fifo with writer") {
        QCOMPARE(::mkfifo(path.c_str(), 0644), 0);
        if (k == "fifo with writer") {
            // Opening for reading and writing never blocks, and keeps a writer there.
            writer = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
            QVERIFY(writer >= 0);
            // Ten characters plus CR LF make 12 bytes, which stay in the pipe while writer is
            // open. A reader that took them would then meet no end of file.
            QCOMPARE(::write(writer, "grid=false\r\n", 12), ssize_t(12));
        }
    } else if (k == "link to fifo") {
        QCOMPARE(::mkfifo(other.c_str(), 0644), 0);
        QCOMPARE(::symlink(other.c_str(), path.c_str()), 0);
    } else if (k == "socket") {
        sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // One byte stays free for the closing NUL, which the zeroed address supplies: a path as
        // long as sun_path already skips.
        if (path.size() >= sizeof address.sun_path) {
            QSKIP("the build folder's path is too long for a socket name");
        }
        std::copy(path.begin(), path.end(), address.sun_path);
        QCOMPARE(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    } else {
        // Cuts the 8 characters "link to ", so "link to /dev/zero" links to "/dev/zero". "link to
        // fifo" has its own branch above.
        QCOMPARE(::symlink(k.substr(std::string("link to ").size()).c_str(), path.c_str()), 0);
    }

    // These start with values the checks below reject, so a state that was not copied from the
    // window cannot pass.
    QStringList texts;
    bool gridDown = false;
    bool bandShown = false;
    int32_t gridColor = -1;
    MapGrid map;
    map.FillMap(9);
    {
        // The order matters: the watchdog and the catcher exist before the window is built, as the
        // error box may come during construction, and they outlive it.
        const Watchdog watchdog(20, "the window reading this vtme.ini");
        vtme::test::ErrorBoxCatcher catcher;
        const vtme::test::EditorWindow built(vtme::test::AsTheyStand, vtme::test::Show::Later);
        TfrmMain &window = *built;
        texts = catcher.texts;
        gridDown = window.tbbGrid->isChecked();
        // isHidden() rather than !isVisible(): a child of a window not yet shown is never visible,
        // though not itself hidden.
        bandShown = !window.tbrSite->isHidden();
        gridColor = window.GridColor;
        map = window.map;
    }
    if (writer >= 0) {
        ::close(writer);
    }
    if (sock >= 0) {
        ::close(sock);
    }
    ::unlink(other.c_str());

    // The whole list is compared, so a second error box fails as surely as none.
    QCOMPARE(texts, QStringList{"File access denied."});
    // The designed state, and no New command: every cell still 0.
    QVERIFY(gridDown);
    QVERIFY(bandShown);
    QCOMPARE(gridColor, 0);
    QVERIFY(map == MapGrid());
}

QTEST_MAIN(TestSettingsFaults)
#include "tst_settings.moc"
