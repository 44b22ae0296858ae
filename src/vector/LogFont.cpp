#include "vector/LogFont.h"

#include "platform/AnsiCodec.h"
#include "platform/BinaryStream.h"

#include <QString>
#include <algorithm>

namespace {

template <typename Font> void readHead(platform::BinaryReader& in, Font& font)
{
    font.lfHeight = in.i32();
    font.lfWidth = in.i32();
    font.lfEscapement = in.i32();
    font.lfOrientation = in.i32();
    font.lfWeight = in.i32();
    font.lfItalic = in.u8();
    font.lfUnderline = in.u8();
    font.lfStrikeOut = in.u8();
    font.lfCharSet = in.u8();
    font.lfOutPrecision = in.u8();
    font.lfClipPrecision = in.u8();
    font.lfQuality = in.u8();
    font.lfPitchAndFamily = in.u8();
}

template <typename Font> void writeHead(platform::BinaryWriter& out, const Font& font)
{
    out.i32(font.lfHeight);
    out.i32(font.lfWidth);
    out.i32(font.lfEscapement);
    out.i32(font.lfOrientation);
    out.i32(font.lfWeight);
    out.u8(font.lfItalic);
    out.u8(font.lfUnderline);
    out.u8(font.lfStrikeOut);
    out.u8(font.lfCharSet);
    out.u8(font.lfOutPrecision);
    out.u8(font.lfClipPrecision);
    out.u8(font.lfQuality);
    out.u8(font.lfPitchAndFamily);
}

template <typename From, typename To> void copyHead(const From& from, To& to)
{
    to.lfHeight = from.lfHeight;
    to.lfWidth = from.lfWidth;
    to.lfEscapement = from.lfEscapement;
    to.lfOrientation = from.lfOrientation;
    to.lfWeight = from.lfWeight;
    to.lfItalic = from.lfItalic;
    to.lfUnderline = from.lfUnderline;
    to.lfStrikeOut = from.lfStrikeOut;
    to.lfCharSet = from.lfCharSet;
    to.lfPitchAndFamily = from.lfPitchAndFamily;
}

} // namespace

void ReadLogFont(platform::BinaryReader& in, LOGFONTW& font)
{
    readHead(in, font);
    for (char16_t& unit : font.lfFaceName)
        unit = char16_t(in.u16());
}

void WriteLogFont(platform::BinaryWriter& out, const LOGFONTW& font)
{
    writeHead(out, font);
    for (char16_t unit : font.lfFaceName)
        out.u16(unit);
}

void ReadLogFont(platform::BinaryReader& in, LOGFONTA& font)
{
    readHead(in, font);
    in.read(font.lfFaceName.data(), LogFontFaceSize);
}

void WriteLogFont(platform::BinaryWriter& out, const LOGFONTA& font)
{
    writeHead(out, font);
    out.write(font.lfFaceName.data(), LogFontFaceSize);
}

QString FaceName(const LOGFONTW& font)
{
    const auto end = std::find(font.lfFaceName.begin(), font.lfFaceName.end(), u'\0');
    return QString::fromUtf16(font.lfFaceName.data(), end - font.lfFaceName.begin());
}

void SetFaceName(LOGFONTW& font, const QString& face)
{
    font.lfFaceName.fill(0);
    const qsizetype units = std::min<qsizetype>(face.size(), LogFontFaceSize - 1);
    for (qsizetype i = 0; i < units; ++i)
        font.lfFaceName[size_t(i)] = face.at(i).unicode();
}

LOGFONTW WideFont(const LOGFONTA& font)
{
    LOGFONTW wide;
    copyHead(font, wide);
    wide.lfOutPrecision = font.lfOutPrecision;
    wide.lfClipPrecision = font.lfClipPrecision;
    wide.lfQuality = font.lfQuality;
    const auto end = std::find(font.lfFaceName.begin(), font.lfFaceName.end(), '\0');
    SetFaceName(wide, platform::decodeAnsi(QByteArray(font.lfFaceName.data(), end - font.lfFaceName.begin())));
    return wide;
}

LOGFONTA AnsiFont(const LOGFONTW& font)
{
    LOGFONTA ansi;
    copyHead(font, ansi);
    QByteArray face = platform::encodeAnsi(FaceName(font));
    // Cut on a character boundary: a lead byte without its trail would turn
    // into another character on reading.
    while (face.size() > LogFontFaceSize - 1)
        face = platform::encodeAnsi(platform::decodeAnsi(face.left(face.size() - 1)).remove(QChar(0xFFFD)));
    std::copy(face.begin(), face.end(), ansi.lfFaceName.begin());
    return ansi;
}
