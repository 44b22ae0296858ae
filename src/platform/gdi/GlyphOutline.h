// Glyph outlines of an installed font as painter paths, for drawing text the
// same way at every size and into every target (screen, tiles, print). The
// face is found through the font configuration and read with FreeType.
#pragma once

#include <QPainterPath>
#include <QString>

namespace gdi {

struct GlyphFontRequest {
    QString Face;
    // Negative: the em size in pixels; positive: the cell height (ascender
    // to descender) in pixels; 0 takes 12 pixels.
    int Height = 0;
    bool Bold = false;
    bool Italic = false;
};

// The outline of text set on one line from the origin's left, with the
// origin at the bottom of the cell (below the descender), y growing down.
// An empty path when no font file can be opened.
QPainterPath TextOutline(const GlyphFontRequest& font, const QString& text);

// The configured family of a face name, as the font configuration matches
// it; a face that is not installed gives another family's name.
QString MatchedFamily(const QString& face);

// The face is installed under its own name (case ignored).
bool FontInstalled(const QString& face);

} // namespace gdi
