/*
 * Turns characters of a font file into 1-bit bitmaps with metrics, using fontconfig to find the
 * file and FreeType to load and render it. One library handle and at most one face live in Impl;
 * the wanted em size is kept beside them in emPixels_ and applied again whenever a face is loaded
 * or the size changes. Without a face, size requests are only remembered, measurements return 0
 * and Render returns WarnNoGlyphOutline. Render and CharWidth both set the face's transform before
 * loading a glyph, so neither depends on which ran last.
 */
#include "text/GlyphSource.h"

#include <QFile>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Larger glyphs than this are refused rather than allocated.
constexpr unsigned MaxGlyphSide = 16384;
constexpr size_t MaxGlyphBytes = size_t(64) << 20;

int16_t clampToInt16(long value)
{
    return int16_t(std::clamp<long>(value, INT16_MIN, INT16_MAX));
}

// Rounds 26.6 fixed point to the nearest pixel, halves away from zero. Negating first keeps both
// signs symmetric: 96 (1.5 pixels) gives 2 and -96 gives -2, where a plain shift would give -1.
long roundedPixels(FT_Pos value26_6)
{
    return value26_6 >= 0 ? (value26_6 + 32) >> 6 : -((-value26_6 + 32) >> 6);
}

} // namespace

int32_t DoubleToFixed(double value)
{
    // The product must fit 32 bits, so value has to stay within about -32768..32768; sines and
    // cosines do.
    return int32_t(std::trunc(value * 65536.0));
}

TGlyphMatrix GlyphRotation(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    // A quarter turn gives eM12 = 65536 and eM21 = -65536 with zeros on the diagonal; Render puts
    // eM21 into xy and eM12 into yx.
    return TGlyphMatrix {DoubleToFixed(c), DoubleToFixed(s), DoubleToFixed(-s), DoubleToFixed(c)};
}

// ---- the glyph record ----------------------------------------------------------

int32_t TTextGlyph::Advance() const
{
    return int32_t(std::trunc(ExactAdvance()));
}

double TTextGlyph::ExactAdvance() const
{
    // The length of the advance vector, so a rotated glyph still has its distance along the line:
    // increments of 10 and 10 give 14.14, which Advance cuts to 14.
    return std::sqrt(double(CellIncX) * CellIncX + double(CellIncY) * CellIncY);
}

// Hands over the bitmap without copying it. This glyph keeps its metrics but is no longer
// rendered, and other must be a different glyph, since the final DropRender would otherwise empty
// it.
void TTextGlyph::MoveRenderTo(TTextGlyph& other)
{
    other.BlackBoxX = BlackBoxX;
    other.BlackBoxY = BlackBoxY;
    other.OriginX = OriginX;
    other.OriginY = OriginY;
    other.CellIncX = CellIncX;
    other.CellIncY = CellIncY;
    other.Bitmap = std::move(Bitmap);
    other.Rendered = Rendered;
    DropRender();
}

void TTextGlyph::DropRender()
{
    Bitmap.clear();
    // Clearing alone keeps the capacity; this asks for the memory back.
    Bitmap.shrink_to_fit();
    Rendered = false;
}

// ---- FreeType ---------------------------------------------------------------------

struct TFreeTypeGlyphSource::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Impl()
    {
        // The face goes first: FT_Done_FreeType also destroys the library's faces, so the reverse
        // order would release it twice.
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

TFreeTypeGlyphSource::TFreeTypeGlyphSource() : d_(std::make_unique<Impl>())
{
    if (FT_Init_FreeType(&d_->library) != 0)
        d_->library = nullptr;
}

// Defined here because unique_ptr needs the complete Impl to delete it.
TFreeTypeGlyphSource::~TFreeTypeGlyphSource() = default;

QString TFreeTypeGlyphSource::MatchFontFile(const QString& family, int style, int* faceIndex)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return {};
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcPatternAddInteger(pattern, FC_WEIGHT, (style & fsBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, (style & fsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Both substitutions must run before FcFontMatch, which expects a completed pattern. The match
    // is the nearest font, so an unknown family can still yield a file.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    QString file;
    if (match) {
        FcChar8* path = nullptr;
        int index = 0;
        // The path belongs to match, so it is copied into the QString before match is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = QString::fromUtf8(reinterpret_cast<const char*>(path));
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch && faceIndex)
            *faceIndex = index;
        FcPatternDestroy(match);
    }
    return file;
}

bool TFreeTypeGlyphSource::SetFont(const QString& family, int style)
{
    int index = 0;
    const QString file = MatchFontFile(family, style, &index);
    return !file.isEmpty() && LoadFile(file, index);
}

bool TFreeTypeGlyphSource::LoadFile(const QString& path, int faceIndex)
{
    if (!d_->library)
        return false;
    FT_Face face = nullptr;
    if (FT_New_Face(d_->library, QFile::encodeName(path).constData(), faceIndex, &face) != 0 || !face)
        return false;
    // The old face is released only once the new one is open, so a failed load leaves the current
    // font usable.
    if (d_->face)
        FT_Done_Face(d_->face);
    d_->face = face;
    file_ = path;
    // A new face has no size of its own choosing yet; it takes over the stored em.
    applySize();
    return true;
}

bool TFreeTypeGlyphSource::IsTrueType() const
{
    return d_->face && FT_IS_SCALABLE(d_->face);
}

void TFreeTypeGlyphSource::SetPointSize(int points)
{
    emPixels_ = std::max(1.0, points * 96.0 / 72.0);
    applySize();
}

void TFreeTypeGlyphSource::SetCellHeight(int pixels)
{
    pixels = std::max(1, pixels);
    FT_Face face = d_->face;
    // Scales the em so that ascender to descender fills the cell: with 2048 units per em, ascender
    // 1900 and descender -500, a cell of 24 gives an em of 24 * 2048 / 2400 = 20.48 pixels. The
    // ratio comes from the face loaded now, so call this again after changing fonts.
    if (face && FT_IS_SCALABLE(face) && face->ascender - face->descender > 0)
        emPixels_ = double(pixels) * face->units_per_EM / double(face->ascender - face->descender);
    else
        emPixels_ = pixels;
    applySize();
}

void TFreeTypeGlyphSource::applySize()
{
    FT_Face face = d_->face;
    if (!face)
        return;
    if (FT_IS_SCALABLE(face)) {
        // At 72 dpi a point is a pixel, so the em goes in as pixels times 64: 16 becomes 1024. It
        // is held to 1..8192 pixels.
        const FT_F26Dot6 em = FT_F26Dot6(std::clamp(std::lround(emPixels_ * 64.0), 64L, 8192L * 64L));
        FT_Set_Char_Size(face, em, em, 72, 72);
    } else if (face->num_fixed_sizes > 0) {
        // A bitmap-only font cannot be scaled, so its first strike is used whatever size was asked
        // for.
        FT_Select_Size(face, 0);
    }
}

int TFreeTypeGlyphSource::Height() const
{
    const FT_Face face = d_->face;
    if (!face || !face->size)
        return 0;
    return int((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
}

int TFreeTypeGlyphSource::Descent() const
{
    const FT_Face face = d_->face;
    if (!face || !face->size)
        return 0;
    // FreeType's descender is normally negative, below the baseline; the sign is turned to give a
    // positive depth.
    return int((-face->size->metrics.descender) >> 6);
}

int TFreeTypeGlyphSource::CharWidth(uint32_t character)
{
    FT_Face face = d_->face;
    if (!face)
        return 0;
    const FT_UInt index = FT_Get_Char_Index(face, character);
    if (index == 0)
        return 0;
    // Clears the matrix a previous Render left on the face, which would otherwise turn the advance
    // too.
    FT_Set_Transform(face, nullptr, nullptr);
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0)
        return 0;
    return int(roundedPixels(face->glyph->advance.x));
}

TMessageCode TFreeTypeGlyphSource::Render(TTextGlyph& glyph, const TGlyphMatrix& matrix)
{
    FT_Face face = d_->face;
    if (!face)
        return WarnNoGlyphOutline;
    const FT_UInt index = FT_Get_Char_Index(face, glyph.Character);
    if (index == 0)
        return WarnNoGlyphOutline;
    FT_Matrix m;
    m.xx = matrix.eM11;
    m.xy = matrix.eM21;
    m.yx = matrix.eM12;
    m.yy = matrix.eM22;
    FT_Set_Transform(face, &m, nullptr);
    FT_Int32 flags = FT_LOAD_TARGET_MONO;
    // Embedded bitmaps cannot be transformed, so a scalable font must deliver its outline.
    if (FT_IS_SCALABLE(face))
        flags |= FT_LOAD_NO_BITMAP;
    if (FT_Load_Glyph(face, index, flags) != 0)
        return WarnNoGlyphOutline;
    FT_GlyphSlot slot = face->glyph;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
        return WarnNoGlyphOutline;
    const FT_Bitmap& source = slot->bitmap;
    if (source.width > MaxGlyphSide || source.rows > MaxGlyphSide)
        return WarnNoGlyphOutline;
    // An empty glyph such as a space passes these checks and ends with no bitmap but a valid
    // advance.
    if (source.width > 0 && source.rows > 0 && source.pixel_mode != FT_PIXEL_MODE_MONO)
        return WarnNoGlyphOutline;
    glyph.BlackBoxX = source.width;
    glyph.BlackBoxY = source.rows;
    const size_t rowBytes = size_t(glyph.RowBytes());
    const size_t total = rowBytes * source.rows;
    if (total > MaxGlyphBytes)
        return WarnNoGlyphOutline;
    glyph.Bitmap.assign(total, 0);
    // Only the bytes holding pixels are copied, 2 for a width of 10; any row padding stays zero
    // from the assign above.
    const size_t copy = (size_t(source.width) + 7) / 8;
    for (unsigned row = 0; row < source.rows; ++row) {
        // A negative pitch means the rows are stored bottom-up, so row 0 of three is read from the
        // third stored row.
        const unsigned char* from = source.pitch >= 0 ? source.buffer + size_t(row) * size_t(source.pitch)
                                                      : source.buffer + size_t(source.rows - 1 - row) * size_t(-source.pitch);
        std::memcpy(glyph.Bitmap.data() + row * rowBytes, from, copy);
    }
    glyph.OriginX = slot->bitmap_left;
    glyph.OriginY = slot->bitmap_top;
    // The advance has already been through the matrix, so a rotated glyph gets both increments.
    glyph.CellIncX = clampToInt16(roundedPixels(slot->advance.x));
    glyph.CellIncY = clampToInt16(roundedPixels(slot->advance.y));
    glyph.Rendered = true;
    return NoError;
}
