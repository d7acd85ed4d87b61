/*
 * Pins down which texts ParseInt turns into an int and which it refuses with an EditorError. Qt
 * Test runs accepted and rejected once for each row that the slot of the same name ending in _data
 * adds. Rows of the first table carry the expected number; rows of the second carry the text
 * alone, because the expected message is built from it. The names and types in QFETCH must match
 * those given to addColumn.
 */
#include "io/editorerror.h"
#include "io/intsyntax.h"

#include <QtTest>

#include <climits>

using namespace vtme;

class TestIntSyntax : public QObject
{
    Q_OBJECT

private slots:
    void accepted_data();
    void accepted();
    void rejected_data();
    void rejected();
};

void TestIntSyntax::accepted_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("zero") << QByteArray("0") << 0;
    QTest::newRow("plain") << QByteArray("18") << 18;
    QTest::newRow("plus sign") << QByteArray("+7") << 7;
    QTest::newRow("leading zeros") << QByteArray("007") << 7;
    // Length sets no limit, so the range has to be judged by value and not by the count of digits.
    QTest::newRow("many leading zeros") << QByteArray("000000000000000000000042") << 42;
    QTest::newRow("minus") << QByteArray("-1") << -1;
    QTest::newRow("minus zero") << QByteArray("-0") << 0;
    QTest::newRow("leading blanks") << QByteArray("   5") << 5;
    QTest::newRow("blanks before sign") << QByteArray("  -5") << -5;
    QTest::newRow("int max") << QByteArray("2147483647") << INT_MAX;
    QTest::newRow("int min") << QByteArray("-2147483648") << INT_MIN;
    QTest::newRow("int max, zero padded") << QByteArray("+0002147483647") << INT_MAX;
    QTest::newRow("$0A") << QByteArray("$0A") << 10;
    QTest::newRow("x0a") << QByteArray("x0a") << 10;
    QTest::newRow("X0a") << QByteArray("X0a") << 10;
    QTest::newRow("0x0A") << QByteArray("0x0A") << 10;
    QTest::newRow("0X0a") << QByteArray("0X0a") << 10;
    QTest::newRow("hex mixed case") << QByteArray("$aBcDeF") << 0xABCDEF;
    // Hex digits give a 32-bit pattern, not a magnitude: $80000000 is INT_MIN, while the same
    // value in decimal, 2147483648, is refused.
    QTest::newRow("eight F is -1") << QByteArray("$FFFFFFFF") << -1;
    QTest::newRow("top bit only") << QByteArray("$80000000") << INT_MIN;
    QTest::newRow("largest positive hex") << QByteArray("0x7FFFFFFF") << INT_MAX;
    QTest::newRow("hex leading zeros free") << QByteArray("$0000000000FFFFFFFF") << -1;
    QTest::newRow("negated hex") << QByteArray("-$10") << -16;
    // The sign acts on the int that the pattern stands for: $FFFFFFFF is -1, and its negation is
    // 1.
    QTest::newRow("negated -1 hex") << QByteArray("-$FFFFFFFF") << 1;
    // INT_MIN has no positive counterpart, so the negation wraps: 0 - 0x80000000 is 0x80000000
    // again modulo 2^32.
    QTest::newRow("negated top bit") << QByteArray("-$80000000") << INT_MIN;
    QTest::newRow("plus hex") << QByteArray("+x1f") << 31;
    QTest::newRow("blanks, sign, 0x") << QByteArray("  -0x1") << -1;
    QTest::newRow("color value") << QByteArray("$00FF8040") << 0x00FF8040;
}

void TestIntSyntax::accepted()
{
    QFETCH(QByteArray, text);
    QFETCH(int, value);
    QCOMPARE(ParseInt(std::string_view(text.constData(), text.size())), value);
}

void TestIntSyntax::rejected_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("blanks alone") << QByteArray("   ");
    QTest::newRow("sign alone") << QByteArray("-");
    QTest::newRow("plus alone") << QByteArray(" +");
    QTest::newRow("second sign") << QByteArray("--1");
    QTest::newRow("plus minus") << QByteArray("+-1");
    // Blanks may stand before the sign and nowhere else.
    QTest::newRow("blank after sign") << QByteArray("- 1");
    QTest::newRow("trailing blank") << QByteArray("1 ");
    QTest::newRow("leading tab") << QByteArray("\t1");
    QTest::newRow("two numbers") << QByteArray("3 4");
    QTest::newRow("decimal point") << QByteArray("1.5");
    QTest::newRow("letters after digits") << QByteArray("12abc");
    QTest::newRow("dollar alone") << QByteArray("$");
    QTest::newRow("x alone") << QByteArray("x");
    QTest::newRow("0x alone") << QByteArray("0x");
    QTest::newRow("sign and prefix alone") << QByteArray("-$");
    QTest::newRow("bad hex digit") << QByteArray("$1G");
    QTest::newRow("double prefix") << QByteArray("0x$1");
    QTest::newRow("00x1") << QByteArray("00x1");
    QTest::newRow("hex without prefix") << QByteArray("FF");
    QTest::newRow("int max + 1") << QByteArray("2147483648");
    QTest::newRow("int min - 1") << QByteArray("-2147483649");
    QTest::newRow("far beyond range") << QByteArray("99999999999999999999999999");
    // Nine significant digits need more than 32 bits. The accepted $0000000000FFFFFFFF is longer,
    // but its leading zeros do not count.
    QTest::newRow("nine hex digits") << QByteArray("$100000000");
    QTest::newRow("nine F") << QByteArray("0xFFFFFFFFF");
    QTest::newRow("byte above 127") << QByteArray("1\xC3\xA9");
    // The literal is split because a hex escape takes in every hex digit after it: unsplit, \x921
    // would be one escape.
    QTest::newRow("unicode minus") << QByteArray("\xE2\x88\x92"
                                                 "1");
}

void TestIntSyntax::rejected()
{
    QFETCH(QByteArray, text);
    const std::string given(text.constData(), static_cast<std::size_t>(text.size()));
    try {
        ParseInt(given);
        // Reached when ParseInt returns instead of throwing; without it a wrongly accepted text
        // would pass unnoticed.
        QFAIL("accepted");
    } catch (const EditorError &error) {
        QCOMPARE(QByteArray(error.what()),
                 QByteArray::fromStdString("'" + given + "' is not a valid integer value"));
    }
}

QTEST_GUILESS_MAIN(TestIntSyntax)
#include "tst_intsyntax.moc"
