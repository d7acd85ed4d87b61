// The map reader on arbitrary file content, against a reference reading: the same
// cells stored, the same message on the same line, the same result from a file,
// from memory and from a source that hands out a few bytes at a time. Reading
// stops after 494 lines (or at the failing line). A grid written with FormatMap
// reads back equal, and FormatMap writes the documented bytes.

#include "io/bytesource.h"
#include "io/editorerror.h"
#include "io/textreader.h"
#include "map/mapfile.h"
#include "reference.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace vtme;

namespace {

// A grid no file can be mistaken for: every cell holds its own number.
MapGrid Marked()
{
    MapGrid grid;
    for (int32_t k = 0; k < CellCount; ++k)
        grid.SetCell(k % MapCols, k / MapCols, 7000 + k);
    return grid;
}

struct Outcome
{
    MapGrid grid;
    std::optional<std::string> error;
    std::vector<std::string> rest; // the lines the map reading left unread
};

Outcome Expected(const std::vector<std::string> &lines)
{
    Outcome out{Marked(), std::nullopt, {}};
    std::size_t taken = 0;
    for (int32_t k = 0; k < CellCount; ++k) {
        taken = static_cast<std::size_t>(k) + 1;
        const std::string text = ref::Trim(ref::LineAt(lines, static_cast<std::size_t>(k)));
        const auto value = ref::ParseInt(text);
        if (!value) {
            out.error = ref::BadIntegerMessage(text);
            break;
        }
        out.grid.SetCell(k % MapCols, k / MapCols, *value);
    }
    if (taken < lines.size())
        out.rest.assign(lines.begin() + static_cast<std::ptrdiff_t>(taken), lines.end());
    return out;
}

Outcome Actual(ByteSource &source)
{
    Outcome out{Marked(), std::nullopt, {}};
    TextReader reader(source);
    try {
        ReadMap(reader, out.grid);
    } catch (const EditorError &error) {
        out.error = error.message();
    }
    while (!reader.TextAtEnd())
        out.rest.push_back(reader.ReadTextLine());
    return out;
}

void CheckSame(const Outcome &got, const Outcome &want)
{
    VTME_FUZZ_CHECK(got.error == want.error);
    VTME_FUZZ_CHECK(got.grid == want.grid);
    VTME_FUZZ_CHECK(got.rest == want.rest);
}

std::string ReferenceFormat(const MapGrid &grid)
{
    std::string text;
    for (int32_t r = 0; r < MapRows; ++r)
        for (int32_t c = 0; c < MapCols; ++c)
            text += " " + std::to_string(grid.GetCell(c, r)) + "  \r\n";
    return text;
}

void CheckRoundTrip(const MapGrid &grid)
{
    const std::string text = FormatMap(grid);
    VTME_FUZZ_CHECK(text == ReferenceFormat(grid));
    MemorySource source(text);
    TextReader reader(source);
    MapGrid back;
    ReadMap(reader, back);
    VTME_FUZZ_CHECK(back == grid);
    VTME_FUZZ_CHECK(reader.TextAtEnd());
}

// The file form: the bytes in an anonymous memory file, opened by its /proc path.
Outcome FromFile(std::string_view bytes)
{
    Outcome out{Marked(), std::nullopt, {}};
    const int fd = ::memfd_create("map", MFD_CLOEXEC);
    VTME_FUZZ_CHECK(fd >= 0);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        VTME_FUZZ_CHECK(n > 0);
        done += static_cast<std::size_t>(n);
    }
    try {
        ReadMapFile("/proc/self/fd/" + std::to_string(fd), out.grid);
    } catch (const EditorError &error) {
        out.error = error.message();
    }
    ::close(fd);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const std::vector<std::string> lines = ref::Lines(bytes);
    const Outcome want = Expected(lines);

    MemorySource whole(bytes);
    CheckSame(Actual(whole), want);

    ref::ChunkSource pieces(bytes, size % 5 + 1);
    CheckSame(Actual(pieces), want);

    const Outcome file = FromFile(bytes);
    VTME_FUZZ_CHECK(file.error == want.error);
    VTME_FUZZ_CHECK(file.grid == want.grid);

    if (!want.error)
        CheckRoundTrip(want.grid);

    // The raw bytes as cell values, four to a cell, any 32-bit value included.
    if (size >= 4) {
        MapGrid grid;
        for (int32_t k = 0; k < CellCount; ++k) {
            uint32_t bits = 0;
            for (std::size_t b = 0; b < 4; ++b)
                bits |= static_cast<uint32_t>(data[(4 * static_cast<std::size_t>(k) + b) % size])
                        << (8 * b);
            grid.SetCell(k % MapCols, k / MapCols, static_cast<int32_t>(bits));
        }
        CheckRoundTrip(grid);
    }
    return 0;
}
