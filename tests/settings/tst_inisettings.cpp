// The settings rules on file contents in memory, and the one call both programs
// read a settings file with: no window.
#include "io/editorerror.h"
#include "settings/inisettings.h"
#include "settings/settingsfile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <optional>
#include <string>

using vtme::IniEffects;

// Declaring both structs as metatypes lets the data tables hold them as column types; the macro
// has to stand outside every namespace.
Q_DECLARE_METATYPE(vtme::IniEffects)
Q_DECLARE_METATYPE(vtme::Settings)

namespace vtme {

// QCOMPARE finds this overload through the namespace of its argument and prints the result when a
// comparison fails. QtTest frees the text with delete[], hence qstrdup.
char *toString(const IniEffects &effects)
{
    // An unset optional prints as "unset", so a failure shows the difference between a color no
    // line gave and color 0.
    const QByteArray color =
        effects.gridColor ? QByteArray::number(*effects.gridColor) : QByteArray("unset");
    const QByteArray grid =
        effects.gridOn ? QByteArray(*effects.gridOn ? "on" : "off") : QByteArray("unset");
    return qstrdup("gridColor " + color + ", grid " + grid + ", hideSiteBand " +
                   (effects.hideSiteBand ? "yes" : "no"));
}

char *toString(const Settings &settings)
{
    return qstrdup("gridColor " + QByteArray::number(settings.gridColor) + ", grid " +
                   (settings.gridOn ? "on" : "off") + ", hideSiteBand " +
                   (settings.hideSiteBand ? "yes" : "no"));
}

} // namespace vtme

namespace {

// The readers take the code as an argument, so the tests supply their own. The row "other last
// digit" spells it out with a changed end and has to be edited along with it to stay a near miss.
constexpr char Code[] = "5096417720385564913";

IniEffects Fx(std::optional<int32_t> gridColor, std::optional<bool> gridOn, bool hide = false)
{
    IniEffects effects;
    effects.gridColor = gridColor;
    effects.gridOn = gridOn;
    effects.hideSiteBand = hide;
    return effects;
}

// Unset means that no line took effect, which is a different result from color 0 or grid off.
const std::optional<int32_t> NoColor;
const std::optional<bool> NoGrid;

} // namespace

// QtTest pairs each test with the slot of the same name plus _data and runs it once per row.
class TestIniSettings : public QObject
{
    Q_OBJECT

private slots:
    void readIni_data();
    void readIni();
    void keysOnlyAtLineStart();
    void readSettingsFile_data();
    void readSettingsFile();
};

void TestIniSettings::readIni_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<IniEffects>("expected");
    QTest::addColumn<QString>("error"); // empty: no error

    // A QByteArray is needed for the concatenations below, since two character arrays cannot be
    // joined with +.
    const QByteArray code = Code;
    QTest::newRow("empty file") << QByteArray() << Fx(NoColor, NoGrid) << QString();
    QTest::newRow("empty lines only")
        << QByteArray("\r\n\r\n\n") << Fx(NoColor, NoGrid) << QString();
    QTest::newRow("sample") << QByteArray("gridcolor=$C0C0C0\r\ngrid=true\r\n")
                            << Fx(0xC0C0C0, true) << QString();

    // Color values and their syntax.
    QTest::newRow("decimal red") << QByteArray("gridcolor=255") << Fx(255, NoGrid) << QString();
    // The dollar sign marks hexadecimal: $FF0000 is 16711680.
    QTest::newRow("dollar blue") << QByteArray("gridcolor=$FF0000") << Fx(0xFF0000, NoGrid)
                                 << QString();
    QTest::newRow("0x lime") << QByteArray("gridcolor=0xff00") << Fx(0xFF00, NoGrid) << QString();
    QTest::newRow("upper key") << QByteArray("GRIDCOLOR=255") << Fx(255, NoGrid) << QString();
    QTest::newRow("mixed key") << QByteArray("GridColor=255") << Fx(255, NoGrid) << QString();
    // Blanks before the number are skipped, but a tab there or a blank after it makes the value
    // invalid, as the rows below show.
    QTest::newRow("blank before value")
        << QByteArray("gridcolor= 255") << Fx(255, NoGrid) << QString();
    QTest::newRow("negative kept") << QByteArray("gridcolor=-1") << Fx(-1, NoGrid) << QString();
    // Hexadecimal may use all 32 bits: $8000000F is 2147483663, which wraps by 2^32 to
    // -2147483633, that is INT32_MIN + 15. The decimal 2147483648 below is refused instead.
    QTest::newRow("high bit hex") << QByteArray("gridcolor=$8000000F") << Fx(INT32_MIN + 15, NoGrid)
                                  << QString();
    QTest::newRow("tab before value") << QByteArray("gridcolor=\t255") << Fx(NoColor, NoGrid)
                                      << QString("'\t255' is not a valid integer value");
    QTest::newRow("blank after value") << QByteArray("gridcolor=255 ") << Fx(NoColor, NoGrid)
                                       << QString("'255 ' is not a valid integer value");
    QTest::newRow("tab after value") << QByteArray("gridcolor=255\t") << Fx(NoColor, NoGrid)
                                     << QString("'255\t' is not a valid integer value");
    // An empty color is an error, whereas an empty grid value just means off.
    QTest::newRow("bare key") << QByteArray("gridcolor=") << Fx(NoColor, NoGrid)
                              << QString("'' is not a valid integer value");
    QTest::newRow("out of range") << QByteArray("gridcolor=2147483648") << Fx(NoColor, NoGrid)
                                  << QString("'2147483648' is not a valid integer value");
    QTest::newRow("last color wins")
        << QByteArray("gridcolor=1\r\ngridcolor=2\r\n") << Fx(2, NoGrid) << QString();

    // The grid switch: only "true" exactly switches it on.
    QTest::newRow("grid=true") << QByteArray("grid=true") << Fx(NoColor, true) << QString();
    QTest::newRow("Grid=true") << QByteArray("Grid=true") << Fx(NoColor, true) << QString();
    // The key ignores case but the value does not. Each of these must give false, not unset: the
    // line counts as a grid line, and its value is simply not "true".
    for (const char *off : {"True", "TRUE", "1", "on", "", "true ", " true", "false"}) {
        QTest::addRow("grid=%s", off)
            << QByteArray("grid=") + off << Fx(NoColor, false) << QString();
    }
    // With a blank before the equals sign the line is no grid line at all, so the switch stays
    // unset instead of going off.
    QTest::newRow("blank before equals")
        << QByteArray("grid = true") << Fx(NoColor, NoGrid) << QString();
    QTest::newRow("blank before key")
        << QByteArray(" grid=true") << Fx(NoColor, NoGrid) << QString();
    QTest::newRow("false then true")
        << QByteArray("grid=false\r\ngrid=true\r\n") << Fx(NoColor, true) << QString();
    QTest::newRow("true then false")
        << QByteArray("grid=true\r\ngrid=false\r\n") << Fx(NoColor, false) << QString();

    // The banner code: equal character for character, and never undone.
    QTest::newRow("banner code") << "banner=" + code << Fx(NoColor, NoGrid, true) << QString();
    QTest::newRow("BANNER code") << "BANNER=" + code << Fx(NoColor, NoGrid, true) << QString();
    QTest::newRow("other last digit")
        << QByteArray("banner=5096417720385564914") << Fx(NoColor, NoGrid) << QString();
    QTest::newRow("code and blank") << "banner=" + code + " " << Fx(NoColor, NoGrid) << QString();
    // Dropping the last digit catches a comparison that would accept a mere beginning of the code.
    QTest::newRow("code prefix") << "banner=" + code.chopped(1) << Fx(NoColor, NoGrid) << QString();
    // Unlike the grid switch, where the last line wins, a later banner line that does not match
    // leaves hideSiteBand true.
    QTest::newRow("later value keeps it hidden") << "banner=" + code + "\r\nbanner=0\r\n"
                                                 << Fx(NoColor, NoGrid, true) << QString();

    // A bad color stops the reading; the lines before it stay in effect.
    QTest::newRow("bad color stops")
        << "grid=false\r\ngridcolor=zz\r\nbanner=" + code << Fx(NoColor, false)
        << QString("'zz' is not a valid integer value");
    // The first color, 255, survives the error from "$", which has no digits. The grid line after
    // it is not reached, so the grid stays unset instead of off.
    QTest::newRow("bad color keeps earlier")
        << QByteArray("gridcolor=255\r\ngridcolor=$\r\ngrid=false\r\n") << Fx(255, NoGrid)
        << QString("'$' is not a valid integer value");

    // Line ends, ignored lines, the end of the text.
    QTest::newRow("LF alone") << QByteArray("grid=false\ngridcolor=255\n") << Fx(255, false)
                              << QString();
    // A lone CR ends no line, so this is one grid line whose value runs on to the end and is not
    // "true": grid off, and no color read.
    QTest::newRow("CR alone joins lines")
        << QByteArray("grid=false\rgridcolor=255\r") << Fx(NoColor, false) << QString();
    // The mark is not stripped. Its three bytes stand before the first key, so that line is
    // ignored without an error, while the second line works as usual.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFgridcolor=255\r\ngrid=false\r\n")
                                     << Fx(NoColor, false) << QString();
    // Near misses such as "color" and "gridcolors" show that the key must match whole, up to the
    // equals sign.
    QTest::newRow("other lines ignored")
        << QByteArray("[Settings]\r\n; gridcolor=5\r\ncolor=7\r\ngridcolors=9\r\ngridcolor=1\r\n")
        << Fx(1, NoGrid) << QString();
    // Byte 0x1A ends the text even at the start of a line, so grid=false is not read. The escape
    // stops before "g", which is no hexadecimal digit.
    QTest::newRow("Ctrl-Z ends the text")
        << QByteArray("gridcolor=1\r\n\x1Agrid=false\r\n") << Fx(1, NoGrid) << QString();
    QTest::newRow("no final line end")
        << QByteArray("gridcolor=1\r\ngrid=false") << Fx(1, false) << QString();
    QTest::newRow("non-ASCII letter not folded") << QByteArray("GR\xC4\xB0"
                                                               "D=true")
                                                 << Fx(NoColor, NoGrid) << QString();
}

void TestIniSettings::readIni()
{
    QFETCH(QByteArray, content);
    QFETCH(IniEffects, expected);
    QFETCH(QString, error);

    // The view borrows the bytes of content, which therefore has to outlive the source and the
    // reader.
    vtme::MemorySource source(std::string_view(content.constData(), content.size()));
    vtme::TextReader reader(source);
    IniEffects effects;
    QString thrown;
    try {
        vtme::ReadIni(reader, Code, effects);
    } catch (const vtme::EditorError &e) {
        thrown = QString::fromStdString(e.what());
    }
    QCOMPARE(thrown, error);
    // Checked after an error too, because ReadIni changes effects line by line and what it set
    // before throwing must remain.
    QCOMPARE(effects, expected);
}

void TestIniSettings::keysOnlyAtLineStart()
{
    // One line at a time, as the reader hands them over: a key further in
    // the line is no key.
    IniEffects effects;
    vtme::ApplyIniLine("x gridcolor=255", Code, effects);
    vtme::ApplyIniLine("#grid=true", Code, effects);
    // The explicit length 8 counts the leading NUL and the seven characters of "banner="; without
    // it the string would end at the NUL and be empty.
    std::string nulFirst("\0banner=", 8);
    nulFirst += Code; // not operator+, which GCC 12 wrongly warns about here (array-bounds)
    vtme::ApplyIniLine(nulFirst, Code, effects);
    QCOMPARE(effects, Fx(NoColor, NoGrid));
    // The same object does change once a key stands at the start, here to off because the value is
    // empty.
    vtme::ApplyIniLine("grid=", Code, effects);
    QCOMPARE(effects, Fx(NoColor, false));
}

void TestIniSettings::readSettingsFile_data()
{
    // The optional keeps a missing file, which is an error, apart from an empty one, which is not.
    QTest::addColumn<std::optional<QByteArray>>("content"); // unset: no file
    QTest::addColumn<vtme::Settings>("expected");
    QTest::addColumn<QString>("error"); // empty: no error
    const auto settings = [](int32_t color, bool grid, bool hide) {
        return vtme::Settings{color, grid, hide};
    };
    // What the file does not say stays as the window starts: grid on, color 0.
    QTest::newRow("empty file") << std::optional<QByteArray>("") << settings(0, true, false)
                                << QString();
    QTest::newRow("color only") << std::optional<QByteArray>("gridcolor=$FF\r\n")
                                << settings(255, true, false) << QString();
    QTest::newRow("grid only") << std::optional<QByteArray>("grid=false")
                               << settings(0, false, false) << QString();
    QTest::newRow("banner code") << std::optional<QByteArray>(QByteArray("banner=") + Code)
                                 << settings(0, true, true) << QString();
    // The first two lines switch the grid off and hide the band. Then "x" throws, so neither color
    // 5 nor grid=true is applied and the color stays 0.
    QTest::newRow("lines before an error keep their effect")
        << std::optional<QByteArray>("grid=false\nbanner=" + QByteArray(Code) +
                                     "\ngridcolor=x\ngridcolor=5\ngrid=true\n")
        << settings(0, false, true) << QString("'x' is not a valid integer value");
    QTest::newRow("no file") << std::optional<QByteArray>() << settings(0, true, false)
                             << QString("File not found");
}

void TestIniSettings::readSettingsFile()
{
    QFETCH(std::optional<QByteArray>, content);
    QFETCH(vtme::Settings, expected);
    QFETCH(QString, error);

    // A new folder for each row ensures that the row without a file does not find one left by an
    // earlier row.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("vtme.ini");
    if (content) {
        // The inner scope closes the file, and so flushes it, before ReadSettingsFile opens the
        // path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(*content), content->size());
    }
    vtme::Settings settings;
    QString thrown;
    try {
        vtme::ReadSettingsFile(QFile::encodeName(path).toStdString(), Code, settings);
    } catch (const vtme::EditorError &e) {
        thrown = QString::fromStdString(e.what());
    }
    QCOMPARE(thrown, error);
    QCOMPARE(settings, expected);
}

QTEST_APPLESS_MAIN(TestIniSettings)
#include "tst_inisettings.moc"
