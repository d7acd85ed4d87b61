#include "map/mapfile.h"

#include "io/editorerror.h"
#include "io/fileerrors.h"
#include "io/inputfile.h"
#include "io/intparse.h"
#include "io/linescan.h"
#include "io/longtext.h"
#include "io/safesave.h"
#include "map/maplineerror.h"

#include <bit>
#include <charconv>
#include <utility>

namespace vtme {

namespace {

constexpr std::size_t LongestLine = 16; // " -2147483648  " CR LF

bool IsTrimmed(char ch)
{
    return static_cast<unsigned char>(ch) <= 32;
}

// First byte above 32 in [p, end), or end; 32 bytes at a time where the processor
// has SSE2, else eight, so that a line of gigabytes of blanks or NULs is crossed
// at the speed of reading it. In eight: a byte below 128 gains its top bit by
// adding 0x5F exactly when it is above 32, and a carry can only come from a byte
// that has its top bit already.
const char *SkipTrimmed(const char *p, const char *end)
{
#if defined(__SSE2__)
    // A byte is above 32 exactly when subtracting 32 with saturation leaves some.
    const __m128i blank = _mm_set1_epi8(32);
    const __m128i zero = _mm_setzero_si128();
    for (; end - p >= 32; p += 32) {
        const __m128i low =
            _mm_subs_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), blank);
        const __m128i high =
            _mm_subs_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16)), blank);
        const auto trimmed = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, zero))) |
                             static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, zero)))
                                 << 16;
        if (trimmed != 0xFFFFFFFFu) {
            return p + std::countr_one(trimmed);
        }
    }
#endif
    constexpr uint64_t Ones = linescan::Ones;
    for (; end - p >= 8; p += 8) {
        const uint64_t word = linescan::LoadWord(p);
        if (((word + Ones * 0x5F) | word) & (Ones * 0x80)) {
            break;
        }
    }
    while (p < end && IsTrimmed(*p)) {
        ++p;
    }
    return p;
}

// A line that does not lie whole in the read buffer, trimmed on the way: the
// blanks and control characters in front are skipped, those at the end are
// held back until a later byte shows they are inside the text. Memory stays
// bounded whatever the line's length (LongText).
class TrimmedLine final : public LineSink
{
public:
    void take(const char *p, std::size_t n) override
    {
        const char *end = p + n;
        if (!mStarted) {
            p = SkipTrimmed(p, end);
            if (p == end) {
                return;
            }
            mStarted = true;
        }
        const char *last = end;
        while (last > p && IsTrimmed(last[-1])) {
            --last;
        }
        if (last != p) {
            if (!mPending.empty()) {
                // A blank or control character inside the text: no number.
                mText.append(mPending);
                mText.notANumber();
                mPending.clear();
            }
            mText.append(p, static_cast<std::size_t>(last - p));
        }
        if (last != end) {
            mPending.append(last, static_cast<std::size_t>(end - last));
        }
    }

    void clear()
    {
        mStarted = false;
        mText.clear();
        mPending.clear();
    }
    const LongText &text() const { return mText; }

private:
    bool mStarted = false;
    LongText mText;
    LongText mPending; // trailing blanks and control characters so far
};

} // namespace

std::string FormatMap(const MapGrid &grid)
{
    std::string text;
    text.reserve(CellCount * LongestLine);
    char digits[16];
    for (int32_t r = 0; r < MapRows; ++r) {
        for (int32_t c = 0; c < MapCols; ++c) {
            const auto result = std::to_chars(digits, digits + sizeof digits, grid.GetCell(c, r));
            text += ' ';
            text.append(digits, result.ptr);
            text += "  \r\n";
        }
    }
    return text;
}

void ReadMap(TextReader &reader, MapGrid &grid)
{
    TrimmedLine longLine;
    for (int32_t r = 0; r < MapRows; ++r) {
        for (int32_t c = 0; c < MapCols; ++c) {
            int32_t value = 0;
            std::string_view text;
            if (reader.readBufferedLine(text)) {
                std::size_t first = 0;
                std::size_t last = text.size();
                while (first < last && IsTrimmed(text[first])) {
                    ++first;
                }
                while (last > first && IsTrimmed(text[last - 1])) {
                    --last;
                }
                const std::string_view trimmed = text.substr(first, last - first);
                if (!TryParsePlainDigits(trimmed, value) && !TryParseInt(trimmed, value)) {
                    throw MapLineError(NotAnIntegerMessage(trimmed), r * MapCols + c + 1);
                }
            } else {
                longLine.clear();
                reader.ReadTextLine(longLine);
                if (!longLine.text().value(value)) {
                    throw MapLineError(NotAnIntegerMessage(longLine.text()), r * MapCols + c + 1);
                }
            }
            grid.SetCell(c, r, value);
        }
    }
}

void WriteMapFile(const std::string &path, const MapGrid &grid)
{
    SaveFile(path, FormatMap(grid), "map");
}

void ReadMapFile(const std::string &path, MapGrid &grid)
{
    InputFile file(path);
    TextReader reader(file);
    // A line too long for the memory left fails like any other read.
    MemoryFailureAsIoError([&] { ReadMap(reader, grid); });
    file.close();
}

} // namespace vtme
