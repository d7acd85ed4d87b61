/*
 * Decodes the text of a tile layer into exactly the number of gids the caller expects, or throws.
 * Base64 text is stripped of white space, decoded, inflated if it was packed, and then assembled
 * four bytes at a time. CSV text is parsed in one pass. A wrong count is reported in the same
 * words on both paths.
 */
#include "tiled/gidcodec.h"

#include "io/editorerror.h"

#include <zlib.h>

#include <QByteArray>

#include <charconv>
#include <string>

namespace vtme::tiled {

namespace {

std::string Inflate(const QByteArray &packed, Compression compression, std::size_t want)
{
    z_stream stream = {};
    // 15 window bits for a zlib stream, +16 for a gzip one.
    if (inflateInit2(&stream, compression == Compression::Gzip ? 15 + 16 : 15) != Z_OK) {
        throw EditorError("cannot start zlib");
    }
    // The spare byte tells too much data from just enough: for 494 cells want is 1976, and a
    // 1977th byte proves there is more.
    std::string out(want + 1, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.data()));
    stream.avail_in = uInt(packed.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = inflate(&stream, Z_FINISH);
    const std::size_t have = out.size() - stream.avail_out;
    inflateEnd(&stream);
    // Z_BUF_ERROR with a full buffer means only that the data goes on past the limit. It is let
    // through at want + 1 bytes, and the caller's size test reports it as a wrong count. With room
    // left in the buffer it means the input broke off early, which is refused here.
    if (result != Z_STREAM_END && !(result == Z_BUF_ERROR && have == out.size())) {
        throw EditorError(std::string("layer data is not valid ") +
                          (compression == Compression::Gzip ? "gzip" : "zlib") + " data");
    }
    out.resize(have);
    return out;
}

[[noreturn]] void WrongCount(std::size_t have, std::size_t count, bool more)
{
    throw EditorError("layer data holds " + std::string(more ? "more than " : "") +
                      std::to_string(have) + " cells, not " + std::to_string(count));
}

} // namespace

std::vector<uint32_t> DecodeBase64Gids(std::string_view text, Compression compression,
                                       std::size_t count)
{
    // Tiled writes the text on its own lines; white space is no data.
    QByteArray compact;
    compact.reserve(qsizetype(text.size()));
    for (const char ch : text) {
        if (ch != ' ' && ch != '\n' && ch != '\r' && ch != '\t') {
            compact.append(ch);
        }
    }
    // Without the abort option Qt would skip invalid characters and decode the rest, giving
    // shifted gids instead of an error.
    const auto decoded =
        QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        throw EditorError("layer data is not valid base64");
    }
    const std::size_t want = count * 4;
    std::string bytes = compression == Compression::None
                            ? decoded.decoded.toStdString()
                            : Inflate(decoded.decoded, compression, want);
    if (bytes.size() != want) {
        // The division drops a partial gid: 1975 bytes are reported as 493 cells, 1977 as more
        // than 494.
        WrongCount(bytes.size() / 4, count, bytes.size() > want);
    }
    std::vector<uint32_t> gids(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Unsigned bytes keep values from 0x80 up from being sign-extended, and the shifts give
        // the same result on any host byte order: 01 02 00 00 is 513.
        const auto *b = reinterpret_cast<const unsigned char *>(bytes.data() + 4 * i);
        gids[i] =
            uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    return gids;
}

std::vector<uint32_t> DecodeCsvGids(std::string_view text, std::size_t count)
{
    std::vector<uint32_t> gids;
    gids.reserve(count);
    const auto isSpace = [](char ch) {
        return ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t';
    };
    std::size_t i = 0;
    const auto skipSpace = [&] {
        while (i < text.size() && isSpace(text[i])) {
            ++i;
        }
    };
    skipSpace();
    while (i < text.size()) {
        // Tested before parsing, so text with too many numbers stops at the first surplus one and
        // gids never outgrows its reservation.
        if (gids.size() == count) {
            WrongCount(count, count, true);
        }
        uint32_t gid = 0;
        const char *begin = text.data() + i;
        // For an unsigned type from_chars takes no sign, and a number above 32 bits sets ec, so
        // both end in the error below.
        const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), gid);
        if (ec != std::errc() || end == begin) {
            // The message quotes up to the next comma or white space, 20 characters at most, so
            // that broken data cannot flood it.
            std::size_t stop = i;
            while (stop < text.size() && stop - i < 20 && text[stop] != ',' &&
                   !isSpace(text[stop])) {
                ++stop;
            }
            throw EditorError("layer data holds '" + std::string(text.substr(i, stop - i)) +
                              "', which is no gid");
        }
        gids.push_back(gid);
        i = std::size_t(end - text.data());
        skipSpace();
        if (i < text.size()) {
            if (text[i] != ',') {
                throw EditorError("layer data is not numbers separated by commas");
            }
            ++i;
            skipSpace();
        }
    }
    if (gids.size() != count) {
        WrongCount(gids.size(), count, false);
    }
    return gids;
}

} // namespace vtme::tiled
