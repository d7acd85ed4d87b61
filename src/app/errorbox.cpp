#include "errorbox.h"

#include "editorerror.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStringView>

#include <algorithm>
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

// Messages quote file bytes as they are; bytes that are not UTF-8 show as the
// replacement character instead of disappearing.
QString decode(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Characters here are Unicode code points: a surrogate pair counts once and is
// never split.
qsizetype codePointCount(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isLowSurrogate() || i == 0 || !text[i - 1].isHighSurrogate()) {
            ++count;
        }
    }
    return count;
}

QStringView firstCodePoints(QStringView text, qsizetype count)
{
    qsizetype units = 0;
    for (qsizetype n = 0; n < count && units < text.size(); ++n) {
        const bool pair = text[units].isHighSurrogate() && units + 1 < text.size() &&
                          text[units + 1].isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return text.first(units);
}

QStringView lastCodePoints(QStringView text, qsizetype count)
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
        head = decode(bytes.substr(0, HeadBytes));
        tail = decode(bytes.substr(bytes.size() - TailBytes)) + period;
    } else {
        const QString text = decode(bytes) + period;
        if (codePointCount(text) <= MaxChars) {
            return text;
        }
        head = text;
        tail = text;
    }
    return firstCodePoints(head, HeadChars).toString() + QChar(0x2026) +
           lastCodePoints(tail, TailChars).toString();
}

void ShowErrorBox(QWidget *parent, const std::string &message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Vantrel Map Editor"),
                    ErrorBoxText(message), QMessageBox::Ok, parent);
    // Messages quote file contents: never let them be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    if (parent != nullptr) {
        box.setWindowIcon(parent->window()->windowIcon());
    }
    // QMessageBox sizes itself from its layout only, so widen it through that.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        const int width = std::max(MinimumBoxWidth,
                                   QFontMetrics(box.font()).horizontalAdvance(box.windowTitle()) +
                                       CaptionAllowance);
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
}

} // namespace vtme
