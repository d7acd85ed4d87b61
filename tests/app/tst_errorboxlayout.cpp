// The error box on the screen: the whole message is visible, wrapped at blanks
// and inside words too wide for a line, and the box never grows beyond the
// screen's available area (the text scrolls inside it instead).
#include "app/errorbox.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QtTest>

#include <string>

namespace {

struct Shown
{
    bool found = false;
    QString boxText;  // what the box says (QMessageBox::text)
    QString viewText; // what its text view holds
    QSize boxSize;
    QRect area; // the screen's available area
    int viewportWidth = 0;
    int viewportHeight = 0;
    int documentHeight = 0;
    bool scrollable = false; // vertical bar shown with somewhere to go
    int widestLine = 0;      // widest laid-out line
    QStringList lines;       // the text as laid out, line by line
};

Shown Show(const std::string &message)
{
    Shown seen;
    QTimer::singleShot(0, [&seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        QApplication::processEvents(); // pending layout requests
        auto *view = box->findChild<QTextEdit *>();
        seen.found = view != nullptr && view->isVisible();
        seen.boxText = box->text();
        seen.boxSize = box->size();
        seen.area = box->screen()->availableGeometry();
        if (view != nullptr) {
            seen.viewText = view->toPlainText();
            seen.viewportWidth = view->viewport()->width();
            seen.viewportHeight = view->viewport()->height();
            QTextDocument *document = view->document();
            seen.documentHeight = qCeil(document->size().height());
            const QScrollBar *bar = view->verticalScrollBar();
            seen.scrollable = bar->isVisible() && bar->maximum() > 0;
            for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
                const QTextLayout *layout = block.layout();
                for (int i = 0; i < layout->lineCount(); ++i) {
                    const QTextLine line = layout->lineAt(i);
                    seen.widestLine = std::max(seen.widestLine, qCeil(line.naturalTextWidth()));
                    seen.lines << block.text().mid(line.textStart(), line.textLength());
                }
            }
        }
        box->accept();
    });
    vtme::ShowErrorBox(nullptr, message);
    return seen;
}

std::string Words(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += (i % 3 == 0 ? "value " : (i % 3 == 1 ? "is " : "invalid "));
    }
    return text + "end";
}

} // namespace

class TestErrorBoxLayout : public QObject
{
    Q_OBJECT

private slots:
    void wholeMessageVisible_data();
    void wholeMessageVisible();
    void blanksBreakLines();
};

void TestErrorBoxLayout::wholeMessageVisible_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("mustScroll");
    QTest::newRow("short") << QByteArray("File not found") << false;
    // A minified file opened by mistake: one word of 500 letters.
    QTest::newRow("500 letters, no blank")
        << "'" + QByteArray(500, 'x') + "' is not a valid integer value" << false;
    // Shortened to 951 characters: the ellipsis and the end must show.
    QTest::newRow("3000 letters, shortened") << "'" + QByteArray(3000, 'y') + "'" << false;
    // Far more lines than any screen holds: the view scrolls inside the box.
    QTest::newRow("900 lines") << QByteArray("a\n").repeated(450) << true;
}

void TestErrorBoxLayout::wholeMessageVisible()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, mustScroll);
    const std::string bytes(message.constData(), static_cast<size_t>(message.size()));
    const QString expected = vtme::ErrorBoxText(bytes);
    const Shown seen = Show(bytes);
    QVERIFY(seen.found);
    QCOMPARE(seen.boxText, expected); // the message itself is unchanged
    QCOMPARE(seen.viewText, expected);
    // Never larger than the screen's available area.
    QVERIFY2(seen.boxSize.width() <= seen.area.width() &&
                 seen.boxSize.height() <= seen.area.height(),
             qPrintable(QStringLiteral("%1x%2 on %3x%4")
                            .arg(seen.boxSize.width())
                            .arg(seen.boxSize.height())
                            .arg(seen.area.width())
                            .arg(seen.area.height())));
    // No line reaches past the view's right edge ...
    QVERIFY2(seen.widestLine <= seen.viewportWidth,
             qPrintable(QStringLiteral("%1 > %2").arg(seen.widestLine).arg(seen.viewportWidth)));
    // ... and every line is on view, or the view scrolls to it.
    if (mustScroll) {
        QVERIFY(seen.scrollable);
    } else {
        QVERIFY2(seen.documentHeight <= seen.viewportHeight,
                 qPrintable(
                     QStringLiteral("%1 > %2").arg(seen.documentHeight).arg(seen.viewportHeight)));
    }
    QCOMPARE(seen.lines.join(QString()).remove(QChar(0x2028)),
             QString(expected).remove(QLatin1Char('\n')));
}

// Lines of ordinary words break at their blanks, never inside a word.
void TestErrorBoxLayout::blanksBreakLines()
{
    const std::string message = Words(120);
    const Shown seen = Show(message);
    QVERIFY(seen.found);
    QVERIFY2(seen.lines.size() > 1, "a long message of words should wrap");
    for (int i = 0; i + 1 < seen.lines.size(); ++i) {
        QVERIFY2(seen.lines[i].endsWith(QLatin1Char(' ')), qPrintable(seen.lines[i]));
    }
}

QTEST_MAIN(TestErrorBoxLayout)
#include "tst_errorboxlayout.moc"
