#pragma once

#include "render/mapdiff.h"
#include "render/pictureoptions.h"

#include <QImage>
#include <QRgb>

#include <string>
#include <vector>

namespace vtme {
class MapGrid;
class TileSet;
} // namespace vtme

namespace vtme::render {

// The picture of map that the editor's surface shows after Open: every cell by
// DrawCell from the same tile set, then the grid lines when picture.grid is on.
// Enlarged picture.scale times by whole pixels. A negative grid color is taken
// from the toolkit's built-in palette (see SystemPalette).
// Cells listed in frames get the change frame (DrawChangeFrames) before the
// picture is enlarged.
QImage RenderPicture(const MapGrid &map, const PictureOptions &picture, const TileSet &tiles,
                     const std::vector<CellChange> &frames = {});

// The color that marks a changed cell: no tile and not the unknown-value
// picture use it. Opaque cyan.
inline constexpr QRgb FrameColor = 0xFF00FFFF;
inline constexpr int FrameWidth = 2; // map pixels, along the inside of the square

// A frame FrameWidth pixels wide along the inside of the 32 x 32 square of each
// listed cell, over whatever is there (grid lines included); nothing else
// changes. image is a picture at scale 1.
void DrawChangeFrames(QImage &image, const std::vector<CellChange> &cells);

// Each pixel becomes a scale x scale block: no smoothing, no new colors.
QImage ScaleUp(const QImage &image, int scale);

// PNG bytes of the picture through EncodePngRgb32 (pngencode.h), always with
// the same settings. Throws EditorError.
std::string EncodePng(const QImage &image);

} // namespace vtme::render
