// The installed faces that are vector fonts (scalable TrueType or OpenType),
// for the rich texts, which name their fonts by face. The font list holds one
// item per installed font: its face names joined by " & ", then its type in
// parentheses, e.g. "Gulim & GulimChe (TrueType)".
#pragma once

#include <QString>
#include <QStringList>

class TGetVectorFontName {
public:
    // Reads the font list of the font configuration.
    TGetVectorFontName();
    // Takes the given font list instead.
    explicit TGetVectorFontName(QStringList fontList);

    // Adds the face to VectorFonts when the list names it as a TrueType or
    // OpenType font. "Courier" never counts; a Korean system-font name is
    // looked up under its English name.
    void AddIfVectorFont(const QString& face);
    bool IsVectorFont(const QString& face) const;

    // The items of the font configuration's scalable and bitmap fonts.
    static QStringList LoadRegistryFontNames();

    QStringList VectorFonts;
    QStringList RegistryFontNames;
};

// The Korean name of one of the Korean system faces given by its English
// name ("Dotum" gives "돋움"); any other face unchanged. Case counts.
QString GetLocalFontFaceName(const QString& face);
// The other way: the English name of a Korean system face, else the face.
QString GetEnglishFontFaceName(const QString& face);
