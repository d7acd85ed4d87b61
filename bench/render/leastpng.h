#pragma once

// The least PNG encoders, written here apart from vtme-render's own so that a
// floor never shares the code it judges: libpng, no row filter, zlib level 1,
// into memory. LeastRgbPng writes 8-bit RGB; LeastPalettePng takes the colors
// of the picture (at most 256, as tile art has) and writes palette indices.

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace vtme::bench {

namespace leastpng {

inline void Append(png_structp png, png_bytep data, png_size_t size)
{
    static_cast<std::string *>(png_get_io_ptr(png))->append(reinterpret_cast<char *>(data), size);
}

inline void NoFlush(png_structp) {}

// rows: height pointers to rows of png's format.
inline std::string Write(int width, int height, int colorType, const png_color *palette, int colors,
                         png_bytep *rows, bool bgrx)
{
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        std::abort();
    }
    png_set_write_fn(png, &bytes, Append, NoFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette != nullptr) {
        png_set_PLTE(png, info, palette, colors);
    }
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    if (bgrx) {
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    }
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

} // namespace leastpng

// pixels: rows of 0xffRRGGBB words, little-endian, strideBytes apart.
inline std::string LeastRgbPng(const uint32_t *pixels, int width, int height,
                               std::size_t strideBytes)
{
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        rows[std::size_t(y)] =
            const_cast<png_bytep>(reinterpret_cast<const png_byte *>(pixels) + y * strideBytes);
    }
    return leastpng::Write(width, height, PNG_COLOR_TYPE_RGB, nullptr, 0, rows.data(), true);
}

inline std::string LeastPalettePng(const uint32_t *pixels, int width, int height,
                                   std::size_t strideBytes)
{
    // A direct table over the 2^24 colors would cost more to clear than a
    // small hash to probe.
    constexpr uint32_t Slots = 1024;
    uint32_t keys[Slots];
    int values[Slots];
    for (int &v : values) {
        v = -1;
    }
    std::vector<png_color> palette;
    std::vector<png_byte> indices(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const uint32_t *>(
            reinterpret_cast<const char *>(pixels) + y * strideBytes);
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = line[x] & 0xFFFFFF;
            uint32_t slot = (rgb * 2654435761u) >> 22;
            while (values[slot] >= 0 && keys[slot] != rgb) {
                slot = (slot + 1) & (Slots - 1);
            }
            if (values[slot] < 0) {
                if (palette.size() == 256) {
                    std::abort(); // the floor is for tile art only
                }
                keys[slot] = rgb;
                values[slot] = int(palette.size());
                palette.push_back({png_byte(rgb >> 16), png_byte(rgb >> 8), png_byte(rgb)});
            }
            indices[std::size_t(y) * std::size_t(width) + std::size_t(x)] = png_byte(values[slot]);
        }
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        rows[std::size_t(y)] = indices.data() + std::size_t(y) * std::size_t(width);
    }
    return leastpng::Write(width, height, PNG_COLOR_TYPE_PALETTE, palette.data(),
                           int(palette.size()), rows.data(), false);
}

} // namespace vtme::bench
