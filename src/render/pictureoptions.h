#pragma once

#include <cstdint>

namespace vtme::render {

// How a picture is drawn: as the editor's surface after Open, grid lines when
// grid is on, enlarged by whole pixels.
struct PictureOptions
{
    bool grid = false;
    int32_t gridColor = 0; // 0x00BBGGRR, or a system color when negative
    int scale = 1;         // 1 to 8

    bool operator==(const PictureOptions &) const = default;
};

} // namespace vtme::render
