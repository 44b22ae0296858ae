/*
 * Reads and writes font records field by field and converts between wide and ANSI faces. Both
 * record kinds share one head, handled by the two templates, and differ in the face that follows
 * it. Since no struct is copied as a block, padding and member layout in memory do not affect the
 * stored form.
 */
#include "vector/LogFont.h"

#include "platform/AnsiCodec.h"
#include "platform/BinaryStream.h"

#include <QString>
#include <algorithm>

namespace {

// The head is five 32-bit fields and eight bytes, 28 in all; with 64 bytes of wide face that makes
// 92, with 32 bytes of ANSI face 60. The order here must match writeHead.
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
    in.read(font.lfFaceName, LF_FACESIZE);
}

void WriteLogFont(platform::BinaryWriter& out, const LOGFONTA& font)
{
    writeHead(out, font);
    out.write(font.lfFaceName, LF_FACESIZE);
}

bool SameFont(const LOGFONTW& a, const LOGFONTW& b)
{
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement
        && a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic
        && a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet
        && a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision
        && a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily
        && std::equal(std::begin(a.lfFaceName), std::end(a.lfFaceName), std::begin(b.lfFaceName));
}

QString FaceName(const LOGFONTW& font)
{
    // A face that fills the array without a terminator gives all 32 units.
    const auto end = std::find(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
    return QString::fromUtf16(font.lfFaceName, end - std::begin(font.lfFaceName));
}

void SetFaceName(LOGFONTW& font, const QString& face)
{
    // Clearing the whole array supplies the terminator and removes the tail of a longer old name,
    // which SameFont and WriteLogFont would otherwise still see.
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
    const qsizetype units = std::min<qsizetype>(face.size(), LF_FACESIZE - 1);
    for (qsizetype i = 0; i < units; ++i)
        font.lfFaceName[i] = face.at(i).unicode();
}

LOGFONTA AnsiFont(const LOGFONTW& font)
{
    LOGFONTA ansi;
    ansi.lfHeight = font.lfHeight;
    ansi.lfWidth = font.lfWidth;
    ansi.lfEscapement = font.lfEscapement;
    ansi.lfOrientation = font.lfOrientation;
    ansi.lfWeight = font.lfWeight;
    ansi.lfItalic = font.lfItalic;
    ansi.lfUnderline = font.lfUnderline;
    ansi.lfStrikeOut = font.lfStrikeOut;
    ansi.lfCharSet = font.lfCharSet;
    ansi.lfPitchAndFamily = font.lfPitchAndFamily;
    // Sixteen two-byte characters make 32 bytes, one too many. Dropping the last byte leaves a
    // lone lead byte; once that decodes to U+FFFD and is removed, encoding again gives 15
    // characters in 30 bytes.
    QByteArray face = platform::encodeAnsi(FaceName(font));
    // Cut on a character boundary: a lead byte without its trail would turn
    // into another character on reading.
    while (face.size() > LF_FACESIZE - 1)
        face = platform::encodeAnsi(platform::decodeAnsi(face.left(face.size() - 1)).remove(QChar(0xFFFD)));
    std::copy(face.begin(), face.end(), ansi.lfFaceName);
    return ansi;
}
