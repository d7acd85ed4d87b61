// Paths the dialogs can hand over: folders that are files, names at and beyond the
// system's length limits, names full of blanks, quotes, dashes and non-ASCII bytes,
// and files that change between the choice in the dialog and the read or save.

#include "faultkit.h"
#include "map/mapfile.h"
#include "watchdog.h"

#include <QtTest>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace vtme;
using namespace faultkit;
using namespace vtme::test;

namespace {

const MapGrid Before = Numbered(100);
const MapGrid Saved = Numbered(-300);
const MapGrid Other = Filled(7);
const MapGrid OnDisk = Numbered(5000); // the map the dialog saw

// A read's outcome, and what became of the grid.
std::string ReadOutcome(const std::string &path)
{
    MapGrid grid = Before;
    std::string text = Outcome([&] { ReadMapFile(path, grid); });
    if (grid == Before) {
        return text + "|grid unchanged";
    }
    if (grid == Other) {
        return text + "|other map";
    }
    if (grid == Saved) {
        return text + "|saved map";
    }
    return text + "|grid changed";
}

std::string SaveOutcome(const std::string &path)
{
    return Outcome([&] { WriteMapFile(path, Saved); });
}

// Makes folder/name with folders of at most 200 bytes in between, so that the
// whole path is exactly length bytes long; returns the path.
std::string DeepPath(const std::string &folder, std::size_t length, const std::string &name)
{
    std::string path = folder;
    while (path.size() + 1 + name.size() < length) {
        const std::size_t room = length - path.size() - 1 - name.size();
        // Leave no gap of one byte: the next part needs its slash.
        const std::size_t part = room > 201 ? 200 : room - 1;
        if (part == 0) {
            break;
        }
        path += "/" + std::string(part, 'd');
        if (::mkdir(path.c_str(), 0755) != 0) {
            return {};
        }
    }
    return path + "/" + name;
}

} // namespace

class TestPaths : public QObject
{
    Q_OBJECT

private slots:
    void folderIsAFile_data();
    void folderIsAFile();
    void lengthLimits_data();
    void lengthLimits();
    void oddNamesRoundTrip_data();
    void oddNamesRoundTrip();
    void changedAfterTheDialog_data();
    void changedAfterTheDialog();
};

void TestPaths::folderIsAFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("a file as the folder") << "plain.map/x.map";
    QTest::newRow("a file two levels up") << "plain.map/sub/x.map";
    QTest::newRow("a link to a file as the folder") << "filelink/x.map";
    QTest::newRow("a dangling link into a file") << "intofile";
}

// Both directions say "Invalid filename" and leave the file in the way alone.
void TestPaths::folderIsAFile()
{
    QFETCH(QString, path);
    ScratchDir scratch(ScratchDir::SystemTemp);
    const std::string plain = scratch.file("plain.map");
    WriteAll(plain, MapText(Other));
    QCOMPARE(::symlink("plain.map", scratch.file("filelink").c_str()), 0);
    QCOMPARE(::symlink("plain.map/x.map", scratch.file("intofile").c_str()), 0);
    const std::string listing = ListFolder(scratch.path());
    const std::string target = scratch.file(path.toStdString());

    QCOMPARE(Q(ReadOutcome(target)), QByteArray("Invalid filename|grid unchanged"));
    QCOMPARE(Q(SaveOutcome(target)), QByteArray("Invalid filename"));
    QCOMPARE(Q(ReadAll(plain)), Q(MapText(Other)));
    QCOMPARE(Q(ListFolder(scratch.path())), Q(listing));
}

void TestPaths::lengthLimits_data()
{
    QTest::addColumn<int>("length");   // of the whole path; 0: a long last part only
    QTest::addColumn<QString>("name"); // the last part
    QTest::addColumn<bool>("fits");
    QTest::newRow("a 255-byte name") << 0 << QString(251, 'n') + ".map" << true;
    QTest::newRow("a 256-byte name") << 0 << QString(252, 'n') + ".map" << false;
    QTest::newRow("a 4095-byte path, long name") << 4095 << QString(120, 'n') + ".map" << true;
    QTest::newRow("a 4095-byte path, short name") << 4095 << "m.map" << true;
    QTest::newRow("a 4096-byte path") << 4096 << "m.map" << false;
    QTest::newRow("a 10000-byte path") << 10000 << "m.map" << false;
}

// Within the limits a map saves and reads back; beyond them both directions give
// the system's ENAMETOOLONG and nothing is written anywhere.
void TestPaths::lengthLimits()
{
    QFETCH(int, length);
    QFETCH(QString, name);
    QFETCH(bool, fits);
    ScratchDir scratch(ScratchDir::SystemTemp);
    const std::string last = name.toStdString();
    std::string path;
    if (length == 0) {
        path = scratch.file(last);
    } else if (fits) {
        path = DeepPath(scratch.path(), std::size_t(length), last);
        QVERIFY(!path.empty());
        QCOMPARE(path.size(), std::size_t(length));
    } else {
        path = scratch.path();
        while (path.size() < std::size_t(length) - last.size() - 1) {
            path += "/" + std::string(100, 'd');
        }
        path = path.substr(0, std::size_t(length) - last.size() - 1) + "/" + last;
        QCOMPARE(path.size(), std::size_t(length));
    }
    const QByteArray tooLong = "I/O error " + QByteArray::number(ENAMETOOLONG);
    if (fits) {
        QCOMPARE(Q(SaveOutcome(path)), QByteArray("ok"));
        QCOMPARE(Q(ReadOutcome(path)), QByteArray("ok|saved map"));
        QCOMPARE(Q(ListFolder(path.substr(0, path.rfind('/')))), Q(last));
    } else {
        QCOMPARE(Q(SaveOutcome(path)), tooLong);
        QCOMPARE(Q(ReadOutcome(path)), tooLong + "|grid unchanged");
        QCOMPARE(Q(ListFolder(scratch.path())), QByteArray());
    }
}

void TestPaths::oddNamesRoundTrip_data()
{
    QTest::addColumn<QByteArray>("folder"); // made inside the scratch folder; may be empty
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("blanks") << QByteArray() << QByteArray("my new map.map");
    QTest::newRow("blanks at both ends") << QByteArray() << QByteArray("  edge map .map ");
    QTest::newRow("apostrophe and quotes") << QByteArray() << QByteArray("it's \"the\" `map`.map");
    QTest::newRow("leading dash") << QByteArray() << QByteArray("-rf.map");
    QTest::newRow("two dashes, no extension") << QByteArray() << QByteArray("--help");
    QTest::newRow("a lone dash") << QByteArray() << QByteArray("-");
    QTest::newRow("Cyrillic and CJK")
        << QByteArray()
        << QByteArray("\xd0\xba\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0 \xe5\x9c\xb0\xe5\x9b\xbe.map");
    QTest::newRow("bytes that are no UTF-8") << QByteArray() << QByteArray("\xff\xfe\x80 map.map");
    QTest::newRow("tab, newline and CR") << QByteArray() << QByteArray("a\tb\nc\rd.map");
    QTest::newRow("shell and glob characters") << QByteArray() << QByteArray("$HOME *?[a] ;|&.map");
    QTest::newRow("backslashes") << QByteArray() << QByteArray("C:\\maps\\x.map");
    QTest::newRow("hidden, dots") << QByteArray() << QByteArray("..map");
    QTest::newRow("a name like the temporary files") << QByteArray() << QByteArray(".vtmeabcdef");
    QTest::newRow("odd folder too")
        << QByteArray("-dash folder 'q' \xc3\xbc") << QByteArray("--x y.map");
}

// The exact name is written, complete, with nothing beside it, and reads back.
void TestPaths::oddNamesRoundTrip()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, name);
    ScratchDir scratch(ScratchDir::SystemTemp);
    std::string where = scratch.path();
    if (!folder.isEmpty()) {
        where += "/" + folder.toStdString();
        QCOMPARE(::mkdir(where.c_str(), 0755), 0);
    }
    const std::string path = where + "/" + name.toStdString();
    QCOMPARE(Q(SaveOutcome(path)), QByteArray("ok"));
    QCOMPARE(Q(ListFolder(where)), name);
    QCOMPARE(Q(ReadAll(path)), Q(MapText(Saved)));
    QCOMPARE(Q(ReadOutcome(path)), QByteArray("ok|saved map"));
    // Saving again replaces it under the same name.
    QCOMPARE(Q(Outcome([&] { WriteMapFile(path, Other); })), QByteArray("ok"));
    QCOMPARE(Q(ReadOutcome(path)), QByteArray("ok|other map"));
    QCOMPARE(Q(ListFolder(where)), name);
}

void TestPaths::changedAfterTheDialog_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArray>("read");  // outcome of an open
    QTest::addColumn<QByteArray>("saved"); // outcome of a save, and what the name then holds
    QTest::newRow("removed") << "remove" << QByteArray("File not found|grid unchanged")
                             << QByteArray("ok|saved map");
    QTest::newRow("replaced by another map")
        << "replace" << QByteArray("ok|other map") << QByteArray("ok|saved map");
    QTest::newRow("cut short") << "truncate"
                               << QByteArray("'' is not a valid integer value|grid changed")
                               << QByteArray("ok|saved map");
    QTest::newRow("replaced by a folder")
        << "folder" << QByteArray("File access denied|grid unchanged")
        << QByteArray("File access denied|folder");
    // Without a reader the FIFO refuses at once, and it stays a FIFO.
    QTest::newRow("replaced by a FIFO") << "fifo" << QByteArray("File access denied|grid unchanged")
                                        << "I/O error " + QByteArray::number(ENXIO) + "|fifo";
    QTest::newRow("replaced by a link to another map")
        << "link" << QByteArray("ok|other map") << QByteArray("ok|saved map|through the link");
    QTest::newRow("its folder removed") << "rmdir" << QByteArray("Invalid filename|grid unchanged")
                                        << QByteArray("Invalid filename|absent");
    QTest::newRow("its folder replaced by a file")
        << "folder file" << QByteArray("Invalid filename|grid unchanged")
        << QByteArray("Invalid filename|absent");
}

// The dialog gave a name of an existing map; before the command used it, the name
// changed. The read takes what is there now or fails with its message; the save
// writes a complete map or fails with its message, never leaving half a file.
void TestPaths::changedAfterTheDialog()
{
    QFETCH(QString, change);
    QFETCH(QByteArray, read);
    QFETCH(QByteArray, saved);
    const Watchdog watchdog(
        20, "a read or save of a name changed after the dialog"); // a FIFO must never be waited on

    for (const bool saving : {false, true}) {
        ScratchDir scratch(ScratchDir::SystemTemp);
        const std::string folder = scratch.file("maps");
        const std::string path = folder + "/m.map";
        const std::string elsewhere = scratch.file("other.map");
        QCOMPARE(::mkdir(folder.c_str(), 0755), 0);
        WriteAll(path, MapText(OnDisk));
        WriteAll(elsewhere, MapText(Other));

        const std::string c = change.toStdString();
        if (c == "remove") {
            QCOMPARE(::unlink(path.c_str()), 0);
        } else if (c == "replace") {
            const std::string fresh = folder + "/fresh";
            WriteAll(fresh, MapText(Other));
            QCOMPARE(::rename(fresh.c_str(), path.c_str()), 0);
        } else if (c == "truncate") {
            QCOMPARE(::truncate(path.c_str(), 6 * 100), 0);
        } else if (c == "folder") {
            QCOMPARE(::unlink(path.c_str()), 0);
            QCOMPARE(::mkdir(path.c_str(), 0755), 0);
        } else if (c == "fifo") {
            QCOMPARE(::unlink(path.c_str()), 0);
            QCOMPARE(::mkfifo(path.c_str(), 0644), 0);
        } else if (c == "link") {
            QCOMPARE(::unlink(path.c_str()), 0);
            QCOMPARE(::symlink(elsewhere.c_str(), path.c_str()), 0);
        } else if (c == "rmdir") {
            QCOMPARE(::unlink(path.c_str()), 0);
            QCOMPARE(::rmdir(folder.c_str()), 0);
        } else {
            QCOMPARE(::unlink(path.c_str()), 0);
            QCOMPARE(::rmdir(folder.c_str()), 0);
            WriteAll(folder, "not a folder");
        }

        if (!saving) {
            QCOMPARE(Q(ReadOutcome(path)), read);
            continue;
        }
        std::string text = SaveOutcome(path);
        struct stat st
        {
        };
        if (::lstat(path.c_str(), &st) != 0) {
            text += "|absent";
        } else if (S_ISFIFO(st.st_mode)) {
            text += "|fifo";
        } else if (S_ISDIR(st.st_mode)) {
            text += ListFolder(path).empty() ? "|folder" : "|folder with files";
        } else {
            text += ReadAll(path) == MapText(Saved) ? "|saved map" : "|incomplete";
        }
        if (c == "link") {
            text += S_ISLNK(st.st_mode) && ReadAll(elsewhere) == MapText(Saved)
                        ? "|through the link"
                        : "|link lost";
        }
        QCOMPARE(Q(text), saved);
        if (c == "rmdir" || c == "folder file") {
            QCOMPARE(Q(ListFolder(scratch.path())),
                     QByteArray(c == "rmdir" ? "other.map" : "maps other.map"));
        }
    }
}

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
