#include "app/errorbox.h"

#include "map/messageform.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <QStringView>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vtme {

namespace {

// A message longer than this many characters is shortened, so that a huge one
// (a whole file line quoted in a parse error) cannot freeze the box's layout.
constexpr qsizetype MaxChars = 1000;
constexpr qsizetype HeadChars = 900;
constexpr qsizetype TailChars = 50;

// Every character takes at most 4 bytes of UTF-8, and an invalid byte becomes
// one replacement character: a message of more bytes than this is surely
// longer than MaxChars, and only its two ends need decoding.
constexpr std::size_t SurelyLongBytes = 4 * MaxChars;
constexpr std::size_t HeadBytes = 4 * HeadChars;
// The tail's first few bytes may be the middle of a character; UTF-8 finds its
// step again within 3 bytes, well before the last TailChars characters.
constexpr std::size_t TailBytes = 4 * TailChars + 16;

// Room for the caption beside the frame's icon and buttons: a short message
// would otherwise give a box whose title the desktop cuts to "Van...".
constexpr int CaptionAllowance = 160;
constexpr int MinimumBoxWidth = 280;

// The text's width: a short message on one line, a longer one wrapped at this
// many pixels (or half the screen's width, if more), never wider than the
// screen's available area allows. The frame allowance keeps room for the
// desktop's frame and caption, which are not known before the box is shown.
constexpr int ComfortableTextWidth = 480;
constexpr int MinimumTextWidth = 120;
constexpr int MinimumTextHeight = 40;
constexpr int FrameAllowanceWidth = 16;
constexpr int FrameAllowanceHeight = 48;

// Messages quote file bytes as they are; bytes that are not UTF-8 show as the
// replacement character instead of disappearing.
QString Decode(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Characters here are Unicode code points: a surrogate pair counts once and is
// never split.
qsizetype CodePointCount(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isLowSurrogate() || i == 0 || !text[i - 1].isHighSurrogate()) {
            ++count;
        }
    }
    return count;
}

QStringView FirstCodePoints(QStringView text, qsizetype count)
{
    qsizetype units = 0;
    for (qsizetype n = 0; n < count && units < text.size(); ++n) {
        const bool pair = text[units].isHighSurrogate() && units + 1 < text.size() &&
                          text[units + 1].isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return text.first(units);
}

QStringView LastCodePoints(QStringView text, qsizetype count)
{
    qsizetype start = text.size();
    for (qsizetype n = 0; n < count && start > 0; ++n) {
        const bool pair =
            start >= 2 && text[start - 1].isLowSurrogate() && text[start - 2].isHighSurrogate();
        start -= pair ? 2 : 1;
    }
    return text.sliced(start);
}

} // namespace

QString ErrorBoxText(const std::string &message)
{
    const QString period = NeedsPeriod(message) ? QStringLiteral(".") : QString();
    const std::string_view bytes = message;
    QString head;
    QString tail;
    if (bytes.size() > SurelyLongBytes) {
        head = Decode(bytes.substr(0, HeadBytes));
        tail = Decode(bytes.substr(bytes.size() - TailBytes)) + period;
    } else {
        const QString text = Decode(bytes) + period;
        if (CodePointCount(text) <= MaxChars) {
            return text;
        }
        head = text;
        tail = text;
    }
    return FirstCodePoints(head, HeadChars).toString() + QChar(0x2026) +
           LastCodePoints(tail, TailChars).toString();
}

namespace {

// The message's view in the box: read-only plain text, wrapped at blanks and,
// where one word is wider than the line, anywhere inside it. QMessageBox's own
// label breaks only at blanks and cuts a long word off at the box's edge.
QTextEdit *MakeMessageView(QMessageBox &box, const QString &text)
{
    auto *view = new QTextEdit(&box);
    view->setObjectName(QStringLiteral("vtme_msgbox_text"));
    view->setReadOnly(true);
    view->setAcceptRichText(false);
    view->setPlainText(text);
    view->setFrameShape(QFrame::NoFrame);
    view->setLineWrapMode(QTextEdit::WidgetWidth);
    view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Looks like the label it replaces: the dialog's colors, no white field.
    view->viewport()->setAutoFillBackground(false);
    view->setAutoFillBackground(false);
    view->setFocusPolicy(Qt::NoFocus);
    view->document()->setDocumentMargin(0);
    return view;
}

// The height of the text laid out `width` pixels wide.
int TextHeight(QTextDocument *document, int width)
{
    document->setTextWidth(width);
    return static_cast<int>(std::ceil(document->size().height()));
}

// Sizes the view so that the box shows the whole text when the screen's area
// allows, and scrolls it inside an area-sized box when it does not.
void FitMessageView(QMessageBox &box, QGridLayout *grid, QTextEdit *view, const QRect &area)
{
    // What the box adds around the view: measured with a view large enough to
    // decide the layout's size, plus room for the desktop's frame and caption.
    constexpr int Probe = 2000;
    view->setFixedSize(Probe, Probe);
    grid->activate();
    const QSize chrome = grid->totalMinimumSize() - QSize(Probe, Probe) +
                         QSize(FrameAllowanceWidth, FrameAllowanceHeight);
    // QMessageBox never grows wider than this on its own: a text wider than it
    // allows would be cut.
    const int boxLimit = area.width() <= 1024 ? area.width() : std::min(area.width() - 480, 1000);
    const int maxWidth = std::max(MinimumTextWidth, boxLimit - chrome.width());
    const int maxHeight = std::max(MinimumTextHeight, area.height() - chrome.height());

    QTextDocument *document = view->document();
    document->setTextWidth(-1);
    const int natural = static_cast<int>(std::ceil(document->idealWidth()));
    int width = std::min({natural + 1, std::max(ComfortableTextWidth, area.width() / 2), maxWidth});
    width = std::max(width, 1);
    int height = TextHeight(document, width);
    if (height > maxHeight) {
        // Scrolled: the bar takes its width from the text's.
        const int bar = box.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
        width = std::max(1, std::min(maxWidth, width + bar) - bar);
        height = maxHeight;
        view->setFixedSize(width + bar, height);
    } else {
        view->setFixedSize(width, height);
    }
    document->setTextWidth(-1); // the view lays the text out for its own width again
    grid->invalidate();
}

} // namespace

void ShowErrorBox(QWidget *parent, const std::string &message, const std::string &note)
{
    QString text = ErrorBoxText(message);
    if (!note.empty()) {
        text += QLatin1Char('\n') + Decode(note);
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Vantrel Map Editor"), text,
                    QMessageBox::Ok, parent);
    // Messages quote file contents: never let them be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    if (parent != nullptr) {
        box.setWindowIcon(parent->window()->windowIcon());
    }
    // QMessageBox sizes itself from its layout only, so widen it through that.
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (grid != nullptr) {
        const int width = std::max(MinimumBoxWidth,
                                   QFontMetrics(box.font()).horizontalAdvance(box.windowTitle()) +
                                       CaptionAllowance);
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    // The text shows in a view of its own where the label was; the label keeps
    // the text (what the box says), hidden.
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    const int index = grid != nullptr && label != nullptr ? grid->indexOf(label) : -1;
    if (index >= 0) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        QTextEdit *view = MakeMessageView(box, text);
        view->setFont(label->font());
        view->setPalette(label->palette());
        label->hide();
        grid->addWidget(view, row, column, rowSpan, columnSpan, label->alignment());
        const QScreen *screen = parent != nullptr && parent->screen() != nullptr
                                    ? parent->screen()
                                    : QGuiApplication::primaryScreen();
        if (screen != nullptr) {
            FitMessageView(box, grid, view, screen->availableGeometry());
        }
    }
    box.exec();
}

} // namespace vtme
