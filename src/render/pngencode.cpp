#include "pngencode.h"

#include "editorerror.h"

#include <png.h>

#include <bit>
#include <csetjmp>

namespace vtme::render {

namespace {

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

// Kept apart, with nothing here that has a destructor, because libpng reports
// its errors by longjmp back into this frame.
bool WriteRows(png_structp png, png_infop info, Sink &sink, const uint32_t *pixels, int width,
               int height, std::size_t strideBytes)
{
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_write_fn(png, &sink, Append, Flush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    // Fewer, larger IDAT chunks: the whole picture rarely needs more than a few.
    png_set_compression_buffer_size(png, 256 * 1024);
    png_write_info(png, info);
    // The words in memory: B G R X on a little-endian machine, X R G B else.
    if constexpr (std::endian::native == std::endian::little) {
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    } else {
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
    }
    const auto *row = reinterpret_cast<const unsigned char *>(pixels);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(row));
        row += strideBytes;
    }
    png_write_end(png, nullptr);
    return true;
}

void Warn(png_structp, png_const_charp) {}

} // namespace

std::string EncodePngRgb32(const uint32_t *pixels, int width, int height, std::size_t strideBytes)
{
    if (width <= 0 || height <= 0) {
        throw EditorError("PNG encoding failed: empty picture");
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, Warn);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        throw EditorError("PNG encoding failed: out of memory");
    }
    std::string bytes;
    // Raw size over a few: tile art compresses about tenfold at level 1.
    bytes.reserve(std::size_t(width) * std::size_t(height) * 3 / 8 + 1024);
    Sink sink{&bytes};
    const bool written = WriteRows(png, info, sink, pixels, width, height, strideBytes);
    png_destroy_write_struct(&png, &info);
    if (!written) {
        throw EditorError(sink.failed ? "PNG encoding failed: out of memory"
                                      : "PNG encoding failed");
    }
    return bytes;
}

} // namespace vtme::render
