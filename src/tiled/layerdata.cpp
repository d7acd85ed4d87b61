/*
 * Turns the text of a tile layer into numbers. DecodeLayerText picks a gid decoder by encoding and
 * compression and passes it the cell count, while ParseRaw splits and parses its comma list
 * itself. Both either return a result or leave through Refuse, which throws.
 */
#include "tiled/layerdata.h"

#include "map/mapgrid.h"
#include "tiled/gidcodec.h"
#include "tiled/importmodel.h"
#include "tiled/tiledformat.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace vtme::tiled {

std::vector<uint32_t> DecodeLayerText(const std::string &text, const std::string &encoding,
                                      const std::string &compression)
{
    if (encoding == "csv") {
        if (!compression.empty()) {
            Refuse("CSV layer data cannot be compressed");
        }
        return DecodeCsvGids(text, CellCount);
    }
    if (encoding != "base64") {
        Refuse("layer data encoding '" + encoding + "' is not csv or base64");
    }
    if (compression.empty()) {
        return DecodeBase64Gids(text, Compression::None, CellCount);
    }
    if (compression == "zlib") {
        return DecodeBase64Gids(text, Compression::Zlib, CellCount);
    }
    if (compression == "gzip") {
        return DecodeBase64Gids(text, Compression::Gzip, CellCount);
    }
    // Refuse does not return, so no return statement is needed on this path.
    Refuse("layer data compression '" + compression + "' is not read (zlib or gzip)");
}

std::vector<int32_t> ParseRaw(const std::string &text)
{
    const auto wrong = [](const std::string &why) {
        Refuse(std::string(RawProperty) + " is not " + std::to_string(CellCount) +
               " integers in the 32-bit range: " + why);
    };
    std::vector<int32_t> values;
    std::size_t start = 0;
    while (true) {
        // With no comma left, find gives npos and min turns it into the text's end, which also
        // ends the loop below.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        std::string_view item(text.data() + start, comma - start);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\n')) {
            item.remove_prefix(1);
        }
        while (!item.empty() && (item.back() == ' ' || item.back() == '\n')) {
            item.remove_suffix(1);
        }
        int32_t value = 0;
        const char *end = item.data() + item.size();
        const auto result = std::from_chars(item.data(), end, value);
        // Empty text is one empty item and a trailing comma leaves one too, so both are refused
        // here: "1,2," fails at item 3. A tab or carriage return is not trimmed above and fails as
        // well.
        if (item.empty() || result.ec != std::errc() || result.ptr != end) {
            wrong("item " + std::to_string(values.size() + 1) + " is '" +
                  std::string(item.substr(0, 24)) + "'");
        }
        // Checked before the push, so an overlong list stops at its first surplus value instead of
        // growing the vector.
        if (values.size() == CellCount) {
            wrong("it holds more");
        }
        values.push_back(value);
        if (comma == text.size()) {
            break;
        }
        start = comma + 1;
    }
    if (values.size() != CellCount) {
        wrong("it holds " + std::to_string(values.size()));
    }
    return values;
}

} // namespace vtme::tiled
