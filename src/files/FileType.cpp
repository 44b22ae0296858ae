/*
 * Maps file name extensions to type codes and back, and fits a typed name to the type being saved.
 * One table serves both directions; the codes that share an extension with another are resolved by
 * a switch before the table is searched.
 */
#include "files/FileType.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<const char*, uint8_t>, 28> ExtensionTable { {
    { ".vaz", ftVaz }, { ".vst", ftVst }, { ".tfc", ftTfc }, { ".t3d", ftT3d }, { ".wea", ftWea },
    { ".wav", ftWav }, { ".knt", ftKnt }, { ".bmp", ftBmp }, { ".jpg", ftJpg }, { ".pct", ftPct },
    { ".pcx", ftPcx }, { ".png", ftPng }, { ".psd", ftPsd }, { ".ras", ftRas }, { ".tga", ftTga },
    { ".tif", ftTif }, { ".eps", ftEps }, { ".dxf", ftDxf }, { ".svg", ftSvg }, { ".pil", ftPil },
    { ".cmb", ftCmb }, { ".jqd", ftJqd }, { ".stp", ftStp }, { ".mcw", ftMcw }, { ".mtl", ftMtl },
    { ".wal", ftWal }, { ".apt", ftApt }, { ".*", ftByExtension },
} };

} // namespace

uint8_t GetFileTypeFromExt(const QString& extension)
{
    const QString lower = extension.toLower();
    for (const auto& [text, code] : ExtensionTable)
        if (lower == QLatin1String(text))
            return code;
    return ftUnknown;
}

QString FileTypeExtension(uint8_t type)
{
    switch (type) {
    case ftVaz:
    case ftVaz240:
        return QStringLiteral(".vaz");
    case ftTfc:
    case ftTfc240:
        return QStringLiteral(".tfc");
    case ftPil:
        return QStringLiteral(".pil");
    default:
        break;
    }
    // Only this range is looked up, so the codes for ".vst" up to ".svg" answer from the table
    // while later ones such as ftCmb give an empty string, although the table lists them.
    if (type >= ftT3d && type <= ftSvg)
        for (const auto& [text, code] : ExtensionTable)
            if (code == type)
                return QLatin1String(text);
    return QString();
}

QString TypeToExtension(const QString& name, uint8_t type)
{
    const QString extension = FileTypeExtension(type);
    if (extension.isEmpty() || name.endsWith(extension, Qt::CaseInsensitive))
        return name;
    return name + extension;
}

QString NameForType(const QString& name, uint8_t type)
{
    const QString wanted = FileTypeExtension(type);
    if (wanted.isEmpty() || name.endsWith(wanted, Qt::CaseInsensitive))
        return name;
    const QString extension = FileExtension(name);
    const uint8_t typed = GetFileTypeFromExt(extension);
    // Only extensions of codes 1 to 19 are replaced. For ftTfc, "rose.vaz" becomes "rose.tfc", but
    // "rose.v2" becomes "rose.v2.tfc", since ".v2" is no known type.
    if (typed >= ftVaz && typed <= ftSvg)
        return name.chopped(extension.size()) + wanted;
    return name + wanted;
}

QString FileExtension(const QString& name)
{
    const qsizetype slash = name.lastIndexOf(u'/');
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot in a folder name does not count: "a.b/c" has its dot at 1 and its slash at 3, so the
    // result is empty. With neither present both are -1 and the result is empty too.
    return dot > slash ? name.mid(dot) : QString();
}
