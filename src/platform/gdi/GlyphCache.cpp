/*
 * Finds fonts through fontconfig, reads them with FreeType and keeps scaled outlines and advances
 * for reuse. A lookup passes three levels: open() gives the face, sized() the scale for a cell
 * height, and Glyph() the outline, each made on first demand. Glyphs are loaded in font units, so
 * one open face serves all its sizes. closeFaces() drops all three levels together, and with them
 * every glyph pointer handed out before. InstalledFontItems() stands apart and asks fontconfig
 * directly.
 */
#include "platform/gdi/GlyphCache.h"

#include <QFile>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <map>
#include <unordered_map>

namespace gdi {
namespace glyphcache {

// Past this many glyphs the cache starts afresh rather than grow on.
constexpr int GlyphLimit = 200000;

// Orders by name, then bold, then italic, as std::map needs. Names compare case-sensitively, so
// two spellings of one face get separate entries.
struct FaceKey {
    QString Face;
    bool Bold;
    bool Italic;
    bool operator<(const FaceKey& o) const
    {
        if (Face != o.Face)
            return Face < o.Face;
        if (Bold != o.Bold)
            return Bold < o.Bold;
        return Italic < o.Italic;
    }
};

// Everything kept for one face at one cell height. The glyphs sit behind pointers, so their
// addresses hold while the table grows.
struct SizedFace {
    FaceMetrics Metrics;
    double Scale = 0;  // pixels per font unit
    std::unordered_map<uint32_t, std::unique_ptr<CachedGlyph>> Glyphs;
};

// A null Face records that no usable font opened. Sizes is keyed by the clamped cell height.
struct OpenFace {
    FT_Face Face = nullptr;
    QString Family;
    std::map<int, SizedFace> Sizes;
};

// Reaches the outline callbacks through FreeType's user pointer. Font y runs up and path y down,
// hence the minus: at Scale 0.01 a point at y = 700 lands at -7.
struct Sink {
    QPainterPath* Path;
    double Scale;
    QPointF at(const FT_Vector* v) const { return QPointF(v->x * Scale, -v->y * Scale); }
};

// FreeType reports no end of a contour, so each new one closes the one before; Glyph() closes the
// last. Returning 0 lets the decomposition go on, any other value would stop it.
int moveTo(const FT_Vector* to, void* user)
{
    auto* s = static_cast<Sink*>(user);
    s->Path->closeSubpath();
    s->Path->moveTo(s->at(to));
    return 0;
}
int lineTo(const FT_Vector* to, void* user)
{
    auto* s = static_cast<Sink*>(user);
    s->Path->lineTo(s->at(to));
    return 0;
}
int conicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto* s = static_cast<Sink*>(user);
    s->Path->quadTo(s->at(control), s->at(to));
    return 0;
}
int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* s = static_cast<Sink*>(user);
    s->Path->cubicTo(s->at(c1), s->at(c2), s->at(to));
    return 0;
}

// Other format names pass through as they are; a font that reports no format counts as a bitmap
// font.
QString fontType(const QString& format)
{
    if (format == QLatin1String("TrueType"))
        return QStringLiteral("TrueType");
    if (format == QLatin1String("CFF"))
        return QStringLiteral("OpenType");
    return format.isEmpty() ? QStringLiteral("Bitmap") : format;
}

} // namespace glyphcache

struct GlyphCache::Impl {
    FT_Library Library = nullptr;
    std::map<glyphcache::FaceKey, glyphcache::OpenFace> Faces;
    std::map<QString, QString> Families;
    int GlyphCount = 0;

    // Faces belong to the library and must be released before it.
    ~Impl()
    {
        closeFaces();
        if (Library)
            FT_Done_FreeType(Library);
    }
    // The library stays open, so the next open() can load faces again at once.
    void closeFaces()
    {
        for (auto& [key, face] : Faces)
            if (face.Face)
                FT_Done_Face(face.Face);
        Faces.clear();
        GlyphCount = 0;
    }

    // The entry is added before loading, so a face that fails is remembered and not tried again
    // until closeFaces(). The reference stays good while other faces are added, since std::map
    // does not move its nodes.
    glyphcache::OpenFace& open(const GlyphStyle& style)
    {
        const glyphcache::FaceKey key { style.Face, style.Bold, style.Italic };
        auto found = Faces.find(key);
        if (found != Faces.end())
            return found->second;
        glyphcache::OpenFace& face = Faces[key];
        if (!Library && FT_Init_FreeType(&Library) != 0)
            Library = nullptr;
        QString file;
        int index = 0;
        match(style, file, index, face.Family);
        if (Library && !file.isEmpty()
            && FT_New_Face(Library, QFile::encodeName(file).constData(), index, &face.Face) != 0)
            face.Face = nullptr;
        // Only outlines are used here, so a font with fixed bitmap sizes is treated like one that
        // did not open.
        if (face.Face && !FT_IS_SCALABLE(face.Face)) {
            FT_Done_Face(face.Face);
            face.Face = nullptr;
        }
        return face;
    }

    // Leaves the outputs as they were when nothing matches. Otherwise family tells which font was
    // really chosen, which may differ from the one asked for.
    static void match(const GlyphStyle& style, QString& file, int& index, QString& family)
    {
        FcPattern* pattern = FcPatternCreate();
        if (!pattern)
            return;
        const QByteArray name = style.Face.toUtf8();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
        FcPatternAddInteger(pattern, FC_WEIGHT, style.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, style.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        // Both substitutions must come before FcFontMatch: the first applies the configuration's
        // rules, the second fills in properties still unset.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* found = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        if (!found)
            return;
        // The strings point into the pattern, so they are copied before it is destroyed.
        FcChar8* text = nullptr;
        if (FcPatternGetString(found, FC_FILE, 0, &text) == FcResultMatch && text)
            file = QString::fromUtf8(reinterpret_cast<const char*>(text));
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        if (FcPatternGetString(found, FC_FAMILY, 0, &text) == FcResultMatch && text)
            family = QString::fromUtf8(reinterpret_cast<const char*>(text));
        FcPatternDestroy(found);
    }

    glyphcache::SizedFace* sized(const GlyphStyle& style)
    {
        glyphcache::OpenFace& face = open(style);
        if (!face.Face)
            return nullptr;
        // Heights beyond the limits share the entry of the nearest limit.
        const int cell = std::clamp(style.CellHeight, 1, MaxCellHeight);
        auto found = face.Sizes.find(cell);
        if (found != face.Sizes.end())
            return &found->second;
        glyphcache::SizedFace& size = face.Sizes[cell];
        const FT_Face f = face.Face;
        const double units = std::max(1, int(f->units_per_EM));
        const double span = double(f->ascender) - double(f->descender);
        // Chosen so that ascender to descender fills the cell. With 2048 units per em, ascender
        // 1900 and descender -500, a cell of 24 gives an em of 24 * 2048 / 2400 = 20.48 and a
        // Scale of 0.01, so Ascent is 19 and Descent 5. A font without a positive span takes the
        // cell height as its em.
        const double em = span > 0 ? cell * units / span : double(cell);
        size.Scale = em / units;
        size.Metrics.Valid = true;
        size.Metrics.EmSize = em;
        size.Metrics.Ascent = f->ascender * size.Scale;
        size.Metrics.Descent = -f->descender * size.Scale;
        return &size;
    }
};

GlyphCache::GlyphCache() : d_(std::make_unique<Impl>()) {}
GlyphCache::~GlyphCache() = default;

GlyphCache& GlyphCache::Instance()
{
    static GlyphCache cache;
    return cache;
}

FaceMetrics GlyphCache::Metrics(const GlyphStyle& style)
{
    const glyphcache::SizedFace* size = d_->sized(style);
    return size ? size->Metrics : FaceMetrics();
}

// The pointer belongs to the cache and may die at a later Glyph() call, even one for a glyph
// already held, because the limit is checked first.
const CachedGlyph* GlyphCache::Glyph(const GlyphStyle& style, uint32_t codePoint)
{
    // Has to run before sized(), whose result closeFaces() would leave dangling.
    if (d_->GlyphCount > glyphcache::GlyphLimit)
        d_->closeFaces();
    glyphcache::SizedFace* size = d_->sized(style);
    if (!size)
        return nullptr;
    auto found = size->Glyphs.find(codePoint);
    if (found != size->Glyphs.end())
        return found->second.get();
    auto glyph = std::make_unique<CachedGlyph>();
    glyph->Outline.setFillRule(Qt::WindingFill);
    const FT_Face f = d_->open(style).Face;
    // NO_SCALE gives outline and advance in font units, both multiplied by Scale below. A
    // character that fails to load is still stored, empty and with no advance, so it is not tried
    // again.
    if (FT_Load_Char(f, codePoint, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0) {
        if (f->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Outline_Funcs funcs {};
            funcs.move_to = glyphcache::moveTo;
            funcs.line_to = glyphcache::lineTo;
            funcs.conic_to = glyphcache::conicTo;
            funcs.cubic_to = glyphcache::cubicTo;
            glyphcache::Sink sink { &glyph->Outline, size->Scale };
            FT_Outline_Decompose(&f->glyph->outline, &funcs, &sink);
            glyph->Outline.closeSubpath();
        }
        glyph->Advance = f->glyph->advance.x * size->Scale;
    }
    ++d_->GlyphCount;
    return size->Glyphs.emplace(codePoint, std::move(glyph)).first->second.get();
}

// Advances are summed unrounded and rounded once: three of 5.4 give 16, where rounding each would
// give 15. Each glyph is used before the next Glyph() call, so a cache restart midway does no
// harm. toUcs4() joins surrogate pairs into one code point.
std::pair<int, int> GlyphCache::Measure(const GlyphStyle& style, const QString& text)
{
    const int cell = std::clamp(style.CellHeight, 1, MaxCellHeight);
    double width = 0;
    for (const uint c : text.toUcs4())
        if (const CachedGlyph* glyph = Glyph(style, c))
            width += glyph->Advance;
    return { int(width + 0.5), cell };
}

// Matches the regular style, and opens and caches that face along the way.
QString GlyphCache::FamilyOf(const QString& face)
{
    GlyphStyle style;
    style.Face = face;
    return d_->open(style).Family;
}

int GlyphCache::GlyphCount() const
{
    return d_->GlyphCount;
}

void GlyphCache::Clear()
{
    d_->closeFaces();
}

QStringList InstalledFontItems()
{
    QStringList items;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, FC_SCALABLE, nullptr);
    FcFontSet* fonts = pattern && fields ? FcFontList(nullptr, pattern, fields) : nullptr;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        QStringList families;
        FcChar8* text = nullptr;
        // A font may carry several family names; the loop ends at the first index that has none.
        for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &text) == FcResultMatch && text; ++n)
            families << QString::fromUtf8(reinterpret_cast<const char*>(text));
        if (families.isEmpty())
            continue;
        QString format;
        if (FcPatternGetString(font, FC_FONTFORMAT, 0, &text) == FcResultMatch && text)
            format = QString::fromUtf8(reinterpret_cast<const char*>(text));
        FcBool scalable = FcFalse;
        FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
        const QString type = scalable ? glyphcache::fontType(format) : QStringLiteral("Bitmap");
        const QString item = families.join(QStringLiteral(" & ")) + QStringLiteral(" (") + type + QLatin1Char(')');
        // Fonts whose names and type come out the same are listed once.
        if (!items.contains(item))
            items << item;
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    if (fields)
        FcObjectSetDestroy(fields);
    if (pattern)
        FcPatternDestroy(pattern);
    items.sort();
    return items;
}

} // namespace gdi
