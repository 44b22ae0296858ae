/*
 * Turns a line of text into a single QPainterPath, without keeping anything between calls.
 * TextOutline() matches a font file through fontconfig, opens it with FreeType, sets the size and
 * appends each glyph's contours at a pen that moves right by the advances. MatchedFamily() and
 * FontInstalled() stop after the matching step and open no font.
 */
#include "platform/gdi/GlyphOutline.h"

#include <QFile>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

namespace gdi {
namespace {

// An empty Path means that no file was found. Index picks the face within a file that holds
// several.
struct MatchedFile {
    QString Path;
    int Index = 0;
    QString Family;
};

// fontconfig answers with its closest font, so a result does not prove that the requested face
// exists.
MatchedFile matchFile(const QString& face, bool bold, bool italic)
{
    MatchedFile found;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return found;
    const QByteArray name = face.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return found;
    // text points into the match, so the strings are copied before the pattern is destroyed.
    FcChar8* text = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &text) == FcResultMatch && text)
        found.Path = QString::fromUtf8(reinterpret_cast<const char*>(text));
    int index = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
        found.Index = index;
    if (FcPatternGetString(match, FC_FAMILY, 0, &text) == FcResultMatch && text)
        found.Family = QString::fromUtf8(reinterpret_cast<const char*>(text));
    FcPatternDestroy(match);
    return found;
}

// One FreeType library and face for the call; released on every path.
class Face {
public:
    // On failure the face stays null, which callers test through get().
    Face(const MatchedFile& file)
    {
        if (file.Path.isEmpty() || FT_Init_FreeType(&library_) != 0)
            return;
        if (FT_New_Face(library_, QFile::encodeName(file.Path).constData(), file.Index, &face_) != 0)
            face_ = nullptr;
    }
    // The face goes first, since it belongs to the library.
    ~Face()
    {
        if (face_)
            FT_Done_Face(face_);
        if (library_)
            FT_Done_FreeType(library_);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    FT_Face get() const { return face_; }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// FreeType's scaled coordinates are in 1/64 pixel, so x = 96 is 1.5 pixels from Pen. y is negated
// because the path runs downwards.
struct OutlineSink {
    QPainterPath* Path;
    QPointF Pen;  // glyph origin in path coordinates
    QPointF at(const FT_Vector* v) const { return Pen + QPointF(v->x / 64.0, -v->y / 64.0); }
};

// Closes the previous contour, as FreeType does not report its end; TextOutline() closes a glyph's
// last one.
int moveTo(const FT_Vector* to, void* user)
{
    auto* s = static_cast<OutlineSink*>(user);
    s->Path->closeSubpath();
    s->Path->moveTo(s->at(to));
    return 0;
}
int lineTo(const FT_Vector* to, void* user)
{
    auto* s = static_cast<OutlineSink*>(user);
    s->Path->lineTo(s->at(to));
    return 0;
}
int conicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto* s = static_cast<OutlineSink*>(user);
    s->Path->quadTo(s->at(control), s->at(to));
    return 0;
}
int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* s = static_cast<OutlineSink*>(user);
    s->Path->cubicTo(s->at(c1), s->at(c2), s->at(to));
    return 0;
}

// Em size in 26.6 pixels for the requested height.
FT_F26Dot6 emSize(FT_Face face, int height)
{
    // A negative height is the em size itself, a positive one the cell from ascender to descender,
    // and 0 gives 12 pixels. With 2048 units per em and a span of 2400, height 24 gives 20.48
    // pixels, or 1311 in 1/64 pixel.
    double em = 12.0;
    if (height < 0)
        em = -double(height);
    else if (height > 0 && face->ascender - face->descender > 0)
        em = double(height) * face->units_per_EM / double(face->ascender - face->descender);
    // Keeps the size between 1/64 pixel and 16384 pixels.
    return FT_F26Dot6(std::clamp(std::lround(em * 64.0), 1L, 16384L * 64L));
}

} // namespace

// Gives an empty path when no scalable font opens, the size is refused or the text is empty.
QPainterPath TextOutline(const GlyphFontRequest& font, const QString& text)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const Face face(matchFile(font.Face, font.Bold, font.Italic));
    FT_Face f = face.get();
    if (!f || !FT_IS_SCALABLE(f) || text.isEmpty())
        return path;
    const FT_F26Dot6 em = emSize(f, font.Height);
    // At 72 dpi a point is one pixel, so the em passes through as pixels.
    if (FT_Set_Char_Size(f, em, em, 72, 72) != 0)
        return path;
    // The cell bottom sits at y = 0: the baseline is the descender above it.
    const double descender = -double(f->size->metrics.descender) / 64.0;
    FT_Outline_Funcs funcs {};
    funcs.move_to = moveTo;
    funcs.line_to = lineTo;
    funcs.conic_to = conicTo;
    funcs.cubic_to = cubicTo;
    // With a descender of 5 pixels the pen starts at y = -5, and the glyphs stand above 0.
    OutlineSink sink { &path, QPointF(0, -descender) };
    for (const uint c : text.toUcs4()) {
        // A character that fails to load takes no room: the next one is drawn in its place.
        if (FT_Load_Char(f, c, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0)
            continue;
        if (f->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Outline_Decompose(&f->glyph->outline, &funcs, &sink);
            path.closeSubpath();
        }
        // Runs for glyphs without contours too, so a space still moves the pen.
        sink.Pen.rx() += f->glyph->advance.x / 64.0;
    }
    return path;
}

QString MatchedFamily(const QString& face)
{
    return matchFile(face, false, false).Family;
}

// Since a missing face is answered with a substitute, it counts as installed only when the matched
// family bears the requested name, whatever the case.
bool FontInstalled(const QString& face)
{
    return !face.isEmpty() && MatchedFamily(face).compare(face, Qt::CaseInsensitive) == 0;
}

} // namespace gdi
