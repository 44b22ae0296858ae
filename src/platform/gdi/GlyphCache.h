// Glyph outlines and metrics of installed fonts, kept per face, size and
// glyph for the run, so that texts of many glyphs lay out and paint without
// going back to the font files. A face is matched through the font
// configuration (a face that is not installed gets its best match) and read
// with FreeType; every size is a cell height in pixels (ascender to
// descender), as the rich texts give it.
#pragma once

#include <QPainterPath>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace gdi {

// The tallest cell a glyph is measured and drawn in: taller ones are drawn
// at this height.
constexpr int MaxCellHeight = 16384;

struct GlyphStyle {
    QString Face;
    int CellHeight = 12;  // pixels, at least 1
    bool Bold = false;
    bool Italic = false;
};

struct FaceMetrics {
    bool Valid = false;
    double EmSize = 0;  // pixels
    double Ascent = 0;  // baseline to the cell top, pixels
    double Descent = 0;  // baseline to the cell bottom, pixels
};

struct CachedGlyph {
    // The outline with its origin on the baseline at the pen, y down.
    QPainterPath Outline;
    double Advance = 0;  // pixels
};

class GlyphCache {
public:
    GlyphCache();
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    // The one cache of the program (user-interface thread).
    static GlyphCache& Instance();

    FaceMetrics Metrics(const GlyphStyle& style);
    // Null when no font file opens for the face.
    const CachedGlyph* Glyph(const GlyphStyle& style, uint32_t codePoint);
    // The extent of text as one line: the sum of the advances (rounded) and
    // the cell height; (0, cell height) for an empty text.
    std::pair<int, int> Measure(const GlyphStyle& style, const QString& text);
    // The family the font configuration gives for the face.
    QString FamilyOf(const QString& face);
    int GlyphCount() const;
    void Clear();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// One item per installed font: its family names joined by " & " and its
// type in parentheses ("TrueType", "OpenType" for CFF outlines, another
// format's name, or "Bitmap" for fonts that do not scale); sorted.
QStringList InstalledFontItems();

} // namespace gdi
