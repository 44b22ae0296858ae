// The colour-chip sheet: one chip per used colour in rows of cells, the
// colour's label under each chip. A label wider than its chip wraps; every
// chip keeps its full height and the rows leave room under the chips for the
// sheet's longest label at the font's own line spacing.
#include "print/PrintImages.h"

#include "colour/ChoiceColor.h"
#include "colour/ColorChipLabel.h"
#include "colour/ColorData.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Sheet layout is reckoned in units of 1/160 inch and turned into pixels by px() at the last
// moment: at 300 dots per inch, 80 units become 150 pixels.
constexpr int UnitsPerInch = 160;
// The least size of the text image; MakePrintColorChips takes a larger one when a chip's width or
// the label area exceeds it.
constexpr int TextBitmapWidth = 500;
constexpr int TextBitmapHeight = 200;

// The product is cut toward zero, not rounded: 90 units at 75 percent are 67.5 and give 67.
int32_t scaled(double s, int32_t constant)
{
    return int32_t(s * constant);
}

QString rgbText(int a, int b, int c)
{
    return QStringLiteral("%1 - %2 - %3").arg(a).arg(b).arg(c);
}

// Nearest palette entry to a colour, for ink and paper on 8-bit sheets.
uint8_t nearestIndex(const RGBQUAD* palette, int r, int g, int b)
{
    int best = 0;
    // Squared distances reach at most 3 * 255 * 255 = 195075, well within int. The strict
    // comparison below keeps the lowest index among equally near entries.
    int bestDistance = INT32_MAX;
    for (int i = 0; i < 256; ++i) {
        const int dr = palette[i].red - r, dg = palette[i].green - g, db = palette[i].blue - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return uint8_t(best);
}

// Draws chips and labels given in units onto a sheet bitmap it holds by reference. The bitmap must
// be created first, since the constructor and the drawing calls go by its depth, and must outlive
// the writer.
class ChipSheetWriter {
public:
    ChipSheetWriter(TUnionBitmap& bitmap, int dpi, const RGBQUAD* palette) : bitmap_(bitmap), dpi_(dpi)
    {
        // The palette must have 256 entries, as nearestIndex reads them all. Without a palette,
        // ink and paper stay at indexes 0 and 255.
        if (bitmap.BitsPerPixel == 8 && palette) {
            ink_ = nearestIndex(palette, 0, 0, 0);
            paper_ = nearestIndex(palette, 255, 255, 255);
        }
    }
    uint32_t paperValue() const { return bitmap_.BitsPerPixel == 8 ? paper_ : 0xFFFFFFu; }
    // Widened to 64 bits so that the product of resolution and units cannot overflow before the
    // division.
    int32_t px(int32_t units) const { return int32_t(int64_t(dpi_) * units / UnitsPerInch); }

    void fillChip(int32_t left, int32_t top, int32_t width, int32_t height, const TColorData& color, uint8_t index)
    {
        // FillRect takes a COLORREF on full colour, the index on 8 bits.
        const uint32_t fill = bitmap_.BitsPerPixel == 8 ? index : color.GetColorRef() & 0xFFFFFFu;
        // Both edges are converted from their own unit positions, so the cut of one chip's size
        // never adds up along a row.
        bitmap_.FillRect(fill, px(left), px(top), px(left + width), px(top + height));
    }

    // The text image's rectangle (0, 0, w, h) in units, stretched into the
    // sheet at (left, top) units; dark text pixels become ink.
    void copyLabel(const QImage& text, int32_t left, int32_t top, int32_t w, int32_t h)
    {
        // The pixel size is the difference of the converted edges, so a label lines up with the
        // chip above it, which fillChip places in the same way.
        const int32_t x0 = px(left), y0 = px(top);
        const int32_t dw = px(left + w) - x0, dh = px(top + h) - y0;
        if (dw <= 0 || dh <= 0 || !bitmap_.BeginLineAccess())
            return;
        const bool indexed = bitmap_.BitsPerPixel == 8;
        for (int32_t y = 0; y < dh && y0 + y < bitmap_.Height; ++y) {
            // Nearest-row sampling: with dh twice h, sheet rows 0 and 1 both read text row 0. The
            // bound keeps the read inside the text image.
            const uchar* source = text.constScanLine(std::min<int32_t>(y * h / dh, text.height() - 1));
            uint8_t* row = bitmap_.ReadLine(y0 + y);
            if (!row)
                continue;
            bool inked = false;
            for (int32_t x = 0; x < dw && x0 + x < bitmap_.Width; ++x) {
                // Light pixels are skipped, not written, so the sheet's paper shows through; the
                // caller must have filled it before.
                if (source[std::min<int32_t>(x * w / dw, text.width() - 1)] >= 128)
                    continue;
                inked = true;
                if (indexed)
                    row[x0 + x] = ink_;
                else
                    std::fill_n(row + size_t(x0 + x) * 3, 3, uint8_t(0));
            }
            // A row is written back only if ink went into it; the blank rows of a label cost no
            // write.
            if (inked)
                bitmap_.WriteLine(y0 + y);
        }
        bitmap_.EndLineAccess();
    }

private:
    TUnionBitmap& bitmap_;
    int dpi_;
    uint8_t ink_ = 0;
    uint8_t paper_ = 255;
};

// A mask limits the colours to the selected area, and two or more layers call for the composed
// picture. The main image is used unchecked, so the caller must have made sure it exists.
bool collectChosenColours(TMainImageForm& window, TChoiceColor& choice)
{
    const bool selection = window.WorkArea && window.WorkArea->Mask;
    if (window.iMainImage->LayerCount() < 2)
        return selection ? window.CollectMaskedColors(choice) : window.CollectUsedColors(choice);
    return selection ? window.CollectComposedMaskedColors(choice) : window.CollectComposedColors(choice);
}

// Text is laid out at one pixel per unit: a paint device at 160 dots per inch.
QImage unitTextImage(int width, int height)
{
    QImage text(width, height, QImage::Format_Grayscale8);
    // 160 / 0.0254 rounds to 6299 dots per metre. At this resolution a 9-point font is 9 * 160 /
    // 72 = 20 units high, so text measures compare directly with chip sizes.
    text.setDotsPerMeterX(int(std::lround(UnitsPerInch / 0.0254)));
    text.setDotsPerMeterY(int(std::lround(UnitsPerInch / 0.0254)));
    return text;
}

// The label of each chip as the lines it prints in; a label that fits the
// chip is one line, centred.
struct ChipLabels {
    // Indexed like the items of the colour choice; a colour without a label keeps an empty list,
    // which tells the drawing loop to skip its text.
    std::vector<QStringList> lines;
    std::vector<bool> centred;
    // The line count of the longest label. It sets the label area of the whole sheet, so the rows
    // stay evenly spaced; 0 means that no label prints.
    qsizetype mostLines = 0;
};

ChipLabels layOutLabels(const TChoiceColor& choice, int mode, const QFontMetrics& metrics, int32_t chipWidth)
{
    ChipLabels labels;
    const int32_t count = choice.GetCount();
    labels.lines.resize(size_t(std::max(0, count)));
    labels.centred.resize(labels.lines.size(), false);
    for (int32_t i = 0; i < count; ++i) {
        const TColorData* color = choice.GetItem(i);
        const QString label = color ? ChipLabel(*color, mode) : QString();
        if (label.isEmpty())
            continue;
        // The metrics must come from a device at 160 dots per inch, or this would compare pixels
        // with units.
        if (metrics.horizontalAdvance(label) <= chipWidth) {
            labels.lines[size_t(i)] = QStringList { label };
            labels.centred[size_t(i)] = true;
        } else {
            labels.lines[size_t(i)] = BreakChipText(label, metrics, chipWidth);
        }
        labels.mostLines = std::max(labels.mostLines, labels.lines[size_t(i)].size());
    }
    return labels;
}

} // namespace

// The compact flag picks the two sizes given here; the other fields start from the struct's own
// defaults. All are then scaled alike, and 100 percent leaves them unchanged.
TChipSheetUnits ChipSheetUnits(bool compact, double scalePercent)
{
    const double s = scalePercent * 0.01;
    TChipSheetUnits u { compact ? 90 : 110, compact ? 50 : 100 };
    u.ChipWidth = scaled(s, u.ChipWidth);
    u.ChipHeight = scaled(s, u.ChipHeight);
    u.LeftMargin = scaled(s, u.LeftMargin);
    u.TopMargin = scaled(s, u.TopMargin);
    u.LineHeight = scaled(s, u.LineHeight);
    u.Gap = scaled(s, u.Gap);
    u.FontSize = scaled(s, u.FontSize);
    return u;
}

// Mode 1 gives the three colour values, mode 0 the legend text, and other modes an empty string,
// for which layOutLabels makes no lines.
QString ChipLabel(const TColorData& color, int mode)
{
    if (mode == 1)
        return rgbText(color.GetRed(), color.GetGreen(), color.GetBlue());
    return mode == 0 ? ColorChipLabel(color, TChipLabelStyle::Legend) : QString();
}

// Works in two ways: with a null bitmap it stops once size holds the sheet's pixel width and
// height, otherwise it also creates and draws the sheet. Returns 0 on success and -1 on failure;
// size may already be set when a later step fails.
int MakePrintColorChips(TMainImageForm& window, TUnionBitmap* bitmap, bool compact, int32_t size[2],
    double scalePercent, const TPrinterMetrics& printer)
{
    TUnionBitmap* image = window.iMainImage ? window.iMainImage->CurrentBitmap : nullptr;
    const int dpi = window.CanvasSize.DPI;
    // Both resolutions are divisors further down, so zero or less ends here.
    if (!image || dpi <= 0 || printer.DpiX <= 0)
        return -1;
    auto choice = std::make_unique<TChoiceColor>();
    if (!collectChosenColours(window, *choice))
        return -1;
    // The printable width in units: 4800 dots at 600 dots per inch give 1280. An image wider than
    // that widens the sheet to its own width.
    int32_t pageUnits = int32_t(int64_t(printer.HorzRes) * UnitsPerInch / printer.DpiX);
    if (image->Width > int64_t(dpi) * pageUnits / UnitsPerInch)
        pageUnits = int32_t(int64_t(image->Width) * UnitsPerInch / dpi);
    const TChipSheetUnits u = ChipSheetUnits(compact, scalePercent);
    QFont font;
    font.setPointSize(std::max(1, u.FontSize));
    // Without smoothing the glyphs are plain black on white, which suits the ink-or-nothing test
    // in copyLabel.
    font.setStyleStrategy(QFont::NoAntialias);
    // The font is measured on an image with the same resolution as the one it is drawn on later,
    // so that measured and drawn widths agree.
    const QImage unitDevice = unitTextImage(1, 1);
    const QFontMetrics metrics(font, &unitDevice);
    const ChipLabels labels = layOutLabels(*choice, window.PrintFlag ? 1 : 0, metrics, u.ChipWidth);
    // A line never gets less than the font's own spacing, or the glyphs of
    // one line run into the next line or the next row of chips.
    const int32_t lineHeight = std::max<int32_t>(u.LineHeight, metrics.lineSpacing());
    const int32_t labelTopGap = 2;
    // With a line height of 24, three lines need 2 + 3 * 24 = 74 units, and the area never falls
    // below the plan's own line height.
    const int32_t labelArea = labels.mostLines == 0
        ? u.LineHeight
        : std::max<int32_t>(u.LineHeight, labelTopGap + int32_t(labels.mostLines) * lineHeight);
    const int32_t cellWidth = u.ChipWidth + u.Gap;
    const int32_t cellHeight = u.ChipHeight + labelArea;
    // A very small scale can cut the sizes down to 0, and cellWidth is the next divisor.
    if (cellWidth <= 0 || cellHeight <= 0)
        return -1;
    const int32_t columns = (pageUnits - u.LeftMargin) / cellWidth;
    if (columns <= 0)
        return -1;
    const int32_t count = choice->GetCount();
    // There is at least one row, even for no colours; 25 colours in 10 columns give 3 rows.
    const int32_t rows = count / columns + 1;
    const int32_t pageHeightUnits = rows * cellHeight + 2 * u.TopMargin;
    size[0] = int32_t(int64_t(dpi) * pageUnits / UnitsPerInch);
    size[1] = int32_t(int64_t(dpi) * pageHeightUnits / UnitsPerInch);
    if (!bitmap)
        return 0;

    RGBQUAD palette[256] {};
    if (image->BitsPerPixel == 8)
        image->GetPalette(0, 256, palette);
    // The sheet takes the image's depth and palette, so the index codes of the chosen colours mean
    // the same colours on both.
    if (!bitmap->Create(size[0], size[1], image->BitsPerPixel == 8 ? palette : nullptr, image->BitsPerPixel))
        return -1;
    ChipSheetWriter writer(*bitmap, dpi, image->BitsPerPixel == 8 ? palette : nullptr);
    bitmap->FillRect(writer.paperValue(), 0, 0, bitmap->Width, bitmap->Height);

    QImage text = unitTextImage(std::max<int32_t>(TextBitmapWidth, u.ChipWidth), std::max(TextBitmapHeight, labelArea));
    if (text.isNull())
        return -1;
    const int ascent = metrics.ascent();
    for (int32_t i = 0; i < count; ++i) {
        const TColorData* color = choice->GetItem(i);
        if (!color)
            continue;
        // In 10 columns, item 12 lands in column 2 of row 1, both counted from 0.
        const int32_t left = u.LeftMargin + (i % columns) * cellWidth;
        const int32_t top = u.TopMargin + (i / columns) * cellHeight;
        writer.fillChip(left, top, u.ChipWidth, u.ChipHeight, *color, choice->Codes[size_t(i)]);
        const QStringList& lines = labels.lines[size_t(i)];
        if (lines.isEmpty())
            continue;
        // One text image serves all chips, so the previous label has to be wiped first.
        text.fill(255);
        {
            // The painter lives in its own block so that it has finished with the image before
            // copyLabel reads the pixels.
            QPainter painter(&text);
            painter.setFont(font);
            painter.setPen(Qt::black);
            for (qsizetype k = 0; k < lines.size(); ++k) {
                // A label of one fitting line is centred, so 50 units of text on a 110-unit chip
                // start at 30; wrapped lines start at the chip's left edge.
                const int x = labels.centred[size_t(i)] ? (u.ChipWidth - metrics.horizontalAdvance(lines[k])) / 2 : 0;
                painter.drawText(x, labelTopGap + int(k) * lineHeight + ascent, lines[k]);
            }
        }
        writer.copyLabel(text, left, top + u.ChipHeight, u.ChipWidth, labelArea);
    }
    return 0;
}
