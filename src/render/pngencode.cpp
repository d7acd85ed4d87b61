#include "render/pngencode.h"

#include "io/editorerror.h"

#include <png.h>

#include <array>
#include <bit>
#include <csetjmp>
#include <vector>

namespace vtme::render {

namespace {

// The picture as palette indices, when it has at most 256 colors: tile art has
// a few dozen, and a third of the bytes to compress takes a third of the time.
struct Indexed
{
    std::vector<png_color> palette; // in order of first appearance, so the bytes are stable
    std::vector<unsigned char> indices;
};

bool ToIndexed(const uint32_t *pixels, int width, int height, std::size_t strideBytes, Indexed &out)
{
    // Open addressing over four times the most colors: short probes.
    constexpr std::size_t Slots = 1024;
    std::array<uint32_t, Slots> keys{};
    std::array<unsigned char, Slots> values{};
    std::array<bool, Slots> used{};
    out.palette.reserve(256);
    out.indices.resize(std::size_t(width) * std::size_t(height));
    unsigned char *index = out.indices.data();
    uint32_t last = 0;
    unsigned char lastIndex = 0;
    bool haveLast = false;
    const auto *row = reinterpret_cast<const unsigned char *>(pixels);
    for (int y = 0; y < height; ++y, row += strideBytes) {
        const auto *line = reinterpret_cast<const uint32_t *>(row);
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = line[x] & 0xFFFFFFu;
            if (haveLast && rgb == last) {
                *index++ = lastIndex;
                continue;
            }
            std::size_t slot = (rgb * 2654435761u) >> 22;
            while (used[slot] && keys[slot] != rgb) {
                slot = (slot + 1) % Slots;
            }
            if (!used[slot]) {
                if (out.palette.size() == 256) {
                    return false;
                }
                used[slot] = true;
                keys[slot] = rgb;
                values[slot] = static_cast<unsigned char>(out.palette.size());
                out.palette.push_back({png_byte(rgb >> 16), png_byte(rgb >> 8), png_byte(rgb)});
            }
            last = rgb;
            lastIndex = values[slot];
            haveLast = true;
            *index++ = lastIndex;
        }
    }
    return true;
}

struct Sink
{
    std::string *bytes;
    bool failed = false;
};

void Append(png_structp png, png_bytep data, png_size_t size)
{
    auto *sink = static_cast<Sink *>(png_get_io_ptr(png));
    try {
        sink->bytes->append(reinterpret_cast<const char *>(data), size);
    } catch (...) {
        sink->failed = true;
        png_error(png, "out of memory");
    }
}

void Flush(png_structp) {}

void Warn(png_structp, png_const_charp) {}

struct Picture
{
    const uint32_t *pixels;
    int width;
    int height;
    std::size_t strideBytes;
    const Indexed *indexed; // null: written as RGB
};

// Kept apart, with nothing here that has a destructor, because libpng reports
// its errors by longjmp back into this frame.
bool WriteRows(png_structp png, png_infop info, Sink &sink, const Picture &picture)
{
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_write_fn(png, &sink, Append, Flush);
    const Indexed *indexed = picture.indexed;
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8,
                 indexed != nullptr ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (indexed != nullptr) {
        png_set_PLTE(png, info, indexed->palette.data(), int(indexed->palette.size()));
    }
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    // Fewer, larger IDAT chunks: the whole picture rarely needs more than a few.
    png_set_compression_buffer_size(png, 256 * 1024);
    png_write_info(png, info);
    if (indexed != nullptr) {
        auto *row = const_cast<png_bytep>(indexed->indices.data());
        for (int y = 0; y < picture.height; ++y, row += picture.width) {
            png_write_row(png, row);
        }
        png_write_end(png, nullptr);
        return true;
    }
    // The words in memory: B G R X on a little-endian machine, X R G B else.
    if constexpr (std::endian::native == std::endian::little) {
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    } else {
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
    }
    const auto *row = reinterpret_cast<const unsigned char *>(picture.pixels);
    for (int y = 0; y < picture.height; ++y, row += picture.strideBytes) {
        png_write_row(png, const_cast<png_bytep>(row));
    }
    png_write_end(png, nullptr);
    return true;
}

} // namespace

std::string EncodePngRgb32(const uint32_t *pixels, int width, int height, std::size_t strideBytes)
{
    if (width <= 0 || height <= 0) {
        throw EditorError("PNG encoding failed: empty picture");
    }
    Indexed indexed;
    const bool fewColors = ToIndexed(pixels, width, height, strideBytes, indexed);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, Warn);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        throw EditorError("PNG encoding failed: out of memory");
    }
    std::string bytes;
    // Tile art compresses about tenfold at level 1.
    bytes.reserve(std::size_t(width) * std::size_t(height) * 3 / 8 + 1024);
    Sink sink{&bytes};
    const Picture picture{pixels, width, height, strideBytes, fewColors ? &indexed : nullptr};
    const bool written = WriteRows(png, info, sink, picture);
    png_destroy_write_struct(&png, &info);
    if (!written) {
        throw EditorError(sink.failed ? "PNG encoding failed: out of memory"
                                      : "PNG encoding failed");
    }
    return bytes;
}

} // namespace vtme::render
