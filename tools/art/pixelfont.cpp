/*
 * Looks characters up in two built-in glyph tables and stamps their inked cells into an image as
 * square blocks. Measuring and drawing share the same lookup and the same glyph width, and both
 * skip characters the chosen table lacks, so a measured width matches what is drawn. The tables
 * are case-sensitive and hold just the characters listed.
 */
#include "pixelfont.h"

#include <map>
#include <vector>

namespace vtme::art {

namespace {

using Glyph = std::vector<const char *>; // rows, 'X' inked

const std::map<QChar, Glyph> &SloganGlyphs()
{
    // Built on the first call and kept until the program ends, so the glyph pointers handed out by
    // GlyphOf stay valid. All rows of a glyph must be equally long, because its width is read from
    // the first row alone.
    static const std::map<QChar, Glyph> G = {
        {'M', {"X...X", "XX.XX", "X.X.X", "X.X.X", "X...X", "X...X", "X...X", "....."}},
        {'V', {"X...X", "X...X", "X...X", "X...X", ".X.X.", ".X.X.", "..X..", "....."}},
        {'a', {".....", ".....", ".XXX.", "....X", ".XXXX", "X...X", ".XXXX", "....."}},
        {'e', {".....", ".....", ".XXX.", "X...X", "XXXXX", "X....", ".XXXX", "....."}},
        {'f', {"..XX.", ".X...", "XXXX.", ".X...", ".X...", ".X...", ".X...", "....."}},
        {'l', {".XX..", "..X..", "..X..", "..X..", "..X..", "..X..", ".XXX.", "....."}},
        {'n', {".....", ".....", "XXXX.", "X...X", "X...X", "X...X", "X...X", "....."}},
        {'o', {".....", ".....", ".XXX.", "X...X", "X...X", "X...X", ".XXX.", "....."}},
        {'p', {".....", ".....", "XXXX.", "X...X", "X...X", "XXXX.", "X....", "X...."}},
        {'r', {".....", ".....", "X.XX.", "XX..X", "X....", "X....", "X....", "....."}},
        {'s', {".....", ".....", ".XXXX", "X....", ".XXX.", "....X", "XXXX.", "....."}},
        {'t', {".X...", ".X...", "XXXX.", ".X...", ".X...", ".X..X", "..XX.", "....."}},
        {'0', {".XXX.", "X...X", "X..XX", "X.X.X", "XX..X", "X...X", ".XXX.", "....."}},
        {'1', {"..X..", ".XX..", "..X..", "..X..", "..X..", "..X..", ".XXX.", "....."}},
        {'2', {".XXX.", "X...X", "....X", "...X.", "..X..", ".X...", "XXXXX", "....."}},
        {'3', {"XXXXX", "...X.", "..X..", "...X.", "....X", "X...X", ".XXX.", "....."}},
        {'4', {"...X.", "..XX.", ".X.X.", "X..X.", "XXXXX", "...X.", "...X.", "....."}},
        {'5', {"XXXXX", "X....", "XXXX.", "....X", "....X", "X...X", ".XXX.", "....."}},
        {'6', {"..XX.", ".X...", "X....", "XXXX.", "X...X", "X...X", ".XXX.", "....."}},
        {'7', {"XXXXX", "....X", "...X.", "..X..", ".X...", ".X...", ".X...", "....."}},
        {'8', {".XXX.", "X...X", "X...X", ".XXX.", "X...X", "X...X", ".XXX.", "....."}},
        {'9', {".XXX.", "X...X", "X...X", ".XXXX", "....X", "...X.", ".XX..", "....."}},
        {' ', {"...", "...", "...", "...", "...", "...", "...", "..."}},
    };
    return G;
}

const std::map<QChar, Glyph> &TinyGlyphs()
{
    // Letters are as wide as they need to be, from 1 for the l to 5 for the w, and there is no
    // space glyph here, so a space in the text takes no room.
    static const std::map<QChar, Glyph> G = {
        {'w', {".....", ".....", "X...X", "X...X", "X.X.X", ".X.X.", "....."}},
        {'m', {".....", ".....", "XXXX.", "X.X.X", "X.X.X", "X.X.X", "....."}},
        {'e', {"...", "...", ".XX", "XXX", "X..", ".XX", "..."}},
        {'x', {"...", "...", "X.X", ".X.", ".X.", "X.X", "..."}},
        {'a', {"...", "...", ".XX", "X.X", "X.X", ".XX", "..."}},
        {'p', {"...", "...", "XX.", "X.X", "X.X", "XX.", "X.."}},
        {'l', {"X", "X", "X", "X", "X", "X", "."}},
        {'.', {".", ".", ".", ".", ".", "X", "."}},
    };
    return G;
}

const Glyph *GlyphOf(PixelFont font, QChar c)
{
    const auto &table = font == PixelFont::Slogan ? SloganGlyphs() : TinyGlyphs();
    const auto it = table.find(c);
    return it == table.end() ? nullptr : &it->second;
}

void FillBlock(QImage &img, int x0, int y0, int scale, QRgb color)
{
    for (int y = y0; y < y0 + scale; ++y) {
        for (int x = x0; x < x0 + scale; ++x) {
            // Clips pixel by pixel, so text may run past the border of the image.
            if (img.rect().contains(x, y)) {
                img.setPixel(x, y, color);
            }
        }
    }
}

int GlyphWidth(const Glyph &g)
{
    return static_cast<int>(qstrlen(g.front()));
}

} // namespace

int TextWidth(PixelFont font, const QString &text)
{
    int w = 0;
    for (const QChar c : text) {
        if (const Glyph *g = GlyphOf(font, c)) {
            // Counts font pixels before scaling; a caller drawing at scale 2 has to double the
            // result.
            w += GlyphWidth(*g) + 1;
        }
    }
    // Each glyph added a gap after itself, and the last one is taken off again: "map" in the tiny
    // font gives 6 + 4 + 4 - 1 = 13. Text without a known glyph gives 0, not -1.
    return w > 0 ? w - 1 : 0;
}

void DrawText(QImage &img, int x, int y, PixelFont font, const QString &text, QRgb color, int scale)
{
    // Pixels are set directly, so a painter may be active on `img` meanwhile.
    for (const QChar c : text) {
        const Glyph *g = GlyphOf(font, c);
        if (!g) {
            continue;
        }
        for (int row = 0; row < static_cast<int>(g->size()); ++row) {
            // The row's terminating zero ends the loop, so no separate width is needed here.
            for (int col = 0; (*g)[row][col] != '\0'; ++col) {
                if ((*g)[row][col] == 'X') {
                    FillBlock(img, x + col * scale, y + row * scale, scale, color);
                }
            }
        }
        // The gap grows with the scale too: a glyph 5 wide at scale 2 moves x on by 12.
        x += (GlyphWidth(*g) + 1) * scale;
    }
}

} // namespace vtme::art
