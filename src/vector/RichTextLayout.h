// The layout of rich and path texts (kind 5): measuring a glyph with its own
// font, the box of a straight text, the glyphs' places along a path, the
// rectangle a repaint must cover and the baselines of the lines. Image
// pixels throughout.
//
// Shared rules: the pen advances by Advance x SpacingFactor after every glyph
// that is not a line break; a line break ending line i - 1 moves the
// baseline down by 0.8 x LineHeight of line i x its own LineSpacingFactor and
// returns the pen to the origin's x; the first line's top lies its
// LineHeight above the origin.
#pragma once

#include "imaging/TileRect.h"
#include "platform/gdi/GlyphCache.h"
#include "vector/LineTextBox.h"

#include <QString>
#include <utility>

class TVecData;

// One UTF-16 unit 13.
bool IsLineBreak(const GlyphRecord& glyph);
// The glyph's characters (its unit count of them, or `units` when 1 or 2).
QString GlyphText(const GlyphRecord& glyph, int units = -1);

// The face painted for a glyph marked as having its font substituted; empty
// until the engine sets one (then the font configuration's best match for
// the stored face is used).
const QString& SubstituteFontName();
void SetSubstituteFontName(const QString& face);

// The font of a glyph at a cell height (the substitute face when marked).
gdi::GlyphStyle GlyphStyleOf(const GlyphRecord& glyph, int cellHeight);
// Width and height of the glyph's units measured with its font.
std::pair<int, int> MeasureGlyph(const GlyphRecord& glyph, int units = -1);
// MeasureGlyph into CellWidth and CellHeight, Advance = width * 4 / 5.
void RemeasureGlyph(GlyphRecord& glyph);

// Right and bottom from the glyphs (a text of several lines ends 0.2 x the
// last line height below its last baseline); the top from line 0's height;
// the left edge stays.
TVecData& FitTextBox(TVecData& text);
// A path text: its glyphs' centres along the path, half an advance into it
// and on by the mean of neighbouring advances; glyphs past the path's end
// are left off. Any other object: the five box points from Bounds, turned
// about TextCentre by TextAngle.
void LayoutTextOnPath(TVecData& object);
// What a repaint of the object must cover.
TileRect GetObjectExtent(const TVecData& object);
// The baseline of a line in view pixels, from the first one's.
int LineBaselineY(const TVecData& text, int line, int zoomOut, int zoomIn, int firstBaseline);
// LineHeight of the line := the largest CellHeight of its glyphs.
void UpdateLineHeight(TLineTextBox& line);
