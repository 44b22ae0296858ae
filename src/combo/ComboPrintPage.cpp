/*
 * Draws two images for printing: the combo sheet with its four slots, and the chip legend of one
 * colour way. Lengths are given in 160ths of an inch and turned into page pixels by truncation,
 * through PageScale for the sheet and a local function for the legend. For the sheet, the frame
 * comes first, then each quarter gets its picture, number and chips. Chip fills come from the
 * design palette's reserved block but labels from the slots, so the slots must have been copied to
 * that palette beforehand.
 */
#include "combo/ComboPrintPage.h"

#include "colour/ChoiceColor.h"
#include "colour/ColorChipLabel.h"
#include "colour/ColorData.h"
#include "colour/Palette.h"
#include "combo/ColorWayBook.h"
#include "combo/ComboSheet.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr int LegendUnitsPerInch = 160;
// The canvas font before scaling to the page, in pixels.
constexpr int PageFontPixels = 11;

// A length of the 160-unit layout in page pixels, truncated.
class PageScale {
public:
    // 0.00625 is 1/160. At 300 dpi the factor is 1.875, so 20 units give 37 pixels and 3 units
    // give 5.
    explicit PageScale(int dpi) : s_(dpi * 0.00625) {}
    int operator()(double units) const { return int(s_ * units); }
    double factor() const { return s_; }

private:
    double s_;
};

// Below 160 dpi one unit truncates to 0, so the width is held at one pixel or more.
QPen blackPen(int width)
{
    return QPen(Qt::black, std::max(1, width), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

// A thick frame 20 units inside the page and a centre cross make the quarters. The thin lines lie
// 100 units above each quarter's lower edge, at H - 120 for the bottom pair because the frame is
// already 20 in, and mark off the chip strips.
void drawFrame(QPainter& p, const PageScale& s, int W, int H, int hw, int hh)
{
    p.setPen(blackPen(s(3)));
    const QPoint corners[] = { { s(20), s(20) }, { s(20), H - s(20) }, { W - s(20), H - s(20) },
        { W - s(20), s(20) }, { s(20), s(20) } };
    p.drawPolyline(corners, 5);
    p.drawLine(hw, s(20), hw, H - s(20));
    p.drawLine(s(20), hh, W - s(20), hh);
    p.setPen(blackPen(s(1)));
    p.drawLine(s(20), hh - s(100), W - s(20), hh - s(100));
    p.drawLine(s(20), H - s(120), W - s(20), H - s(120));
}

void drawNumber(QPainter& p, const PageScale& s, QRect box, const QString& number)
{
    p.setPen(blackPen(s(2)));
    const QPoint outline[] = { box.topRight(), box.topLeft(), box.bottomLeft(), box.bottomRight(), box.topRight() };
    p.drawPolyline(outline, 5);
    p.setPen(blackPen(s(1)));
    // Right-aligns the number so that it ends 65 units from the box's left edge. At factor 1 a
    // number 14 pixels wide starts 51 pixels in. The text rectangle is four times the box, so the
    // box does not limit it.
    const int x = box.left() + int(s.factor() * 65 - p.fontMetrics().horizontalAdvance(number));
    p.drawText(QRect(x, box.top(), box.width() * 4, box.height() * 4), Qt::AlignLeft | Qt::AlignTop, number);
}

void drawChips(QPainter& p, const PageScale& s, int k, int hw, int hh, int H, const TComboSheet& sheet,
    const TPalette& design)
{
    const int n = sheet.UsedCount();
    // Six chips share the quarter's width less 50 units. With hw 600 and factor 1 each gets 550 /
    // 6 = 91 pixels, including the gap of 5.
    const int cw = int((hw - s.factor() * 50) / 6);
    const int x0 = k % 2 == 0 ? s(40) : hw + s(20);
    const bool top = k < 2;
    // The cap of 12 gives at most two rows of six, which is what the strip is laid out for.
    for (int b = 0; b < std::min(n, TComboSheet::MaxUsed); ++b) {
        const int row = b / 6, col = b % 6;
        const int left = x0 + cw * col;
        // Chips are 20 units high and start 7 units below the thin line. The second row lies 40
        // units lower, leaving room for the first row's labels.
        const int chipTop = (top ? hh - s(93) : H - s(113)) + s(40) * row;
        const int chipBottom = (top ? hh - s(73) : H - s(93)) + s(40) * row;
        // The corner points are inclusive, hence the - 1. The fill is the slot's mirror entry:
        // with 5 used colours, colour 3 of slot 2 is entry 232 + 10 + 3 = 245. The double
        // remainder keeps the index within 0 .. 255 even for a negative entry.
        p.fillRect(QRect(QPoint(left, chipTop), QPoint(left + cw - s(5) - 1, chipBottom - 1)),
            PaletteColour(design, (TComboSheet::ReservedEntry(n, k, b) % 256 + 256) % 256));
        const TColorData& colour = sheet.Slots[size_t(k)].GetColorData(sheet.Used[size_t(b)]);
        const QString text = ColorChipLabel(colour, TChipLabelStyle::Page);
        if (text.isEmpty())
            continue;
        // The label's ground is painted white first, and a colour without a label leaves this area
        // as it is.
        const QRect textBox(QPoint(left, chipBottom), QSize(cw - s(5), s(20)));
        p.fillRect(textBox, Qt::white);
        if (colour.GetKind() == ColorKindDtp) {
            DrawChipText(p, text, textBox);
            continue;
        }
        // Centres the label under the chip. One wider than the chip starts at its left edge
        // instead of running into the left neighbour.
        const int indent = std::max(0, int((cw - s(5) - p.fontMetrics().horizontalAdvance(text)) * 0.5));
        const int y = (top ? hh - s(65) : H - s(85)) + s(40) * row;
        p.drawText(QRect(left + indent, y, cw, s(40)), Qt::AlignLeft | Qt::AlignTop, text);
    }
}

} // namespace

// The product is taken in 64 bits before dividing, so large resolutions do not overflow. 4800 dots
// at 600 DPI become 1280 pixels at a design DPI of 160. A printer without a DPI gives an empty
// size, which MakeComboPrintPage refuses.
QSize PrintPageSize(const TPrinterMetrics& printer, int dpi)
{
    if (printer.DpiX <= 0 || printer.DpiY <= 0)
        return {};
    return { int(int64_t(printer.HorzRes) * dpi / printer.DpiX), int(int64_t(printer.VertRes) * dpi / printer.DpiY) };
}

bool MakeComboPrintPage(QImage& page, QSize pageSize, int dpi, const TComboSheet& sheet,
    const std::array<QImage, 4>& slotImages, const TPalette& design, const QStringList& numbers)
{
    const int W = pageSize.width(), H = pageSize.height();
    if (W <= 0 || H <= 0 || dpi <= 0 || slotImages[0].isNull())
        return false;
    page = QImage(W, H, QImage::Format_RGB32);
    if (page.isNull())
        return false;
    page.fill(Qt::white);
    const PageScale s(dpi);
    const int hw = W / 2, hh = H / 2;
    QPainter p(&page);
    QFont font = p.font();
    // Rounded to the nearest pixel, unlike the lengths: 11 x 1.875 = 20.625 gives 21 at 300 dpi.
    font.setPixelSize(std::max(1, int(PageFontPixels * s.factor() + 0.5)));
    p.setFont(font);
    drawFrame(p, s, W, H, hw, hh);

    const int w = slotImages[0].width(), h = slotImages[0].height();
    // The first picture's size sets one scale for all four, and the smaller ratio keeps its
    // proportions. With factor 1, hw 600, hh 800 and a 1000 x 500 picture, the ratios are 0.56 and
    // 1.34, so each is shown at 560 x 280. The 130 units off the height include the chip strip.
    const double ax = double(int(hw - s.factor() * 40)) / w;
    const double ay = double(int(hh - s.factor() * 130)) / h;
    const double r = ax > ay ? ay : ax;
    const QSize shown(int(w * r), int(h * r));
    for (int k = 0; k < 4; ++k) {
        // Left column and top row from the frame, the others from the centre cross.
        const auto at = [&](int left, int top) {
            // The frame is 20 units in from the page edge but the cross has no such margin, so 20
            // is taken off beyond it. (30, 30) thus lies 10 units inside its quarter's lines in
            // all four.
            return QPoint(k % 2 == 0 ? s(left) : hw + s(left - 20), k < 2 ? s(top) : hh + s(top - 20));
        };
        const QImage& slot = slotImages[size_t(k)];
        // Only slot 0 was tested above. A later empty picture fails here with the earlier quarters
        // already drawn, so the page must not be used after false.
        if (slot.isNull())
            return false;
        p.drawImage(QRect(at(30, 30), shown), slot);
        if (size_t(k) < size_t(numbers.size()))
            drawNumber(p, s, QRect(at(35, 35), at(105, 50)), numbers[k]);
        drawChips(p, s, k, hw, hh, H, sheet, design);
    }
    return true;
}

// The box and the offsets here are device pixels and are not scaled with the DPI. The font is put
// back at the end, but the pen stays black.
void DrawChipText(QPainter& canvas, const QString& text, QRect box)
{
    const QFont saved = canvas.font();
    QFont small = saved;
    small.setPointSize(3);
    canvas.setFont(small);
    canvas.setPen(Qt::black);
    const int bw = std::max(1, box.width());
    const QFontMetrics metrics = canvas.fontMetrics();
    const QStringList parts = BreakChipText(text, metrics, bw);
    const int lines = int(parts.size());
    if (lines <= 1) {
        // The clip keeps the centred line inside the box, and save and restore confine it to this
        // one line.
        canvas.save();
        canvas.setClipRect(box);
        canvas.drawText(QRect(box.left() + (bw - metrics.horizontalAdvance(text)) / 2, box.top() + 3, bw * 2,
                            box.height() + 30),
            Qt::AlignLeft | Qt::AlignTop, text);
        canvas.restore();
    } else {
        // Lines are 15 pixels apart. Three lines start 2 x 15 - 3 = 27 pixels higher, so the last
        // ends up 3 below the original top and the others cover the chip. The clip moves along
        // with the box.
        box.translate(0, -((lines - 1) * 15 - 3));
        for (int i = 0; i < parts.size(); ++i) {
            canvas.save();
            canvas.setClipRect(box);
            const bool last = i + 1 == parts.size();
            canvas.drawText(QRect(box.left(), box.top() + (last ? 2 : 3), bw, 30), Qt::AlignLeft | Qt::AlignTop,
                parts[i]);
            canvas.restore();
            box.translate(0, 15);
        }
    }
    canvas.setFont(saved);
}

namespace {

// The legend's grid, in units of 1/160 inch.
constexpr int LegendChipWidth = 90, LegendChipHeight = 50, LegendLeft = 44, LegendTop = 30, LegendTextHeight = 20, LegendGap = 10;
constexpr int LegendPitchX = LegendChipWidth + LegendGap, LegendPitchY = LegendChipHeight + LegendTextHeight;

} // namespace

// The layout is worked out in units and converted at the end. Returns -1 for a missing DPI, a page
// too narrow for one chip or an image that cannot be made, otherwise 0.
int MakeWayChipLegend(QImage& target, const TChoiceColor& colors, int dpi, const TPrinterMetrics& printer)
{
    if (printer.DpiX <= 0 || dpi <= 0)
        return -1;
    const int P = int(int64_t(printer.HorzRes) * LegendUnitsPerInch / printer.DpiX);
    // A page 1280 units wide holds (1280 - 44) / 100 = 12 chips to a row.
    const int columns = (P - LegendLeft) / LegendPitchX;
    if (columns <= 0)
        return -1;
    const int count = colors.GetCount();
    // Gives one row for no colours at all, and a spare one when the last row is full: 24 colours
    // in 12 columns make 3 rows.
    const int rows = count / columns + 1;
    const auto px = [dpi](int units) { return int(int64_t(units) * dpi / LegendUnitsPerInch); };
    target = QImage(px(P), px(rows * LegendPitchY + 60), QImage::Format_RGB32);
    // A scratch image for one label at a time, with one pixel to a unit. Labels are wrapped at
    // this size and scaled to the page when copied, so line breaks do not depend on the design's
    // DPI.
    QImage text(500, 200, QImage::Format_RGB32);
    if (target.isNull() || text.isNull())
        return -1;
    target.fill(Qt::white);
    QFont font;
    font.setPointSize(10);
    // Measured against the scratch image, so the widths match what is drawn there.
    const QFontMetrics metrics(font, &text);
    QPainter out(&target);
    for (int i = 0; i < count; ++i) {
        const TColorData* colour = colors.GetItem(i);
        // A missing colour still uses up its index, so its cell stays blank and the later chips
        // keep their places.
        if (!colour)
            continue;
        const int row = i / columns, col = i % columns;
        const int left = LegendLeft + col * LegendPitchX;
        int boxTop = LegendTop + LegendChipHeight + row * LegendPitchY;
        int chipHeight = LegendChipHeight;
        const QString label = ColorChipLabel(*colour, TChipLabelStyle::Legend);
        text.fill(Qt::white);
        if (!label.isEmpty()) {
            QPainter p(&text);
            p.setFont(font);
            p.setPen(Qt::black);
            const int width = metrics.horizontalAdvance(label);
            if (width <= LegendChipWidth) {
                p.drawText(QRect((LegendChipWidth - width) / 2, 2, LegendChipWidth, LegendTextHeight), Qt::AlignLeft | Qt::AlignTop,
                    label);
            } else {
                QStringList lines = BreakChipText(label, metrics, LegendChipWidth);
                // Each line past the first takes a line height from the chip.
                const int extra = int(std::clamp<qsizetype>(lines.size() - 1, 0, LegendChipHeight / LegendTextHeight));
                // 50 / 20 allows two extra lines, so lines past the third are dropped. With three
                // lines the chip shrinks from 50 to 10 units and the label box grows from 20 to
                // 60.
                lines = lines.mid(0, extra + 1);
                chipHeight -= LegendTextHeight * extra;
                boxTop -= LegendTextHeight * extra;
                for (int l = 0; l < lines.size(); ++l)
                    p.drawText(QRect(0, l * LegendTextHeight, LegendChipWidth, LegendTextHeight), Qt::AlignLeft | Qt::AlignTop,
                        lines[l]);
            }
        }
        const int top = LegendTop + row * LegendPitchY;
        // Both edges are converted from their full distance, so truncation does not add up from
        // chip to chip.
        out.fillRect(QRect(QPoint(px(left), px(top)), QPoint(px(left + LegendChipWidth) - 1, px(top + chipHeight) - 1)),
            QColor(colour->GetRed(), colour->GetGreen(), colour->GetBlue()));
        // The box's lower edge is fixed by the row. Its height is 20 units plus 20 for each extra
        // line, matching what was taken from the chip.
        const int boxHeight = LegendTop + LegendChipHeight + row * LegendPitchY + LegendTextHeight - boxTop;
        out.drawImage(QRect(px(left), px(boxTop), px(LegendChipWidth), px(boxHeight)), text,
            QRect(0, 0, LegendChipWidth, boxHeight));
    }
    return 0;
}
