/*
 * Checks how a path is cut into folder and base name, how a folder and a name are joined, and
 * which folder the running program reports. The first two are driven by tables; the last compares
 * with the link the kernel keeps under /proc, so it needs Linux.
 */
#include "io/paths.h"

#include <QtTest>

#include <unistd.h>

#include <climits>

using namespace vtme;

class TestPathNames : public QObject
{
    Q_OBJECT

private slots:
    void parts_data();
    void parts();
    void joined_data();
    void joined();
    void programFolder();
};

void TestPathNames::parts_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("base");
    // A path with no slash has the folder ".", not an empty one.
    QTest::newRow("bare name") << QByteArray("a.map") << QByteArray(".") << QByteArray("a.map");
    QTest::newRow("in the root") << QByteArray("/a.map") << QByteArray("/") << QByteArray("a.map");
    QTest::newRow("nested") << QByteArray("x/y/a") << QByteArray("x/y") << QByteArray("a");
    // The cut is at the last slash, which belongs to neither part; only the root keeps it as its
    // folder.
    QTest::newRow("trailing slash") << QByteArray("x/") << QByteArray("x") << QByteArray("");
}

void TestPathNames::parts()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, base);
    QCOMPARE(QByteArray::fromStdString(FolderOf(path.toStdString())), folder);
    QCOMPARE(QByteArray::fromStdString(BaseOf(path.toStdString())), base);
}

void TestPathNames::joined_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("joined");
    QTest::newRow("plain") << QByteArray("out") << QByteArray("out/a.png");
    QTest::newRow("slash at the end") << QByteArray("out/") << QByteArray("out/a.png");
    QTest::newRow("the root") << QByteArray("/") << QByteArray("/a.png");
    QTest::newRow("the working folder") << QByteArray(".") << QByteArray("./a.png");
}

void TestPathNames::joined()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, joined);
    QCOMPARE(QByteArray::fromStdString(JoinPath(folder.toStdString(), "a.png")), joined);
}

// The kernel's own answer, read here independently.
void TestPathNames::programFolder()
{
    char self[PATH_MAX] = {};
    // readlink adds no terminating NUL, so the string below is built from the returned count.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    QVERIFY(n > 0);
    const std::string program(self, std::size_t(n));
    // The + 1 keeps the final slash: /a/b/prog gives /a/b/.
    QCOMPARE(ProgramFolder(), program.substr(0, program.rfind('/') + 1));
    QVERIFY(ProgramFolder().ends_with('/'));
}

QTEST_GUILESS_MAIN(TestPathNames)
#include "tst_pathnames.moc"
