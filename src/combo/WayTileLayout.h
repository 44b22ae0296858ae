// The sizes and places of the colour-way strip: the design thumbnail inside
// a way picture, the chip rows below it, the picture heights and the strip
// width a splitter move snaps to.
#pragma once

#include <QPoint>
#include <QSize>

namespace waytile {

constexpr int PictureWidth = 156;  // a way picture, and the tile that shows it
constexpr int MaxWays = 30;
constexpr int MinStripWidth = 185;
constexpr int ColumnPitch = 176;
// The largest picture size and strip width a colour-way file holds.
constexpr int MaxTileSize = 4096;

// The thumbnail of a w x h design: at most 156 wide and 234 high, the scale
// held in single precision and the quotient truncated.
QSize ThumbSize(int w, int h);
// The small chip k of the image picture (10 a row below the thumbnail) and
// the large chip k of the chip picture (5 a row).
QPoint SmallChip(int k, int thumbHeight);
QPoint LargeChip(int k);
constexpr int SmallChipSize = 10;
constexpr int LargeChipSize = 25;
// The picture heights for n used colours.
int ImageTileHeight(int thumbHeight, int n);
int ChipTileHeight(int n);
// The width a strip of this width takes after a splitter move.
int SnapStripWidth(int width);

} // namespace waytile
