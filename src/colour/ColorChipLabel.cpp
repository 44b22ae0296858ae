/*
 * Makes the caption of a colour chip in two independent steps. ColorChipLabel chooses the text
 * from the colour's user flag, kind and page, reading the global books where a name has to be
 * looked up. BreakChipText then fits any text to a width by filling lines word by word.
 */
#include "colour/ColorChipLabel.h"

#include "colour/ColorBooks.h"
#include "colour/ColorData.h"
#include "colour/DezudezColor.h"
#include "colour/PrinterColor.h"
#include "colour/StandardColor.h"
#include "platform/AnsiCodec.h"

#include <QFontMetrics>

namespace {

QString dtpText(const TColorData& color)
{
    const TAdditionalColorDataTag* tag = color.AdditionalData.FindTag(AdditionalKeyDtpText);
    if (!tag)
        return QString();
    QByteArray text = tag->Data;
    // The stored bytes may carry a terminator and more after it; only the part before the first
    // zero is decoded.
    const qsizetype zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    return platform::decodeAnsi(text);
}

} // namespace

QString ColorChipLabel(const TColorData& color, TChipLabelStyle style)
{
    const bool legend = style == TChipLabelStyle::Legend;
    const uint16_t kind = color.GetKind();
    if (color.GetType() & ColorFlagUser)
        return kind <= ColorKindDezudez || kind == ColorKindDtp ? color.GetColorName() : QString();
    switch (kind) {
    case ColorKindPlain:
        if (color.Page != 0)
            return TPrinterColor::GetCodeText(color.Page, color.Number);
        // Red 255, green 128 and blue 0 give "0-127-255" in the page style.
        return QString::fromLatin1(legend ? "%1 - %2 - %3" : "%1-%2-%3")
            .arg(255 - color.GetRed())
            .arg(255 - color.GetGreen())
            .arg(255 - color.GetBlue());
    case ColorKindPantone1000Old:
    case ColorKindPantoneDezudezOld:
        return legend ? QStringLiteral("Special Color") : QString();
    case ColorKindStandard:
        return StandardColorBook ? StandardColorBook->GetName(color.Page, color.Number) : QString();
    case ColorKindDezudez:
        return DezudezColorBook ? DezudezColorBook->GetName(color.Page, color.Number) : QString();
    case ColorKindDtp:
        return dtpText(color);
    default:
        return QString();
    }
}

namespace {

// A word wider than width alone, cut before the character that would make
// a piece too wide (a piece holds at least one).
QStringList cutWord(const QString& word, const QFontMetrics& metrics, int width)
{
    QStringList pieces;
    QString piece;
    for (const QChar c : word) {
        // The test for an empty piece lets a character wider than width stand alone, so the loop
        // goes forward at any width.
        if (!piece.isEmpty() && metrics.horizontalAdvance(piece + c) > width) {
            pieces << piece;
            piece.clear();
        }
        piece += c;
    }
    if (!piece.isEmpty())
        pieces << piece;
    return pieces;
}

} // namespace

QStringList BreakChipText(const QString& text, const QFontMetrics& metrics, int width)
{
    QStringList lines;
    QString line;
    // Dropping empty parts joins runs of spaces into one and ensures that cutWord gets at least
    // one character, so takeLast below has a piece to take.
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString joined = line.isEmpty() ? word : line + u' ' + word;
        if (metrics.horizontalAdvance(joined) <= width) {
            line = joined;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        QStringList pieces = cutWord(word, metrics, width);
        // The last piece stays open for the next words. With room for five equal characters, "AB
        // CDEFGHI J" gives "AB", "CDEFG" and "HI J". A word that fits by itself comes back as one
        // piece and simply starts the new line.
        line = pieces.takeLast();
        lines << pieces;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}
