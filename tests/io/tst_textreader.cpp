/*
 * Checks how TextReader cuts bytes into lines, feeding it from two in-memory sources: one delivers
 * slices of a chosen size, the other throws on its second read. The table pairs raw bytes with the
 * lines expected, covering mixed line ends, Ctrl-Z as the end of the text, and bytes that fall on
 * the edge of the reader's buffer. Past the end the reader must go on giving empty lines and
 * reporting the end.
 */
#include "io/bytesource.h"
#include "io/editorerror.h"
#include "io/textreader.h"

#include <QtTest>

#include <algorithm>
#include <cstring>

using namespace vtme;

namespace {

// Hands out at most chunk bytes a read, so line ends fall across refills.
class ChunkSource final : public ByteSource
{
public:
    ChunkSource(const QByteArray &bytes, std::size_t chunk) : mBytes(bytes), mChunk(chunk) {}
    std::size_t read(char *buffer, std::size_t size) override
    {
        // With nothing left the count is 0, which is how a source reports its end.
        const std::size_t count =
            std::min({size, mChunk, static_cast<std::size_t>(mBytes.size()) - mPos});
        std::memcpy(buffer, mBytes.constData() + mPos, count);
        mPos += count;
        return count;
    }

private:
    QByteArray mBytes;
    std::size_t mChunk;
    // Never passes the size of mBytes, as each count is capped by what is left; the unsigned
    // subtraction in read relies on that.
    std::size_t mPos = 0;
};

// Delivers its bytes, then refuses one read, then reports the end.
class FailingSource final : public ByteSource
{
public:
    explicit FailingSource(const char *bytes) : mBytes(bytes) {}
    std::size_t read(char *buffer, std::size_t size) override
    {
        // The old count is compared but the raised one is kept, even when this throws: call one
        // sees 0 and delivers, call two sees 1 and throws, call three goes on to return 0.
        if (mCalls++ == 1) {
            throw EditorError("I/O error 5");
        }
        // No position is kept, so the text has to fit into the first read.
        const std::size_t count = mCalls == 1 ? std::min(size, std::strlen(mBytes)) : 0;
        std::memcpy(buffer, mBytes, count);
        return count;
    }

private:
    // Borrowed, not copied: the text must outlive the source, as a string literal does.
    const char *mBytes;
    int mCalls = 0;
};

// Gives both sides of a comparison the same type and carries the length along, so a NUL inside a
// line survives.
QByteArray Line(const std::string &line)
{
    return QByteArray::fromStdString(line);
}

} // namespace

class TestTextReader : public QObject
{
    Q_OBJECT

private slots:
    void lineRules_data();
    void lineRules();
    void failingReadPropagates();
};

void TestTextReader::lineRules_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QByteArray>>("lines");

    using L = QList<QByteArray>;
    QTest::newRow("empty file") << QByteArray() << L{};
    QTest::newRow("one line, LF") << QByteArray("1\n") << L{"1"};
    QTest::newRow("one line, no end") << QByteArray("1") << L{"1"};
    QTest::newRow("CR LF") << QByteArray(" 1  \r\n 2  \r\n") << L{" 1  ", " 2  "};
    QTest::newRow("mixed ends, no final end") << QByteArray("a\r\nb\nc") << L{"a", "b", "c"};
    QTest::newRow("empty lines") << QByteArray("\n\r\n\n") << L{"", "", ""};
    // A CR is dropped wherever it stands, not just before an LF, so it never ends a line by
    // itself.
    QTest::newRow("lone CR vanishes") << QByteArray("1\r2\n") << L{"12"};
    QTest::newRow("CR only ends make one line") << QByteArray("1\r2\r3\r") << L{"123"};
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << L{"a", "b"};
    QTest::newRow("LF CR") << QByteArray("a\n\rb") << L{"a", "b"};
    // The literals are split after \x1a because the letter that follows is a hex digit and would
    // join the escape.
    QTest::newRow("Ctrl-Z ends the text") << QByteArray("a\nb\x1a"
                                                        "c\nd\n")
                                          << L{"a", "b"};
    QTest::newRow("Ctrl-Z at a line start") << QByteArray("a\n\x1a"
                                                          "b\n")
                                            << L{"a"};
    QTest::newRow("Ctrl-Z first") << QByteArray("\x1a"
                                                "a\n")
                                  << L{};
    QTest::newRow("Ctrl-Z after CR") << QByteArray("a\r\x1a\n") << L{"a"};
    QTest::newRow("tabs and high bytes are content") << QByteArray("\t\xEF\xBB\xBF"
                                                                   "1\xFF \n")
                                                     << L{"\t\xEF\xBB\xBF"
                                                          "1\xFF "};
    // The explicit lengths are needed because a plain literal would be cut at the NUL.
    QTest::newRow("NUL is content") << QByteArray("a\0b\n", 4) << L{QByteArray("a\0b", 3)};
    const std::string longLine(200000, 'x');
    QTest::newRow("long line") << Line(longLine + "\r\nend") << L{Line(longLine), "end"};
    // The reader's buffer holds 64 KiB: put the CR LF and a lone CR across its edge.
    const std::string edge(65535, 'e');
    // When a read fills the buffer, 65535 letters and the CR make exactly 65536 bytes, and the LF
    // opens the next refill.
    QTest::newRow("CR LF across a refill") << Line(edge + "\r\nb") << L{Line(edge), "b"};
    QTest::newRow("lone CR at a refill") << Line(edge + "\rb\n") << L{Line(edge + "b")};
    QTest::newRow("Ctrl-Z after a refill") << Line(edge + "ab\x1a"
                                                          "c")
                                           << L{Line(edge + "ab")};
}

// Every case runs with sources that deliver the bytes in different slices, and
// with and without end tests between the lines: neither may change the lines.
void TestTextReader::lineRules()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QByteArray>, lines);

    // Slices of 1 to 3 bytes put refills inside line ends; 1 << 30 exceeds every row, so there the
    // reader's own request sets the limit.
    for (const std::size_t chunk : {std::size_t(1), std::size_t(2), std::size_t(3),
                                    std::size_t(4096), std::size_t(1) << 30}) {
        for (const bool askEnd : {true, false}) {
            const QByteArray context = "chunk " + QByteArray::number(qulonglong(chunk)) +
                                       (askEnd ? " with" : " without") + " end tests";
            ChunkSource source(bytes, chunk);
            TextReader reader(source);
            for (const QByteArray &expected : lines) {
                // The && leaves TextAtEnd uncalled when askEnd is false, so reading must not
                // depend on an end test before it.
                QVERIFY2(!(askEnd && reader.TextAtEnd()), context.constData());
                QCOMPARE(Line(reader.ReadTextLine()), expected);
            }
            QVERIFY2(reader.TextAtEnd(), context.constData());
            // Repeated to show that reading past the end changes nothing.
            for (int extra = 0; extra < 3; ++extra) {
                QVERIFY2(reader.ReadTextLine().empty(), context.constData());
                QVERIFY2(reader.TextAtEnd(), context.constData());
            }
        }
    }
}

// The refusal reaches the caller, and the bytes read before it are not handed out
// a second time afterwards.
void TestTextReader::failingReadPropagates()
{
    FailingSource source("a\nbc");
    TextReader reader(source);
    // The first read delivers all four bytes. The bc left after this line has no line end, so the
    // next call has to read again and meets the throw.
    QCOMPARE(Line(reader.ReadTextLine()), QByteArray("a"));
    QVERIFY_THROWS_EXCEPTION(EditorError, reader.ReadTextLine());
    // The third read reports the end, and the line is empty instead of bc: the failed call had
    // already used those bytes.
    QCOMPARE(Line(reader.ReadTextLine()), QByteArray());
    QVERIFY(reader.TextAtEnd());
}

QTEST_GUILESS_MAIN(TestTextReader)
#include "tst_textreader.moc"
