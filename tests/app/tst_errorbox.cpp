// The error box: its text rule (period, shortening, bytes to characters) and
// the box itself.
#include "app/errorbox.h"
#include "windowharness.h"

#include <QMessageBox>
#include <QtTest>

#include <string>

namespace {

QString Repeated(const QString &text, int times)
{
    return text.repeated(times);
}

// The explicit size carries over every byte, including any zero byte, where a bare pointer would
// stop at the first one.
std::string Bytes(const QByteArray &array)
{
    return std::string(array.constData(), static_cast<std::size_t>(array.size()));
}

} // namespace

class TestErrorBox : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void hugeMessage();
    void box();
};

void TestErrorBox::text_data()
{
    // The column types and names must match the QFETCH lines in text(), which runs once for each
    // row.
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("expected");

    const QString ellipsis(QChar(0x2026));
    const QString e = QStringLiteral("\u00e9");
    // One code point outside the BMP takes two QChars, so QString::size() would count each smiley
    // twice.
    const QString smiley = QString::fromUcs4(U"\U0001F600", 1);

    QTest::newRow("period added") << QByteArray("File not found") << "File not found.";
    QTest::newRow("empty stays empty") << QByteArray() << "";
    QTest::newRow("ends in period") << QByteArray("Done.") << "Done.";
    QTest::newRow("ends in !") << QByteArray("Stop!") << "Stop!";
    QTest::newRow("ends in )") << QByteArray("I/O error (5)") << "I/O error (5)";
    // This row and the next sit on both sides of the period's own code, 0x2E: a last character
    // just below it gets no period, one just above it does.
    QTest::newRow("ends in - (0x2D)") << QByteArray("a-") << "a-";
    QTest::newRow("ends in / (0x2F)") << QByteArray("a/") << "a/.";
    QTest::newRow("ends in tab") << QByteArray("a\t") << "a\t";
    QTest::newRow("quoted value") << QByteArray("'zz' is not a valid integer value")
                                  << "'zz' is not a valid integer value.";
    QTest::newRow("UTF-8 kept") << QByteArray("caf\xC3\xA9") << "caf" + e + ".";
    // The lone 0xFF and the unfinished sequence begun by 0xE9 each turn into one U+FFFD. The
    // period still follows, as the replacement is an ordinary last character.
    QTest::newRow("invalid byte replaced")
        << QByteArray("'\xFF' x\xE9") << QString("'\uFFFD' x\uFFFD.");

    // 1,000 characters after the period are shown whole; one more is shortened.
    QTest::newRow("1000 with period") << QByteArray(999, 'a') << Repeated("a", 999) + ".";
    // With its period the text has 1,001 characters, so it becomes the first 900, the ellipsis and
    // the last 50 (49 letters and the period): 951 in all.
    QTest::newRow("1001 with period")
        << QByteArray(1000, 'a') << Repeated("a", 900) + ellipsis + Repeated("a", 49) + ".";
    QTest::newRow("1001 without period")
        << QByteArray(1000, 'a') + "." << Repeated("a", 900) + ellipsis + Repeated("a", 49) + ".";
    // The period is added before the cut, so the 50 characters of the tail are 48 letters, the
    // closing bracket and the period.
    QTest::newRow("head and tail kept")
        << QByteArray("<") + QByteArray(1500, 'm') + ">"
        << "<" + Repeated("m", 899) + ellipsis + Repeated("m", 48) + ">.";
    // Characters, not bytes, count.
    QTest::newRow("999 two-byte chars")
        << QByteArray("\xC3\xA9").repeated(999) << Repeated(e, 999) + ".";
    QTest::newRow("1000 two-byte chars") << QByteArray("\xC3\xA9").repeated(1000)
                                         << Repeated(e, 900) + ellipsis + Repeated(e, 49) + ".";
    // A character outside the BMP counts once and is never cut in half, on
    // both sides of the length where only the ends are decoded.
    QTest::newRow("1000 four-byte chars")
        << QByteArray("\xF0\x9F\x98\x80").repeated(1000)
        << Repeated(smiley, 900) + ellipsis + Repeated(smiley, 49) + ".";
    QTest::newRow("1001 four-byte chars")
        << QByteArray("\xF0\x9F\x98\x80").repeated(1001)
        << Repeated(smiley, 900) + ellipsis + Repeated(smiley, 49) + ".";
    // Each bad byte counts as one character: the tail is 46 replacements, "end" and the period.
    QTest::newRow("long with invalid bytes")
        << QByteArray("\xFF").repeated(5000) + "end"
        << Repeated("\uFFFD", 900) + ellipsis + Repeated("\uFFFD", 46) + "end.";
}

void TestErrorBox::text()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, expected);
    QCOMPARE(vtme::ErrorBoxText(Bytes(message)), expected);
}

void TestErrorBox::hugeMessage()
{
    // A parse error quoting a 64 MB line: only the ends reach the box.
    std::string message = "'HEAD";
    message.append(64u << 20, 'x');
    message += "TAIL' is not a valid integer value";
    const QString text = vtme::ErrorBoxText(message);
    // 900 + 1 + 50 characters; all lie in the BMP, so size() counts them one for one, and the
    // ellipsis is at index 900.
    QCOMPARE(text.size(), 951);
    QVERIFY(text.startsWith("'HEADxxx"));
    QCOMPARE(text.at(900), QChar(0x2026));
    QVERIFY(text.endsWith("xxTAIL' is not a valid integer value."));
}

void TestErrorBox::box()
{
    QWidget owner;
    vtme::test::ErrorBoxCatcher catcher;
    vtme::ShowErrorBox(&owner, "'<b>1</b>' is not a valid integer value");
    // QCOMPARE leaves the function on failure, so front() below is not reached with an empty list.
    QCOMPARE(catcher.boxes.size(), 1);
    const vtme::test::BoxSeen &shown = catcher.boxes.front();
    QCOMPARE(shown.title, QString("Vantrel Map Editor"));
    QCOMPARE(shown.text, QString("'<b>1</b>' is not a valid integer value."));
    QCOMPARE(shown.format, Qt::PlainText); // file bytes never become markup
    QCOMPARE(shown.icon, QMessageBox::Critical);
    QCOMPARE(shown.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(shown.applicationModal);
}

// Supplies a main() with a QApplication, which the widgets in box() need.
QTEST_MAIN(TestErrorBox)
#include "tst_errorbox.moc"
