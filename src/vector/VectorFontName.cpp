/*
 * Decides which font faces count as vector fonts by looking each one up in the installed-font
 * list, and maps the Korean system faces between their English and Korean names. AddIfVectorFont
 * appends an accepted face to VectorFonts in the caller's spelling. IsVectorFont answers from
 * VectorFonts alone, so a face has to be added before it can be found.
 */
#include "vector/VectorFontName.h"

#include "platform/gdi/GlyphCache.h"

#include <array>
#include <utility>

namespace {

const std::array<std::pair<const char*, const char*>, 8> KoreanFaces { {
    { "Gulim", "굴림" },
    { "GulimChe", "굴림체" },
    { "Dotum", "돋움" },
    { "DotumChe", "돋움체" },
    { "Batang", "바탕" },
    { "BatangChe", "바탕체" },
    { "Gungsuh", "궁서" },
    { "GungsuhChe", "궁서체" },
} };

} // namespace

QString GetLocalFontFaceName(const QString& face)
{
    for (const auto& [english, korean] : KoreanFaces)
        if (face == QLatin1String(english))
            return QString::fromUtf8(korean);
    return face;
}

QString GetEnglishFontFaceName(const QString& face)
{
    for (const auto& [english, korean] : KoreanFaces)
        if (face == QString::fromUtf8(korean))
            return QLatin1String(english);
    return face;
}

TGetVectorFontName::TGetVectorFontName() : RegistryFontNames(LoadRegistryFontNames()) {}

TGetVectorFontName::TGetVectorFontName(QStringList fontList) : RegistryFontNames(std::move(fontList)) {}

QStringList TGetVectorFontName::LoadRegistryFontNames()
{
    return gdi::InstalledFontItems();
}

void TGetVectorFontName::AddIfVectorFont(const QString& face)
{
    const QString name = GetEnglishFontFaceName(face);
    bool multi = name != face;
    QString entry;
    // The first item with '&' switches multi on for the items after it as well. The name may then
    // stand anywhere in an item: for "GulimChe", the item "Gulim & GulimChe (TrueType)" is cut to
    // "GulimChe (TrueType)", which keeps the type tested below.
    for (const QString& item : RegistryFontNames) {
        if (!multi && item.contains(QLatin1Char('&')))
            multi = true;
        if (multi) {
            const qsizetype at = item.indexOf(name);
            if (at >= 0) {
                entry = item.mid(at);
                break;
            }
        }
        if (item.startsWith(name)) {
            entry = item;
            break;
        }
    }
    // A face the list does not name is no vector font (entry stays empty).
    if (!entry.isEmpty()
        && (entry.contains(QLatin1String("TrueType")) || entry.contains(QLatin1String("OpenType")))
        && face != QLatin1String("Courier"))
        VectorFonts << face;
}

bool TGetVectorFontName::IsVectorFont(const QString& face) const
{
    const QString local = GetLocalFontFaceName(face);
    // Both sides become local names, so "Dotum" added earlier is also found as "돋움".
    for (const QString& font : VectorFonts)
        if (GetLocalFontFaceName(font) == local)
            return true;
    return false;
}
