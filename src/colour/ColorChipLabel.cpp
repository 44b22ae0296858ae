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

QStringList BreakChipText(const QString& text, const QFontMetrics& metrics, int width)
{
    QStringList lines;
    QString line;
    for (const QChar c : text) {
        if (!line.isEmpty() && metrics.horizontalAdvance(line + c) > width) {
            lines << line;
            line.clear();
        }
        line += c;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}
