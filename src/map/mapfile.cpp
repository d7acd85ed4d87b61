#include "mapfile.h"

#include "editorerror.h"
#include "inputfile.h"
#include "intparse.h"
#include "safesave.h"

#include <cerrno>
#include <charconv>
#include <new>
#include <utility>

namespace vtme {

namespace {

constexpr std::size_t LongestLine = 16; // " -2147483648  " CR LF

bool IsTrimmed(char ch)
{
    return static_cast<unsigned char>(ch) <= 32;
}

// Cuts line down to its trimmed text and turns it into the error message in place,
// so that a huge line costs no second copy before the exception takes its own.
[[noreturn]] void ThrowBadLine(std::string &line, std::size_t first, std::size_t last,
                               int lineNumber)
{
    line.erase(last);
    line.erase(0, first);
    line.insert(line.begin(), '\'');
    line += "' is not a valid integer value";
    throw MapLineError(std::move(line), lineNumber);
}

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
    std::string line;
    for (int32_t r = 0; r < MapRows; ++r) {
        for (int32_t c = 0; c < MapCols; ++c) {
            const std::string_view text = reader.ReadTextLineView(line);
            std::size_t first = 0;
            std::size_t last = text.size();
            while (first < last && IsTrimmed(text[first]))
                ++first;
            while (last > first && IsTrimmed(text[last - 1]))
                --last;
            int32_t value = 0;
            const std::string_view trimmed = text.substr(first, last - first);
            if (!TryParsePlainDigits(trimmed, value) && !TryParseInt(trimmed, value)) {
                if (text.data() != line.data())
                    line = text;
                ThrowBadLine(line, first, last, r * MapCols + c + 1);
            }
            grid.SetCell(c, r, value);
        }
    }
}

void WriteMapFile(const std::string &path, const MapGrid &grid)
{
    SaveFile(path, FormatMap(grid));
}

void ReadMapFile(const std::string &path, MapGrid &grid)
{
    InputFile file(path);
    TextReader reader(file);
    try {
        ReadMap(reader, grid);
    } catch (const std::bad_alloc &) {
        // A line too long for the memory left fails like any other read.
        throw EditorError("I/O error " + std::to_string(ENOMEM));
    }
    file.close();
}

} // namespace vtme
