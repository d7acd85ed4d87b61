// vtme-render --gallery as a command: the usage errors that write nothing, the
// pictures byte for byte as --out-dir draws them, a rejected map listed with
// its message, re-runs that rewrite only what changes, planted links replaced,
// escaped names and the CSP's hashes. The pages in a browser:
// gallery_browser.py.
#include "filekit.h"
#include "renderrun.h"
#include "scratchdir.h"
#include "syscallfaults.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QtTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vtme::test;

namespace {

// Text of a whole map: 26 columns by 19 rows make 494 lines, one value each, row by row. The
// values count up from first and wrap after 18, so MapBytes(0) and MapBytes(1) differ in every
// cell, while arguments 19 apart would give the same map.
std::string MapBytes(int first)
{
    std::string bytes;
    for (int i = 0; i < 494; ++i) {
        bytes += " " + std::to_string((first + i) % 19) + "  \r\n";
    }
    return bytes;
}

// What a later run must not have touched: the same inode and modification time.
struct Stamp
{
    // A file replaced by a new one gets another inode, and a file written in place keeps its inode
    // but gets a new time. Both are kept so that either way of writing shows.
    ino_t inode;
    timespec modified;
};

Stamp StampOf(const std::string &path)
{
    const struct stat st = StatOf(path);
    return {st.st_ino, st.st_mtim};
}

bool Untouched(const Stamp &before, const std::string &path)
{
    const Stamp now = StampOf(path);
    // Seconds alone would miss a rewrite within the same second, which is likely with runs this
    // short, so the nanoseconds are compared too.
    return now.inode == before.inode && now.modified.tv_sec == before.modified.tv_sec &&
           now.modified.tv_nsec == before.modified.tv_nsec;
}

// The base64 SHA-256 of the one element of this kind in page, as a CSP source.
QByteArray HashSource(const QByteArray &page, const QByteArray &tag)
{
    // Skips the tag's name and its two angle brackets to reach the first byte of the content. The
    // element must be present and its opening tag must have no attributes, or the search finds
    // nothing.
    const auto open = page.indexOf("<" + tag + ">") + tag.size() + 2;
    const auto close = page.indexOf("</" + tag + ">", open);
    // Browsers hash exactly the bytes between the tags, line breaks included, so nothing is
    // trimmed here.
    const QByteArray digest =
        QCryptographicHash::hash(page.mid(open, close - open), QCryptographicHash::Sha256);
    return "'sha256-" + digest.toBase64() + "'";
}

} // namespace

// Holds no state: each test builds its own ScratchDir and runs the command with that as its
// working folder, so the tests can run in any order.
class TestRenderGallery : public QObject
{
    Q_OBJECT

private slots:
    void usageErrorsWriteNothing_data();
    void usageErrorsWriteNothing();
    void picturesPagesAndIndex();
    void rerunRewritesOnlyWhatChanges();
    void plantedLinksAreReplaced();
    void failuresInOrder();
    void withoutThreads();
    void namesAreEscaped_data();
    void namesAreEscaped();
};

void TestRenderGallery::usageErrorsWriteNothing_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("message");
    // A page takes its name from the map, so index.map would need index.html, the name the gallery
    // keeps for its list.
    QTest::newRow("a map's page would be the index")
        << QStringList{"--gallery", "g", "a.map", "index.map"}
        << QByteArray("'index.map' would have the gallery's index.html as its page");
    // The folder part of a map's path is dropped from the page's name, so sub/a.map and a.map
    // collide.
    QTest::newRow("two maps, one name")
        << QStringList{"--gallery", "g", "a.map", "sub/a.map"}
        << QByteArray("'a.map' and 'sub/a.map' would both be written to a.html");
    QTest::newRow("standard input")
        << QStringList{"--gallery", "g", "-"}
        << QByteArray("--gallery needs map files: standard input has no name");
    QTest::newRow("no map") << QStringList{"--gallery", "g"} << QByteArray("no map named");
    QTest::newRow("empty folder name")
        << QStringList{"--gallery", "", "a.map"} << QByteArray("the folder name is empty");
    QTest::newRow("with --out-dir") << QStringList{"--gallery", "g", "--out-dir", "h", "a.map"}
                                    << QByteArray("cannot be used together");
    // The test makes g/link.png a link to a.map. The names differ, so this clash is found only by
    // looking at which file each one leads to.
    QTest::newRow("a picture over a map")
        << QStringList{"--gallery", "g", "a.map", "link.map"}
        << QByteArray("'a.map' and 'g/link.png' are the same file");
    // The settings file is an input lying just where the page of a.map would be written.
    QTest::newRow("a page over the settings")
        << QStringList{"--gallery", "g", "--settings", "g/a.html", "a.map"}
        << QByteArray("'g/a.html' and 'g/a.html' are the same file");
}

// All rows share one set of files, though each needs only some of them. That way every row also
// checks that the folder g, which exists beforehand, is left alone.
void TestRenderGallery::usageErrorsWriteNothing()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, message);
    ScratchDir dir;
    QVERIFY(dir.isValid());
    WriteAll(dir.file("a.map"), MapBytes(0));
    QCOMPARE(::mkdir(dir.file("sub").c_str(), 0777), 0);
    WriteAll(dir.file("sub/a.map"), MapBytes(1));
    WriteAll(dir.file("index.map"), MapBytes(2));
    // A folder already there, holding a link to a map and a settings file
    // where a page would go.
    QCOMPARE(::mkdir(dir.file("g").c_str(), 0777), 0);
    // A link's target is taken relative to the folder the link is in, so from g the map is
    // ../a.map.
    QCOMPARE(::symlink("../a.map", dir.file("g/link.png").c_str()), 0);
    WriteAll(dir.file("link.map"), MapBytes(3));
    WriteAll(dir.file("g/a.html"), "grid=true\r\n");
    // The listing shows files that were added or removed but not changed contents, which is why
    // the settings file and a.map are read as well.
    const std::string before = ListFolder(dir.file("g"));
    const std::string settings = ReadAll(dir.file("g/a.html"));

    const RenderRun run = RunRender(args, {}, QString::fromStdString(dir.path()));
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    // Looks for the message within standard error, as the table holds only the telling part of it.
    QVERIFY2(run.err.contains(message), run.err.constData());
    QCOMPARE(ListFolder(dir.file("g")), before);
    QCOMPARE(Q(ReadAll(dir.file("g/a.html"))), Q(settings));
    // a.map is what g/link.png points to, so a picture written through the link would show up
    // here.
    QCOMPARE(Q(ReadAll(dir.file("a.map"))), Q(MapBytes(0)));
}

void TestRenderGallery::picturesPagesAndIndex()
{
    ScratchDir dir;
    QVERIFY(dir.isValid());
    WriteAll(dir.file("cave.map"), MapBytes(0));
    // The first line is a good value and the second is not, hence "bad.map:2" in the message.
    WriteAll(dir.file("bad.map"), " 1  \r\n x  \r\n");
    WriteAll(dir.file("island.map"), MapBytes(5));
    const QString cwd = QString::fromStdString(dir.path());
    // Shared by the --gallery and --out-dir runs; the byte comparison below holds only if both
    // draw with the same options.
    const QStringList picture{"--grid", "--grid-color", "255", "--scale", "2"};

    const RenderRun gallery = RunRender(QStringList{"--gallery", "g"} + picture +
                                            QStringList{"cave.map", "bad.map", "island.map"},
                                        {}, cwd);
    QVERIFY(gallery.finished);
    // One rejected map makes the status 1 but does not stop the rest: the maps before and after it
    // still get their files.
    QCOMPARE(gallery.exitCode, 1);
    const QByteArray message = "bad.map:2: 'x' is not a valid integer value.";
    QCOMPARE(gallery.err, "vtme-render: " + message + "\n");
    QCOMPARE(Q(ListFolder(dir.file("g"))),
             QByteArray("cave.html cave.png index.html island.html island.png"));

    // The pictures are --out-dir's, byte for byte.
    const RenderRun outDir = RunRender(
        QStringList{"--out-dir", "p"} + picture + QStringList{"cave.map", "island.map"}, {}, cwd);
    QCOMPARE(outDir.exitCode, 0);
    for (const char *name : {"cave.png", "island.png"}) {
        // Two files that both read as empty would compare equal, so one side is first shown to
        // have content.
        QVERIFY(!ReadAll(dir.file(std::string("p/") + name)).empty());
        QCOMPARE(Q(ReadAll(dir.file(std::string("g/") + name))),
                 Q(ReadAll(dir.file(std::string("p/") + name))));
    }

    // The index: every map in order, the rejected one with its message.
    const QByteArray index = Q(ReadAll(dir.file("g/index.html")));
    // indexOf gives -1 for text that is not there. Comparing the three positions therefore checks
    // that each entry exists as well as that they come in the order of the command line.
    const auto cave = index.indexOf("<a href=\"./cave.html\"><img src=\"./cave.png\"");
    const auto bad = index.indexOf("<span class=\"name\">bad</span>: rejected: "
                                   "<span class=\"message\">bad.map:2: &#39;x&#39; is not a "
                                   "valid integer value.</span>");
    const auto island = index.indexOf("<a href=\"./island.html\"><img src=\"./island.png\"");
    QVERIFY2(cave > 0 && bad > cave && island > bad, index.constData());
    QVERIFY(!index.contains("bad.html"));

    // A page: the picture at its size, every cell in the table, the CSP with
    // the hashes of the page's own style and script.
    const QByteArray page = Q(ReadAll(dir.file("g/island.html")));
    // The size is 26 columns by 32 pixels by scale 2, which is 1664, and 19 rows by 32 by 2, which
    // is 1216.
    QVERIFY(page.contains("<img id=\"map\" src=\"./island.png\" width=\"1664\" height=\"1216\""));
    // One data cell for each of the 26 * 19 map cells, with a heading for each row and each
    // column.
    QCOMPARE(page.count("<td data-value="), 494);
    QCOMPARE(page.count("<th scope=\"row\">"), 19);
    QCOMPARE(page.count("<th scope=\"col\">"), 26);
    // island.map is MapBytes(5), whose first two values are 5 and 6. Finding them side by side in
    // row 0 shows that the table runs along rows; read down the columns, the second cell would be
    // value number 19, which is 5 again.
    QVERIFY(page.contains("<th scope=\"row\">Row 0</th><td data-value=\"5\">Grass with a flat "
                          "rock</td><td data-value=\"6\">Grass with a patch of ground</td>"));
    const QByteArray csp = "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
                           "'none'; img-src 'self'; style-src " +
                           HashSource(page, "style") + "; script-src " +
                           HashSource(page, "script") + "\">";
    QVERIFY2(page.contains(csp), page.left(600).constData());
    // The index has a style but no script, so its policy ends after the style's hash and scripts
    // fall under default-src 'none'.
    const QByteArray indexCsp = "content=\"default-src 'none'; img-src 'self'; style-src " +
                                HashSource(index, "style") + "\">";
    QVERIFY2(index.contains(indexCsp), index.left(600).constData());
    // Nothing from elsewhere: every src and href is a sibling file.
    const QRegularExpression link("(src|href)=\"([^\"]*)\"");
    for (const QByteArray &html : {page, index}) {
        auto it = link.globalMatch(QString::fromUtf8(html));
        while (it.hasNext()) {
            const QString target = it.next().captured(2);
            // The leading "./" rules out a scheme or a host, and the ban on further slashes keeps
            // the target in the gallery's own folder.
            QVERIFY2(target.startsWith("./") && !target.mid(2).contains('/'), qPrintable(target));
        }
    }
}

// Runs the command four times over the same folder and compares stamps between runs. The steps
// build on each other, so their order matters.
void TestRenderGallery::rerunRewritesOnlyWhatChanges()
{
    ScratchDir dir;
    QVERIFY(dir.isValid());
    WriteAll(dir.file("a.map"), MapBytes(0));
    WriteAll(dir.file("b.map"), MapBytes(1));
    const QString cwd = QString::fromStdString(dir.path());
    QCOMPARE(RunRender({"--gallery", "g", "a.map", "b.map"}, {}, cwd).exitCode, 0);
    const char *const files[] = {"a.png", "a.html", "b.png", "b.html", "index.html"};
    std::map<std::string, Stamp> first;
    for (const char *name : files) {
        first[name] = StampOf(dir.file(std::string("g/") + name));
        // An inode of 0 would mean no file was found, and two such stamps would compare as
        // untouched, hiding a missing file.
        QVERIFY(first[name].inode != 0);
    }
    // The same maps again: nothing is written.
    QCOMPARE(RunRender({"--gallery", "g", "a.map", "b.map"}, {}, cwd).exitCode, 0);
    for (const char *name : files) {
        QVERIFY2(Untouched(first[name], dir.file(std::string("g/") + name)), name);
    }
    // One map changed: its picture and page only; the index names the same maps.
    WriteAll(dir.file("b.map"), MapBytes(2));
    QCOMPARE(RunRender({"--gallery", "g", "a.map", "b.map"}, {}, cwd).exitCode, 0);
    for (const char *name : files) {
        const bool changed = name[0] == 'b';
        // Reads as "untouched or changed, not both": b.png and b.html must have a new stamp, while
        // a.png, a.html and index.html must still have the first one.
        QVERIFY2(Untouched(first[name], dir.file(std::string("g/") + name)) != changed, name);
    }
    // One map only: the other's page and picture stay; the index lists one.
    const Stamp b = StampOf(dir.file("g/b.html"));
    QCOMPARE(RunRender({"--gallery", "g", "a.map"}, {}, cwd).exitCode, 0);
    QVERIFY(Untouched(b, dir.file("g/b.html")));
    QVERIFY(Untouched(first["a.html"], dir.file("g/a.html")));
    // The index is rewritten from the maps named in this run, not from the pages lying in the
    // folder, so b drops out although b.html is still there.
    const std::string index = ReadAll(dir.file("g/index.html"));
    QVERIFY(index.find("./a.html") != std::string::npos);
    QVERIFY(index.find("./b.html") == std::string::npos);
}

void TestRenderGallery::plantedLinksAreReplaced()
{
    ScratchDir dir;
    QVERIFY(dir.isValid());
    WriteAll(dir.file("a.map"), MapBytes(0));
    const QString cwd = QString::fromStdString(dir.path());
    // The folder right gives the reference bytes: the run over the planted links must end with the
    // same three files.
    QCOMPARE(RunRender({"--gallery", "right", "a.map"}, {}, cwd).exitCode, 0);
    // Links planted where each file goes: to a file of someone else's, and to
    // one that already holds the right bytes (a link is still never kept).
    QCOMPARE(::mkdir(dir.file("g").c_str(), 0777), 0);
    WriteAll(dir.file("victim"), "keep me");
    QCOMPARE(::symlink("../victim", dir.file("g/a.png").c_str()), 0);
    QCOMPARE(::symlink("../victim", dir.file("g/index.html").c_str()), 0);
    QCOMPARE(::symlink("../right/a.html", dir.file("g/a.html").c_str()), 0);

    const RenderRun run = RunRender({"--gallery", "g", "a.map"}, {}, cwd);
    QCOMPARE(run.exitCode, 0);
    // Writing through either link would have overwritten this file.
    QCOMPARE(Q(ReadAll(dir.file("victim"))), QByteArray("keep me"));
    for (const char *name : {"a.png", "a.html", "index.html"}) {
        const std::string path = dir.file(std::string("g/") + name);
        // The file type matters most for a.html: its bytes would match even if the link had been
        // kept, so the contents alone would prove nothing.
        QVERIFY2(S_ISREG(StatOf(path).st_mode), name);
        QCOMPARE(Q(ReadAll(path)), Q(ReadAll(dir.file(std::string("right/") + name))));
    }
}

void TestRenderGallery::failuresInOrder()
{
    // A page that cannot be written (a folder stands at its name), a rejected
    // map after it, a good map last: each reported in the order given, each
    // listed, the good one written.
    ScratchDir dir;
    QVERIFY(dir.isValid());
    WriteAll(dir.file("a.map"), MapBytes(0));
    WriteAll(dir.file("b.map"), "nothing\r\n");
    WriteAll(dir.file("c.map"), MapBytes(1));
    QCOMPARE(::mkdir(dir.file("g").c_str(), 0777), 0);
    // A folder cannot be replaced by an ordinary file, so this makes the page fail even for a user
    // whom file permissions would not stop.
    QCOMPARE(::mkdir(dir.file("g/a.html").c_str(), 0777), 0);
    const RenderRun run = RunRender({"--gallery", "g", "a.map", "b.map", "c.map"}, {},
                                    QString::fromStdString(dir.path()));
    QCOMPARE(run.exitCode, 1);
    // The final newline is trimmed first, as split() would otherwise return an empty third entry.
    const QList<QByteArray> lines = run.err.trimmed().split('\n');
    // Also guards the two lookups below: QCOMPARE leaves the test when the count is wrong, before
    // lines[1] is read.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith("vtme-render: g/a.html: "), lines[0].constData());
    QVERIFY2(lines[1].startsWith("vtme-render: b.map:1: "), lines[1].constData());
    const QByteArray index = Q(ReadAll(dir.file("g/index.html")));
    // The index words the two failures differently: "not written" for a good map whose output
    // failed, "rejected" for a map that could not be read.
    const auto a = index.indexOf("<span class=\"name\">a</span>: not written: "
                                 "<span class=\"message\">g/a.html: ");
    const auto b = index.indexOf("<span class=\"name\">b</span>: rejected: "
                                 "<span class=\"message\">b.map:1: ");
    const auto c = index.indexOf("<a href=\"./c.html\">");
    QVERIFY2(a > 0 && b > a && c > b, index.constData());
    QVERIFY(!ReadAll(dir.file("g/c.html")).empty());
}

// Where no thread can start (a process limit), every map is drawn and written
// on the one thread there is, the files as with threads.
void TestRenderGallery::withoutThreads()
{
    ScratchDir dir;
    QVERIFY(dir.isValid());
    for (int i = 0; i < 6; ++i) {
        WriteAll(dir.file("m" + std::to_string(i) + ".map"), MapBytes(i));
    }
    const QStringList maps{"m0.map", "m1.map", "m2.map", "m3.map", "m4.map", "m5.map"};
    // The normal run comes first and fills the folder threads, which the restricted run is
    // compared with.
    QCOMPARE(RunRender(QStringList{"--gallery", "threads"} + maps, {},
                       QString::fromStdString(dir.path()))
                 .exitCode,
             0);
    // The limit must not touch the test's own process, so it is set in a child. A seccomp filter
    // stays in force across execv, so it then holds for the command too.
    const pid_t child = ::fork();
    if (child == 0) {
        // The child leaves through _exit, which skips the exit handlers and buffers it shares with
        // the test process. Each failure has its own status: 126 for this setup, 125 for the
        // filter, 127 for execv.
        if (::chdir(dir.path().c_str()) != 0 || ::freopen("/dev/null", "w", stderr) == nullptr) {
            ::_exit(126);
        }
        if (!RefuseNewThreads()) {
            ::_exit(125);
        }
        std::vector<std::string> args{VTME_RENDER, "--gallery", "one"};
        for (const QString &map : maps) {
            args.push_back(map.toStdString());
        }
        std::vector<char *> argv;
        // A second loop, because adding to args could move its strings and leave dangling
        // pointers. From here on args must neither change nor go away before execv.
        for (std::string &arg : args) {
            argv.push_back(arg.data());
        }
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    // Being unable to set the limit says nothing about the command, so the test is skipped. The
    // statuses 126 and 127 do fail it, at the comparison below.
    if (WEXITSTATUS(status) == 125) {
        QSKIP("cannot install a seccomp filter in a child process here");
    }
    QCOMPARE(WEXITSTATUS(status), 0);
    // The names in both folders are compared in full, the contents for three files: the first
    // map's picture, the last map's page and the index.
    QCOMPARE(Q(ListFolder(dir.file("one"))), Q(ListFolder(dir.file("threads"))));
    for (const std::string name : {"m0.png", "m5.html", "index.html"}) {
        QCOMPARE(Q(ReadAll(dir.file("one/" + name))), Q(ReadAll(dir.file("threads/" + name))));
    }
}

// Each row gives a map's name, how it must read as HTML text and how it must stand in a link. The
// two forms follow different rules: "&" is "&amp;" in text but "%26" in a link.
void TestRenderGallery::namesAreEscaped_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<QByteArray>("url");
    QTest::newRow("markup") << QByteArray("<img src=x onerror=alert(1)>")
                            << QByteArray("&lt;img src=x onerror=alert(1)&gt;")
                            << QByteArray("./%3Cimg%20src%3Dx%20onerror%3Dalert%281%29%3E");
    QTest::newRow("quotes") << QByteArray("a\"b'c&d") << QByteArray("a&quot;b&#39;c&amp;d")
                            << QByteArray("./a%22b%27c%26d");
    // Nothing in this name needs escaping as text, but all three marks do in a link: a bare ":"
    // could make it a scheme, and "?" or "#" would end the path early.
    QTest::newRow("a scheme, a query, a fragment")
        << QByteArray("javascript:x?y#z") << QByteArray("javascript:x?y#z")
        << QByteArray("./javascript%3Ax%3Fy%23z");
    // In text the escape byte is spelled out as a backslash, "x1b" and the rest, since HTML has no
    // way to show it; the link keeps the real byte as %1B.
    QTest::newRow("a control character")
        << QByteArray("a\x1b[31mb") << QByteArray("a\\x1b[31mb") << QByteArray("./a%1B%5B31mb");
    // The text stays as it is, while the link encodes each byte of the UTF-8 form, here C3 and 96.
    QTest::newRow("UTF-8") << QByteArray("Ö") << QByteArray("Ö") << QByteArray("./%C3%96");
}

void TestRenderGallery::namesAreEscaped()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, shown);
    QFETCH(QByteArray, url);
    ScratchDir dir;
    QVERIFY(dir.isValid());
    WriteAll(dir.file(name.toStdString() + ".map"), MapBytes(0));
    const RenderRun run = RunRender({"--gallery", "g", QString::fromUtf8(name + ".map")}, {},
                                    QString::fromStdString(dir.path()));
    QCOMPARE(run.exitCode, 0);
    // The file on disk keeps the raw name; only what is written inside the pages is escaped.
    const QByteArray page = Q(ReadAll(dir.file("g/" + name.toStdString() + ".html")));
    QVERIFY(page.contains("<title>" + shown + "</title>"));
    QVERIFY(page.contains("<h1>" + shown + "</h1>"));
    QVERIFY(page.contains("src=\"" + url + ".png\""));
    QVERIFY(page.contains("alt=\"The map " + shown + "\""));
    const QByteArray index = Q(ReadAll(dir.file("g/index.html")));
    QVERIFY(index.contains("<a href=\"" + url + ".html\"><img src=\"" + url + ".png\""));
    QVERIFY(index.contains("<span class=\"name\">" + shown + "</span>"));
    // Where both forms are equal the raw name is meant to be in the page. Otherwise it must not
    // turn up anywhere, which also covers places the checks above do not name.
    if (name != shown) {
        QVERIFY(!page.contains(name));
        QVERIFY(!index.contains(name));
    }
}

QTEST_GUILESS_MAIN(TestRenderGallery)
#include "tst_rendergallery.moc"
