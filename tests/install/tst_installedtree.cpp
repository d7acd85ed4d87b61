// Installs the build into a scratch prefix and checks the tree a user gets: the layout,
// the desktop files, and that the editor started through its command reads the vtme.ini
// that lies beside the real executable.
#include "missingneed.h"
#include "openwatch.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// These paths are relative to an install prefix, so one constant serves the plain tree, the
// stripped one and the moved one.
const QString AppDir = QStringLiteral("lib/vantrel-map-editor");
// One identifier is the base name of the desktop file, the metainfo file and the icons, and the
// metainfo text must repeat it too.
const QString AppId = QStringLiteral("example.wexal.VantrelMapEditor");
const QString DesktopPath = QStringLiteral("share/applications/%1.desktop").arg(AppId);
const QString MetainfoPath = QStringLiteral("share/metainfo/%1.metainfo.xml").arg(AppId);

// A file that cannot be opened reads as empty, just like a file with no content. A check that
// compares two results must therefore make sure that one of them holds something.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives the text stored in the link itself, not the resolved target. A path that is missing or is
// no link gives a null string, which compares equal to the empty linkText of a regular file in
// layout().
QString ReadLinkText(const QString &path)
{
    char buf[4096];
    // readlink() writes no closing zero, so the text is built from the returned count.
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buf, sizeof buf);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(buf, int(n)));
}

// Value of `key` in the [Desktop Entry] group, or a null string.
QString DesktopValue(const QByteArray &entry, const QString &key)
{
    // The key is escaped to match literally, and the multiline option lets ^ and $ match at every
    // line. The anchor matters: asking for "Exec" must not find the end of a "TryExec=" line. The
    // first matching line wins.
    const QRegularExpression re(QStringLiteral("^%1=(.*)$").arg(QRegularExpression::escape(key)),
                                QRegularExpression::MultilineOption);
    const auto m = re.match(QString::fromUtf8(entry));
    // Null means that the key is absent. The MimeType check depends on that.
    return m.hasMatch() ? m.captured(1) : QString();
}

// The files a tree installed from source holds, from the one list of installed
// files (packaging/installed-files.txt): its plain and "tree:" lines.
QStringList ListedTreeFiles()
{
    QStringList files;
    const QString list = QString::fromUtf8(
        ReadAll(QStringLiteral(VTME_SOURCE_DIR "/packaging/installed-files.txt")));
    for (QString line : list.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Trimming also removes a carriage return, which would otherwise become part of the file
        // name.
        line = line.trimmed();
        // Of the lines "bin/vtme", "tree: share/a" and "package: share/b", the result holds
        // "bin/vtme" and "share/a".
        if (line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1String("package:"))) {
            continue;
        }
        if (line.startsWith(QLatin1String("tree:"))) {
            // Drops the five characters of "tree:", then the space that may follow them.
            line = line.mid(5).trimmed();
        }
        files << line;
    }
    return files;
}

} // namespace

// All slots share the one tree that initTestCase() installs, so none may leave it changed. The
// stripped install goes to a prefix of its own, and the test that moves the tree moves it back.
class TestInstalledTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void layout_data();
    void layout();
    void listedFilesInstalled_data();
    void listedFilesInstalled();
    void iconsHaveTheirFolderSize_data();
    void iconsHaveTheirFolderSize();
    void desktopEntryNamesInstalledFiles();
    void licenceIsTheProjects();
    void releaseDateAndCommands();
    void defaultSettings();
    void stripLeavesNoSymbols();
    void manifestListsEveryInstalledFile();
    void validators_data();
    void validators();
    void rendererRunsWithoutDisplay();
    void editorReadsSettingsBesideRealExecutable_data();
    void editorReadsSettingsBesideRealExecutable();

private:
    QString at(const QString &rel) const { return mPrefix + QLatin1Char('/') + rel; }

    // Holds every prefix and the sample map, and removes them when the test object goes.
    QTemporaryDir mScratch;
    // Set in initTestCase(), which QtTest runs before any data function, so the data functions can
    // already build paths with at().
    QString mPrefix;
    QStringList mManifest; // install_manifest.txt as the install left it
};

// Runs `cmake --install` on the finished build once. If a check fails here, QtTest runs none of
// the other slots, as they would have no tree to look at.
void TestInstalledTree::initTestCase()
{
    QVERIFY(mScratch.isValid());
    // A prefix named usr, so that the AppStream tools can read the tree above it as a root.
    mPrefix = mScratch.filePath(QStringLiteral("root/usr"));
    QProcess install;
    // Both channels are merged so that the failure message below also shows what cmake wrote to
    // its error output.
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(VTME_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(VTME_BUILD_DIR),
                   QStringLiteral("--prefix"), mPrefix});
    QVERIFY(install.waitForFinished(120000));
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
             install.readAll().constData());
    // Read now: a later install (the stripped one) writes the manifest again.
    mManifest =
        QString::fromLocal8Bit(ReadAll(QStringLiteral(VTME_BUILD_DIR "/install_manifest.txt")))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestInstalledTree::layout_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("linkText"); // empty: a regular file
    // For a link this is the right to run its target, since QFileInfo follows links when asked
    // about permissions.
    QTest::addColumn<bool>("executable");

    QTest::newRow("editor") << AppDir + "/vtme" << QString() << true;
    QTest::newRow("settings") << AppDir + "/vtme.ini" << QString() << false;
    // Relative, so that the tree still works when moved or unpacked under DESTDIR.
    QTest::newRow("command") << "bin/vtme"
                             << "../lib/vantrel-map-editor/vtme" << true;
    QTest::newRow("desktop entry") << DesktopPath << QString() << false;
    QTest::newRow("metainfo") << MetainfoPath << QString() << false;
    QTest::newRow("manual page") << "share/man/man1/vtme.1.gz" << QString() << false;
    QTest::newRow("licence") << "share/doc/vantrel-map-editor/LICENSE" << QString() << false;
    QTest::newRow("renderer") << "bin/vtme-render" << QString() << true;
    QTest::newRow("renderer's picture program")
        << AppDir + "/vtme-render-pictures" << QString() << true;
    QTest::newRow("renderer manual page")
        << "share/man/man1/vtme-render.1.gz" << QString() << false;
}

void TestInstalledTree::layout()
{
    QFETCH(QString, path);
    QFETCH(QString, linkText);
    QFETCH(bool, executable);

    // exists() follows the link, so a command whose target was not installed fails already here.
    const QFileInfo fi(at(path));
    QVERIFY2(fi.exists(), qPrintable(path));
    // isSymLink() looks at the entry itself, while isFile() and isExecutable() below look at what
    // it leads to. Together they require the command to be a link that ends at a program.
    QCOMPARE(fi.isSymLink(), !linkText.isEmpty());
    QCOMPARE(ReadLinkText(fi.filePath()), linkText);
    QVERIFY(fi.isFile());
    QCOMPARE(fi.isExecutable(), executable);
}

void TestInstalledTree::listedFilesInstalled_data()
{
    QTest::addColumn<QString>("path");
    const QStringList files = ListedTreeFiles();
    // An unreadable list comes back empty from ReadAll() and would make no rows at all, so the
    // files would go unchecked without a word.
    QVERIFY(files.size() > 10);
    for (const QString &file : files) {
        QTest::newRow(qPrintable(file)) << file;
    }
}

void TestInstalledTree::listedFilesInstalled()
{
    QFETCH(QString, path);
    QVERIFY2(QFileInfo(at(path)).isFile(), qPrintable(path));
}

void TestInstalledTree::rendererRunsWithoutDisplay()
{
    QByteArray map;
    // Each of the 494 lines is a space, a number from 0 to 18, two spaces and CRLF. For k = 20 the
    // line is " 1  ", since 20 % 19 is 1.
    for (int k = 0; k < 494; ++k) {
        map += ' ' + QByteArray::number(k % 19) + "  \r\n";
    }
    const QString mapPath = mScratch.filePath(QStringLiteral("sample.map"));
    QFile file(mapPath);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(map) == map.size());
    // Closing writes out what is still buffered; the renderer would otherwise read a short map.
    file.close();

    QProcess renderer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these variables the renderer finds no display and no platform chosen for it, so it
    // has to manage by its own means.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        env.remove(QString::fromLatin1(name));
    }
    renderer.setProcessEnvironment(env);
    renderer.start(at(QStringLiteral("bin/vtme-render")),
                   {QStringLiteral("--grid"), mapPath, QStringLiteral("-")});
    QVERIFY(renderer.waitForFinished(60000));
    QCOMPARE(renderer.exitCode(), 0);
    QImage picture;
    // The output name "-" sends the picture to standard output. The channels stay separate here,
    // because a warning mixed into the PNG data would spoil it.
    QVERIFY(picture.loadFromData(renderer.readAllStandardOutput(), "png"));
    QCOMPARE(picture.size(), QSize(832, 608));
}

void TestInstalledTree::iconsHaveTheirFolderSize_data()
{
    QTest::addColumn<int>("size");
    // The back reference demands equal width and height: "48x48" matches and captures 48, "48x32"
    // does not match. Files in other icon folders make no row.
    const QRegularExpression icon(QStringLiteral("^share/icons/hicolor/(\\d+)x\\1/apps/"));
    for (const QString &file : ListedTreeFiles()) {
        if (const auto m = icon.match(file); m.hasMatch()) {
            QTest::newRow(qPrintable(m.captured(1))) << m.captured(1).toInt();
        }
    }
}

void TestInstalledTree::iconsHaveTheirFolderSize()
{
    QFETCH(int, size);
    const QString path =
        at(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(AppId));
    // The reader takes the size from the picture itself, so an icon put into the wrong folder
    // shows up: the one under 48x48 must measure 48 by 48.
    QImageReader reader(path);
    QVERIFY2(reader.canRead(), qPrintable(path));
    QCOMPARE(reader.size(), QSize(size, size));
}

// Renaming one of the desktop files without the others would break the menu entry.
void TestInstalledTree::desktopEntryNamesInstalledFiles()
{
    const QByteArray entry = ReadAll(at(DesktopPath));
    QVERIFY(!entry.isEmpty());

    const QString exec = DesktopValue(entry, QStringLiteral("Exec"));
    QVERIFY(!exec.isEmpty());
    // The whole Exec value is taken as a file name in bin, so an argument or a field code added to
    // that line would fail here.
    QVERIFY2(QFileInfo(at(QStringLiteral("bin/") + exec)).isExecutable(), qPrintable(exec));
    // A menu hides an entry whose TryExec it cannot find on the PATH.
    QCOMPARE(DesktopValue(entry, QStringLiteral("TryExec")), exec);

    const QString icon = DesktopValue(entry, QStringLiteral("Icon"));
    // Icon holds a theme name with neither folder nor extension, so both are added to find the
    // file.
    QVERIFY(QFileInfo::exists(at("share/icons/hicolor/48x48/apps/" + icon + ".png")));

    // Menus file the entry under Graphics.
    const QStringList categories =
        DesktopValue(entry, QStringLiteral("Categories")).split(QLatin1Char(';'));
    // A closing semicolon in the list only adds an empty last item to the split, which does no
    // harm to this search.
    QVERIFY2(categories.contains(QStringLiteral("Graphics")), qPrintable(categories.join(';')));

    // The editor takes no file on its command line, so it claims no file type.
    QVERIFY(DesktopValue(entry, QStringLiteral("MimeType")).isNull());

    const QString metainfo = QString::fromUtf8(ReadAll(at(MetainfoPath)));
    // The launchable tag ties the metainfo to its menu entry by the desktop file's name. It is
    // matched as exact text, so other spacing or quoting in the tag fails as well.
    QVERIFY(metainfo.contains(
        QStringLiteral("<launchable type=\"desktop-id\">%1.desktop</launchable>").arg(AppId)));
    QVERIFY(metainfo.contains(QStringLiteral("<id>%1</id>").arg(AppId)));
}

// The metainfo and the manual pages: both commands named, the date of the newest
// entry of debian/changelog, the site's address where a reader follows it.
void TestInstalledTree::releaseDateAndCommands()
{
    QByteArray changelog = ReadAll(QStringLiteral(VTME_SOURCE_DIR "/debian/changelog"));
    // A Debian changelog has its newest entry first, and each entry ends with a line that begins
    // with " -- ". The first such line is therefore the sign-off of the newest release.
    const QByteArray signoff = changelog.mid(changelog.indexOf("\n -- "));
    // The date follows the closing bracket of the mail address and two spaces. Adding 3 steps over
    // those characters, and the split ends the text at the line's end.
    const QByteArray stamp = signoff.mid(signoff.indexOf(">  ") + 3).split('\n').first();
    const QDateTime when = QDateTime::fromString(QString::fromLatin1(stamp), Qt::RFC2822Date);
    QVERIFY2(when.isValid(), stamp.constData());
    // The time keeps the offset written in the changelog, so the day does not shift with the time
    // zone of the machine that runs the test.
    const QString date = when.toString(QStringLiteral("yyyy-MM-dd"));

    const QString metainfo = QString::fromUtf8(ReadAll(at(MetainfoPath)));
    QVERIFY(metainfo.contains(QStringLiteral("<binary>vtme</binary>")));
    QVERIFY(metainfo.contains(QStringLiteral("<binary>vtme-render</binary>")));
    // The pattern ends with the tag's closing bracket, so the date must be the last attribute of
    // its tag.
    QVERIFY2(metainfo.contains(QStringLiteral(" date=\"%1\">").arg(date)), qPrintable(date));
    // The homepage must match in full, while the picture below is matched only by the beginning of
    // its address.
    QVERIFY(metainfo.contains(QStringLiteral("<url type=\"homepage\">" VTME_SITE_URL "</url>")));
    QVERIFY(metainfo.contains(QStringLiteral("<image>" VTME_SITE_URL "vantrel-map-editor/")));

    for (const QString &page : {QStringLiteral("vtme"), QStringLiteral("vtme-render")}) {
        QProcess gzip;
        // With -dc gzip unpacks to standard output and leaves the installed page as it is.
        gzip.start(QStringLiteral("gzip"),
                   {QStringLiteral("-dc"), at("share/man/man1/" + page + ".1.gz")});
        QVERIFY(gzip.waitForFinished(30000) && gzip.exitCode() == 0);
        const QByteArray text = gzip.readAllStandardOutput();
        // The title line holds the name in capitals, the section and the date, as in .TH
        // VTME-RENDER 1 followed by the quoted day.
        QVERIFY2(
            text.startsWith(".TH " + page.toUpper().toLatin1() + " 1 \"" + date.toLatin1() + "\""),
            text.left(80).constData());
        const QByteArray seeAlso = text.mid(text.indexOf(".SH SEE ALSO"));
        // Each page must point to the other command. The hyphen is written with a backslash here,
        // as roff source has it, but plain in the title line.
        const QByteArray other =
            page == QStringLiteral("vtme") ? ".BR vtme\\-render (1)" : ".BR vtme (1)";
        QVERIFY2(seeAlso.contains(other), seeAlso.constData());
    }
}

// The vtme.ini a user starts with, installed and beside the built editor: black grid
// lines, grid on.
void TestInstalledTree::defaultSettings()
{
    // Compared byte for byte, so the order of the keys and the CRLF line ends count too.
    const QByteArray expected = "gridcolor=0\r\ngrid=true\r\n";
    QCOMPARE(ReadAll(at(AppDir + "/vtme.ini")), expected);
    QCOMPARE(ReadAll(QStringLiteral(VTME_BUILD_DIR "/bin/vtme.ini")), expected);
}

void TestInstalledTree::licenceIsTheProjects()
{
    const QByteArray installed =
        ReadAll(at(QStringLiteral("share/doc/vantrel-map-editor/LICENSE")));
    // Checked before the comparison, because two files that cannot be read would both be empty and
    // so count as equal.
    QVERIFY(installed.contains("MIT License"));
    QCOMPARE(installed, ReadAll(QStringLiteral(VTME_SOURCE_DIR "/LICENSE")));
}

// `cmake --install --strip` drops the symbol table that a plain install keeps.
void TestInstalledTree::stripLeavesNoSymbols()
{
    if (QStandardPaths::findExecutable(QStringLiteral("readelf")).isEmpty()) {
        VTME_SKIP_MISSING("needs readelf (package binutils)");
    }
    // A second prefix leaves the plain tree with its symbols, which the comparison below needs.
    const QString stripped = mScratch.filePath(QStringLiteral("stripped"));
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(VTME_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(VTME_BUILD_DIR),
                   QStringLiteral("--strip"), QStringLiteral("--prefix"), stripped});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
             install.readAll().constData());

    // Lists the section headers of a program. -W keeps each header on one line, and a readelf that
    // fails gives an empty result.
    const auto sections = [](const QString &program) {
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"),
                      {QStringLiteral("-S"), QStringLiteral("-W"), program});
        return readelf.waitForFinished(60000) && readelf.exitCode() == 0 ? readelf.readAll()
                                                                         : QByteArray();
    };
    const QByteArray plain = sections(at(AppDir + "/vtme"));
    const QByteArray small = sections(stripped + "/" + AppDir + "/vtme");
    // Every program has a .text section, so finding it shows that readelf really read both files.
    // Empty output would otherwise pass the checks for absent sections.
    QVERIFY(plain.contains(".text") && small.contains(".text"));
    QVERIFY2(plain.contains(".symtab"),
             "a plain install is stripped already: the check shows nothing");
    QVERIFY2(!small.contains(".symtab"), "--strip left the symbol table in the editor");
    QVERIFY(!small.contains(".debug_info"));
}

// `xargs rm < build/install_manifest.txt` removes what the install put there, and
// only that: the manifest names every file and link of the tree, and nothing else.
void TestInstalledTree::manifestListsEveryInstalledFile()
{
    QStringList installed;
    // The filter takes links and hidden files too, and QDir::System adds links whose target is
    // missing. Folders are left out, since the manifest does not name them.
    QDirIterator it(mPrefix, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        installed << it.next();
    }
    // The two lists come in different orders. Once sorted, they differ if a file is missing, extra
    // or listed twice.
    installed.sort();
    QStringList listed = mManifest;
    listed.sort();
    QVERIFY(!installed.isEmpty());
    QCOMPARE(listed, installed);
}

void TestInstalledTree::validators_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("desktop entry") << "desktop-file-validate" << QStringList{at(DesktopPath)};
    // The whole tree: the metainfo and the desktop entry and icons it relies on.
    QTest::newRow("metainfo") << "appstreamcli"
                              << QStringList{"validate-tree", "--no-net",
                                             mScratch.filePath("root")};
    // --no-net keeps both metainfo checks off the network, so they do not depend on a connection.
    QTest::newRow("metainfo, pedantic")
        << "appstreamcli" << QStringList{"validate", "--no-net", "--pedantic", at(MetainfoPath)};
}

void TestInstalledTree::validators()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
        VTME_SKIP_MISSING("needs the validator installed (packages desktop-file-utils, appstream)");
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, args);
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAll().constData());
}

// The three ways differ in what stands between the command and the program: the link in bin, a
// link to that link, or the link in bin after the whole tree has changed its place.
void TestInstalledTree::editorReadsSettingsBesideRealExecutable_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("command on the PATH") << "path";
    QTest::newRow("a link to the command") << "link";
    QTest::newRow("command of a moved tree") << "moved";
}

void TestInstalledTree::editorReadsSettingsBesideRealExecutable()
{
    QFETCH(QString, how);

    QString tree = mPrefix;
    const QString moved = mScratch.filePath(QStringLiteral("moved"));
    // Puts the tree back on every way out, also when a failed check returns early, because other
    // rows and slots use mPrefix. It is declared before the editor and the watch, so it acts after
    // both are gone.
    struct MoveBack
    {
        QString from, to;
        ~MoveBack()
        {
            // Empty in the rows that move nothing.
            if (!from.isEmpty()) {
                QDir().rename(from, to);
            }
        }
    } moveBack;
    if (how == QLatin1String("moved")) {
        QVERIFY(QDir().rename(mPrefix, moved));
        // Set only after the rename has worked, so a failed move is not undone.
        moveBack.from = moved;
        moveBack.to = mPrefix;
        tree = moved;
    }

    // The working folder holds a vtme.ini of its own, which the editor must not take.
    QTemporaryDir cwd;
    QVERIFY(cwd.isValid());
    QVERIFY(QFile::copy(tree + "/" + AppDir + "/vtme.ini", cwd.filePath("vtme.ini")));

    // exec replaces the shell with the editor. The process that is waited for and killed below is
    // then the editor itself, not a shell that would leave it running.
    QString command = QStringLiteral("exec vtme");
    if (how == QLatin1String("link")) {
        const QString link = cwd.filePath(QStringLiteral("editor"));
        QVERIFY(QFile::link(tree + "/bin/vtme", link));
        command = QStringLiteral("exec '%1'").arg(link);
    }

    // The watch starts after the copy above, whose own opening of both vtme.ini files would
    // otherwise be recorded, and before the editor, so that no opening is missed.
    vtme::test::OpenWatch watch;
    QVERIFY(watch.ok());
    const QString settingsDir = tree + "/" + AppDir;
    QVERIFY(watch.watch(settingsDir));
    QVERIFY(watch.watch(cwd.path()));

    QProcess editor;
    auto env = QProcessEnvironment::systemEnvironment();
    // The tree's bin comes first, so "vtme" means the installed command even on a machine that has
    // another one.
    env.insert(QStringLiteral("PATH"), tree + "/bin:/usr/bin:/bin");
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    editor.setProcessEnvironment(env);
    editor.setWorkingDirectory(cwd.path());
    editor.setProcessChannelMode(QProcess::MergedChannels);
    // Through the shell, as a user or a launcher would start it: argv[0] is just "vtme".
    editor.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    QVERIFY(editor.waitForStarted());

    const QString ini = QStringLiteral("vtme.ini");
    // Returns at the first opening in either folder, or when the editor ends. The editor is then
    // killed, as nothing more is needed from it.
    watch.waitForOpen(ini, 30000, editor);
    editor.kill();
    editor.waitForFinished();
    // Since the wait ends for either folder, these two checks tell which one it was. The wrong
    // folder is asked about first, which gives the clearer message.
    QVERIFY2(!watch.opened(cwd.path()).contains(ini), "took vtme.ini from the working folder");
    QVERIFY2(watch.opened(settingsDir).contains(ini),
             qPrintable("did not open " + settingsDir +
                        "/vtme.ini; output: " + QString::fromLocal8Bit(editor.readAll())));
}

QTEST_GUILESS_MAIN(TestInstalledTree)
#include "tst_installedtree.moc"
