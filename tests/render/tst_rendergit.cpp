// vtme-render --textconv with real git in a scratch repository, set up as the
// README shows: a one-cell change shows as exactly one changed row (also among
// equal rows), a .map file that is no map (a linker map) still diffs as its
// text, and a binary or a 1 GB .map diffs as its stand-in under a 1 GB memory
// limit.
#include "missingneed.h"
#include "renderrun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>
#include <utility>

using namespace vtme::test;

namespace {

QByteArray MapFile(int changedValue)
{
    QByteArray bytes;
    for (int k = 0; k < 494; ++k) {
        // Cell (5, 3) is line 3 * 26 + 5 + 1.
        const int value = k == 3 * 26 + 5 ? changedValue : k % 19;
        bytes += ' ' + QByteArray::number(value) + "  \r\n";
    }
    return bytes;
}

// Row r of the text --textconv gives for mapFile(changedValue).
QByteArray Row(int r, int changedValue)
{
    QList<QByteArray> values;
    values << "row " + QByteArray::number(r) + ":";
    for (int c = 0; c < 26; ++c) {
        const int k = r * 26 + c;
        values << QByteArray::number(k == 3 * 26 + 5 ? changedValue : k % 19);
    }
    return values.join(' ');
}

// Every cell grass (1) but the given ones.
QByteArray GrassMap(const QList<std::pair<int, int>> &cells = {}, int value = 0)
{
    QByteArray bytes;
    for (int k = 0; k < 494; ++k) {
        bytes += cells.contains({k % 26, k / 26}) ? " " + QByteArray::number(value) + "  \r\n"
                                                  : QByteArray(" 1  \r\n");
    }
    return bytes;
}

// The lines a diff removes and adds, without the file headers.
std::pair<QByteArrayList, QByteArrayList> ChangedLines(const QByteArray &diff)
{
    QByteArrayList removed;
    QByteArrayList added;
    for (const QByteArray &line : diff.split('\n')) {
        if (line.startsWith("-") && !line.startsWith("---")) {
            removed << line.mid(1);
        }
        if (line.startsWith("+") && !line.startsWith("+++")) {
            added << line.mid(1);
        }
    }
    return {removed, added};
}

QByteArray StandIn(qint64 size, const QByteArray &sha256Hex)
{
    return "[vtme-render: not a map, " + QByteArray::number(size) + " bytes, SHA-256 " + sha256Hex +
           "]";
}

QByteArray Sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

const QByteArray LinkerMap = "Memory Configuration\n\nName Origin Length\n"
                             ".text 0x0000000000401000 0x1a2\n*(.text)\n";

} // namespace

class TestRenderGit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void textconvDiffsRows();
    void equalRowsToldApart();
    void binaryMapDiffsAsStandIn();
    void hugeMapDiffsUnderAMemoryLimit();

private:
    // Runs git in the repository; its output, or a failure of the test. With
    // wrapper, git runs under it (a shell line ending in "$@").
    QByteArray git(const QStringList &args, bool *ok, const QString &wrapper = {});
    bool write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(mRepo->filePath(name));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(bytes) == bytes.size();
    }
    // Commits the files as they are.
    bool commit(const QString &message)
    {
        bool ok = false;
        git({"add", "."}, &ok);
        if (ok) {
            git({"commit", "-q", "-m", message}, &ok);
        }
        return ok;
    }

    QString mGit;
    std::optional<QTemporaryDir> mRepo;
};

void TestRenderGit::initTestCase()
{
    mGit = QStandardPaths::findExecutable(QStringLiteral("git"));
    if (mGit.isEmpty()) {
        VTME_SKIP_MISSING("git is not installed (scripts/setup.sh --tests brings it)");
    }
}

// A repository set up as the README shows.
void TestRenderGit::init()
{
    mRepo.emplace();
    QVERIFY(mRepo->isValid());
    bool ok = false;
    git({"init", "-q"}, &ok);
    QVERIFY(ok);
    git({"config", "user.email", "maps@example.org"}, &ok);
    git({"config", "user.name", "Map Maker"}, &ok);
    git({"config", "diff.vtme.textconv", QStringLiteral(VTME_RENDER " --textconv")}, &ok);
    QVERIFY(ok);
    QVERIFY(QDir(mRepo->path()).mkdir("maps"));
    QVERIFY(write(".gitattributes", "maps/*.map diff=vtme\n"));
}

QByteArray TestRenderGit::git(const QStringList &args, bool *ok, const QString &wrapper)
{
    QProcess process;
    QProcessEnvironment env = NoDisplayEnvironment();
    // Only the repository's own settings: no user or system configuration.
    env.insert("HOME", mRepo->path());
    env.insert("GIT_CONFIG_NOSYSTEM", "1");
    env.insert("GIT_CONFIG_GLOBAL", "/dev/null");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(mRepo->path());
    const QStringList line =
        QStringList{mGit, "-c", "core.pager=cat", "-c", "color.ui=false"} + args;
    if (wrapper.isEmpty()) {
        process.start(line.first(), line.mid(1));
    } else {
        process.start("/bin/sh", QStringList{"-c", wrapper, "sh"} + line);
    }
    *ok = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
          process.exitCode() == 0;
    if (!*ok) {
        qWarning() << args << process.exitCode() << process.readAllStandardError();
    }
    return process.readAllStandardOutput();
}

void TestRenderGit::textconvDiffsRows()
{
    bool ok = false;
    // The linker map lies among the maps, so that it meets the textconv too.
    QVERIFY(write("maps/island.map", MapFile(1)));
    QVERIFY(write("maps/linker.map", LinkerMap));
    QVERIFY(commit("maps"));

    QVERIFY(write("maps/island.map", MapFile(4)));
    QByteArray changedLinker = LinkerMap;
    changedLinker.replace("0x1a2", "0x1b0");
    QVERIFY(write("maps/linker.map", changedLinker));

    const QByteArray mapDiff = git({"diff", "--", "maps/island.map"}, &ok);
    QVERIFY(ok);
    const auto [removed, added] = ChangedLines(mapDiff);
    QCOMPARE(removed, QByteArrayList{Row(3, 1)});
    QCOMPARE(added, QByteArrayList{Row(3, 4)});
    // The rows around it as context, in the text's own form.
    QVERIFY2(mapDiff.contains(' ' + Row(2, 1) + '\n'), mapDiff.constData());
    // Word by word, the changed cell itself inside its row.
    const QByteArray words = git({"diff", "--word-diff", "--", "maps/island.map"}, &ok);
    QVERIFY(ok);
    QVERIFY2(words.contains("\nrow 3: 2 3 4 5 6 [-1-]{+4+} 8 9 "), words.constData());

    const QByteArray linkerDiff = git({"diff", "--", "maps/linker.map"}, &ok);
    QVERIFY(ok);
    QVERIFY2(linkerDiff.contains("\n-.text 0x0000000000401000 0x1a2\n"), linkerDiff.constData());
    QVERIFY2(linkerDiff.contains("\n+.text 0x0000000000401000 0x1b0\n"), linkerDiff.constData());

    // git log -p reads committed blobs through the same textconv.
    git({"commit", "-q", "-a", "-m", "one cell"}, &ok);
    QVERIFY(ok);
    const QByteArray log = git({"log", "-p", "--", "maps/island.map"}, &ok);
    QVERIFY(ok);
    QVERIFY(log.contains("\n-" + Row(3, 1) + '\n'));
    QVERIFY(log.contains("\n+" + Row(3, 4) + '\n'));
}

// On a map of equal rows, the row numbers keep git from pairing the wrong lines.
void TestRenderGit::equalRowsToldApart()
{
    QVERIFY(write("maps/grass.map", GrassMap()));
    QVERIFY(commit("grass"));
    QVERIFY(write("maps/grass.map", GrassMap({{5, 0}, {7, 3}}, 2)));
    bool ok = false;
    const auto [removed, added] = ChangedLines(git({"diff", "--", "maps/grass.map"}, &ok));
    QVERIFY(ok);
    const QByteArray grassRow = QByteArray(" 1").repeated(26);
    const auto changedRow = [&](int r, int c) {
        QByteArray values = grassRow;
        values[2 * c + 1] = '2';
        return "row " + QByteArray::number(r) + ":" + values;
    };
    QCOMPARE(removed, (QByteArrayList{"row 0:" + grassRow, "row 3:" + grassRow}));
    QCOMPARE(added, (QByteArrayList{changedRow(0, 5), changedRow(3, 7)}));
}

// A picture saved under a .map name: git shows a stand-in per side, never the
// raw bytes, and the stand-in changes with the file.
void TestRenderGit::binaryMapDiffsAsStandIn()
{
    QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    png += QByteArray(3000, '\x7f');
    QVERIFY(write("maps/picture.map", png));
    QVERIFY(commit("a picture where a map should be"));
    QByteArray changed = png;
    changed[2000] = 'x';
    QVERIFY(write("maps/picture.map", changed));

    bool ok = false;
    const QByteArray diff = git({"diff", "--", "maps/picture.map"}, &ok);
    QVERIFY(ok);
    const auto [removed, added] = ChangedLines(diff);
    QCOMPARE(removed, QByteArrayList{StandIn(png.size(), Sha256(png))});
    QCOMPARE(added, QByteArrayList{StandIn(changed.size(), Sha256(changed))});
    QVERIFY2(!diff.contains("PNG"), diff.constData());
}

// git diff of a 1 GB sparse .map, with git and the textconv held to 1 GB of
// memory (a memory cgroup where this user may make one, else RLIMIT_AS).
void TestRenderGit::hugeMapDiffsUnderAMemoryLimit()
{
    QVERIFY(write("maps/huge.map", MapFile(1)));
    QVERIFY(commit("a map"));
    QFile huge(mRepo->filePath("maps/huge.map"));
    QVERIFY(huge.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(huge.resize(qint64(1) << 30));
    huge.close();

    QString wrapper;
    QString cgroup;
    for (const QString &base :
         {QStringLiteral("/sys/fs/cgroup/memory"), QStringLiteral("/sys/fs/cgroup")}) {
        const QString dir =
            base + QStringLiteral("/vtme-textconv-%1").arg(QCoreApplication::applicationPid());
        const QString limit = base.endsWith("memory") ? "memory.limit_in_bytes" : "memory.max";
        if (!QFileInfo(base + "/" + limit).exists() &&
            !QFileInfo(base + "/cgroup.subtree_control").exists()) {
            continue;
        }
        if (!QDir().mkdir(dir)) {
            continue;
        }
        QFile file(dir + "/" + limit);
        if (file.open(QIODevice::WriteOnly) && file.write("1073741824") > 0) {
            file.close();
            cgroup = dir;
            wrapper = QStringLiteral("echo $$ > '%1/cgroup.procs' && exec \"$@\"").arg(dir);
            break;
        }
        QDir().rmdir(dir);
    }
    if (wrapper.isEmpty()) {
#ifdef __SANITIZE_ADDRESS__
        QSKIP(
            "no memory cgroup here, and the address sanitizer's shadow memory rules out RLIMIT_AS");
#endif
        wrapper = QStringLiteral("ulimit -v 1048576 && exec \"$@\"");
    }
    qInfo("limit: %s", cgroup.isEmpty() ? "RLIMIT_AS" : qPrintable(cgroup));
    bool ok = false;
    const QByteArray diff = git({"diff", "--", "maps/huge.map"}, &ok, wrapper);
    if (!cgroup.isEmpty()) {
        QDir().rmdir(cgroup);
    }
    QVERIFY(ok);
    const auto [removed, added] = ChangedLines(diff);
    QCOMPARE(removed.size(), 19);
    QCOMPARE(removed.first(), Row(0, 1));
    // sha256sum of 1 GiB of NUL bytes.
    QCOMPARE(added, QByteArrayList{StandIn(
                        qint64(1) << 30,
                        "49bc20df15e412a64472421e13fe86ff1c5165e18b2afccf160d4dc19fe68a14")});
}

QTEST_GUILESS_MAIN(TestRenderGit)
#include "tst_rendergit.moc"
