// vtme-render's text paths on arbitrary bytes: --check and --text (the map read,
// its rows, the message of a rejected line), --textconv (numbered rows, the
// file unchanged, or its stand-in) and --diff (the list of changed cells),
// each against a reference built here, from memory and from short reads. Every
// message escapes what could drive a terminal: no C0 or C1 control survives,
// and undoing the escapes gives the original text back.

#include "io/bytesource.h"
#include "io/editorerror.h"
#include "io/textreader.h"
#include "map/mapfile.h"
#include "map/maplineerror.h"
#include "reference.h"
#include "render/mapdiff.h"
#include "render/maptext.h"
#include "render/report.h"
#include "render/sha256.h"
#include "render/textconv.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using namespace vtme;
using namespace vtme::render;

namespace {

struct Read
{
    MapGrid grid;
    std::optional<std::pair<int, std::string>> error; // line, message
};

Read ReadBytes(std::string_view bytes)
{
    Read out;
    MemorySource source(bytes);
    TextReader reader(source);
    try {
        ReadMap(reader, out.grid);
    } catch (const MapLineError &error) {
        out.error.emplace(error.line(), error.message());
    }
    return out;
}

std::string RefRows(const MapGrid &grid, bool numbered)
{
    std::string text;
    for (int r = 0; r < MapRows; ++r) {
        if (numbered)
            text += "row " + std::to_string(r) + ": ";
        for (int c = 0; c < MapCols; ++c)
            text += std::to_string(grid.GetCell(c, r)) + (c == MapCols - 1 ? "\n" : " ");
    }
    return text;
}

std::string RefChanges(const MapGrid &a, const MapGrid &b)
{
    std::string text;
    for (int k = 0; k < CellCount; ++k) {
        const int c = k % MapCols;
        const int r = k / MapCols;
        if (a.GetCell(c, r) != b.GetCell(c, r))
            text += std::to_string(c) + "," + std::to_string(r) + ": " +
                    std::to_string(a.GetCell(c, r)) + " -> " + std::to_string(b.GetCell(c, r)) +
                    "\n";
    }
    return text;
}

// One UTF-8 character at text[at], decoded by its bits and then judged by its
// value: the code point, or -1 when the bytes there are no valid character.
long DecodeAt(std::string_view text, std::size_t at, std::size_t &length)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned lead = b(0);
    length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    if (lead < 0xc0 || lead >= 0xf8 || at + length > text.size())
        return -1;
    long cp = lead & (0x7f >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((b(k) & 0xc0) != 0x80)
            return -1;
        cp = cp << 6 | (b(k) & 0x3f);
    }
    const long least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[length] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
        return -1;
    return cp;
}

// What a terminal would take as a control: C0, DEL, a UTF-8 C1 character, or a
// byte 0x80 to 0x9f that belongs to no UTF-8 character.
bool HoldsControls(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (byte < 32 || byte == 127)
                return true;
            ++i;
            continue;
        }
        std::size_t length = 0;
        const long cp = DecodeAt(text, i, length);
        if (cp < 0) {
            if (byte <= 0x9f)
                return true;
            ++i;
            continue;
        }
        if (cp <= 0x9f)
            return true;
        i += length;
    }
    return false;
}

std::string Unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() + 0 && text[i + 1] == 'x' &&
            ref::HexValue(text[i + 2]) >= 0 && ref::HexValue(text[i + 3]) >= 0) {
            out += static_cast<char>(ref::HexValue(text[i + 2]) * 16 + ref::HexValue(text[i + 3]));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

void CheckEscaped(std::string_view original)
{
    const std::string shown = EscapeControls(original);
    VTME_FUZZ_CHECK(!HoldsControls(shown));
    if (original.find('\\') == std::string_view::npos)
        VTME_FUZZ_CHECK(Unescape(shown) == original);
}

std::string Sha256Of(std::string_view bytes, std::size_t piece)
{
    Sha256 hash;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        hash.add(bytes.substr(at, piece));
    return hash.hex();
}

// Published test vectors of SHA-256, checked once.
void CheckKnownDigests()
{
    static const bool Checked = [] {
        VTME_FUZZ_CHECK(Sha256Of("", 1) ==
                        "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        VTME_FUZZ_CHECK(Sha256Of("abc", 1) ==
                        "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        VTME_FUZZ_CHECK(Sha256Of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 7) ==
                        "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
        VTME_FUZZ_CHECK(Sha256Of(std::string(1000000, 'a'), 4093) ==
                        "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
        return true;
    }();
    (void)Checked;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    CheckKnownDigests();
    if (size == 0)
        return 0;
    const std::string_view all(reinterpret_cast<const char *>(data) + 1, size - 1);
    const std::size_t split = all.size() * data[0] / 255;
    const std::string_view first = all.substr(0, split);
    const std::string_view second = all.substr(split);
    const std::string name(second.substr(0, 24)); // a hostile file name

    // --check and --text.
    const Read a = ReadBytes(first);
    if (a.error) {
        const std::string line = Describe(FileError(name, a.error->first, a.error->second));
        VTME_FUZZ_CHECK(!HoldsControls(line));
    } else {
        VTME_FUZZ_CHECK(MapText(a.grid) == RefRows(a.grid, false));
        VTME_FUZZ_CHECK(MapText(a.grid, RowForm::Numbered) == RefRows(a.grid, true));
        VTME_FUZZ_CHECK(!HoldsControls(EscapeControls(name) + ": ok"));
    }
    CheckEscaped(first);

    // --textconv, the bytes handed out a few at a time.
    ref::ChunkSource chunks(first, 1 + data[0] % 61);
    const TextConvResult conv = TextConvOf(chunks, name);
    if (!a.error) {
        VTME_FUZZ_CHECK(!conv.rejected);
        VTME_FUZZ_CHECK(conv.text == RefRows(a.grid, true));
    } else {
        VTME_FUZZ_CHECK(conv.rejected && conv.rejected->line == a.error->first &&
                        conv.rejected->message == a.error->second);
        if (first.find('\0') == std::string_view::npos)
            VTME_FUZZ_CHECK(conv.text == first);
        else
            VTME_FUZZ_CHECK(conv.text == StandInLine(first.size(), Sha256Of(first, 64)));
    }
    VTME_FUZZ_CHECK(Sha256Of(first, 1 + data[0] % 97) == Sha256Of(first, first.size() + 1));

    // --diff.
    const Read b = ReadBytes(second);
    if (!a.error && !b.error) {
        const std::vector<CellChange> changes = DiffMaps(a.grid, b.grid);
        VTME_FUZZ_CHECK(FormatChanges(changes) == RefChanges(a.grid, b.grid));
        VTME_FUZZ_CHECK(DiffMaps(b.grid, b.grid).empty());
    }
    return 0;
}
