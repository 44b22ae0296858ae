/*
 * Draws a table of colour chips and weaves at a fixed resolution, then sets it under the design on
 * one 24-bit page. DrawJacquardTable lays the chips, passes the height where they end to
 * DrawSheetWeaves and cuts the image to the height that comes back. BuildJacquardSheet takes the
 * finished table, so the table has to be drawn first. It creates and whitens the page, copies the
 * region to the top and stretches the table below it. Nothing is kept between calls; all state
 * travels in the arguments.
 */
#include "weave/JacquardSheet.h"

#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "weave/VazBitData.h"
#include "weave/WeavePicture.h"

#include <QPainter>
#include <algorithm>
#include <cstring>

namespace {

// A chip covers 30 to 80 of its 70-pixel row step and its label 80 to 100, which is exactly where
// the next row's chip begins (70 + 30). A second label line therefore needs ExtraLine.
constexpr int ChipPitch = 100, ChipRow = 70, ChipLeft = 44, ChipWidth = 90, ChipTop = 30, ChipHeight = 50;
constexpr int ExtraLine = 20;

bool maskSelected(const VQWorkArea& area, const uint8_t* maskRow, int mx)
{
    return area.SelectsAt(maskRow, mx);
}

// The region of the 8-bit design into the B,G,R rows of page at (0, 0),
// white outside the selection.
bool copyRegion(TUnionBitmap& image, const uint32_t* quads, const TileRect& region, const VQWorkArea* area,
    TUnionBitmap& page)
{
    if (!image.BeginLineAccess())
        return false;
    if (!page.BeginLineAccess()) {
        // The image is already open at this point and has to be closed before leaving.
        image.EndLineAccess();
        return false;
    }
    for (int y = 0; y < region.height(); ++y) {
        const uint8_t* source = image.ReadLine(region.top + y) + region.left;
        uint8_t* target = page.ReadLine(y);
        // Mask rows and columns count from the region's corner, not the image's, so the region
        // must be the bounds of the selection.
        const uint8_t* maskRow = area ? area->Mask->KitHandle.row(y) : nullptr;
        for (int x = 0; x < region.width(); ++x) {
            // A skipped pixel keeps the white that BuildJacquardSheet filled in.
            if (area && !maskSelected(*area, maskRow, x))
                continue;
            // The lowest byte is blue: 0x00FF8040 is stored as 40, 80, FF.
            const uint32_t q = quads[source[x]];
            target[3 * x] = uint8_t(q);
            target[3 * x + 1] = uint8_t(q >> 8);
            target[3 * x + 2] = uint8_t(q >> 16);
        }
        page.WriteLine(y);
    }
    page.EndLineAccess();
    image.EndLineAccess();
    return true;
}

// table (any RGB format) stretched to width x height at (0, top) of page.
bool stretchTable(const QImage& table, int width, int height, int top, TUnionBitmap& page)
{
    // A table without size is no failure; the page then holds the design alone.
    if (width <= 0 || height <= 0)
        return true;
    // Fast scaling picks existing pixels and mixes no new colours. BGR888 matches the byte order
    // of the page, so whole rows can be copied.
    const QImage scaled = table.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                              .convertToFormat(QImage::Format_BGR888);
    if (scaled.isNull() || !page.BeginLineAccess())
        return false;
    for (int y = 0; y < height; ++y) {
        std::memcpy(page.ReadLine(top + y), scaled.constScanLine(y), size_t(width) * 3);
        page.WriteLine(top + y);
    }
    page.EndLineAccess();
    return true;
}

// A label under a chip, broken into pieces that fit the box when too wide.
void drawChipLabel(QPainter& painter, const QString& label, const QRect& box)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const int width = metrics.horizontalAdvance(label);
    if (width < box.width()) {
        const int x = std::max(box.left(), box.left() + (box.width() - width) / 2);
        painter.setClipRect(box);
        painter.drawText(QPoint(x, box.top() + 2 + metrics.ascent()), label);
        painter.setClipping(false);
        return;
    }
    // A label exactly as wide as the box also comes here and is drawn in one piece. As n starts at
    // 1, each pass removes a character and the loop ends even when one character is wider than the
    // box. With a box of 90 and characters of 20, a piece takes 4.
    QRect piece = box;
    QString rest = label;
    while (!rest.isEmpty()) {
        int n = 1;
        while (n < rest.size() && metrics.horizontalAdvance(rest.left(n + 1)) <= box.width())
            ++n;
        painter.setClipRect(piece);
        painter.drawText(QPoint(piece.left(), piece.top() + 2 + metrics.ascent()), rest.left(n));
        rest.remove(0, n);
        piece.translate(0, 20);
    }
    painter.setClipping(false);
}

QFont labelFont(QPainter& painter)
{
    QFont font = painter.font();
    font.setPointSize(10);
    return font;
}

} // namespace

QImage DrawJacquardTable(int width, int height, const std::vector<TSheetChip>& chips, bool selection,
    const std::vector<TSheetWeave>& weaves)
{
    QImage table(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    if (table.isNull())
        return table;
    // Set before a painter opens, because the 10 point label font is sized by this resolution:
    // about 22 pixels at 160 per inch.
    table.setDotsPerMeterX(int(JacquardTableDpi / 0.0254 + 0.5));
    table.setDotsPerMeterY(int(JacquardTableDpi / 0.0254 + 0.5));
    table.fill(Qt::white);
    // A table 1280 wide holds (1280 - 34) / 100 = 12 chips in a row. The minimum of 1 also keeps
    // the divisions by perRow valid on a narrow table.
    const int perRow = std::max(1, (table.width() - 34) / ChipPitch);
    const int firstRow = selection ? 0 : 1;
    int offset = selection ? 0 : 20;
    int added = 0;
    QPainter painter(&table);
    painter.setFont(labelFont(painter));
    painter.setPen(Qt::black);
    bool rowHasExtra = false;
    const int count = int(chips.size());
    for (int i = 0; i < count; ++i) {
        const int c = i % perRow, r = i / perRow + firstRow;
        const int x = ChipPitch * c + ChipLeft, y = ChipRow * r + offset;
        painter.fillRect(QRect(x, y + ChipTop, ChipWidth, ChipHeight), chips[size_t(i)].Colour);
        drawChipLabel(painter, chips[size_t(i)].Label, QRect(x, y + ChipTop + ChipHeight, ChipWidth, 20));
        rowHasExtra = rowHasExtra || chips[size_t(i)].WithExtraLine;
        // The extra line is added once at the end of a row, however many of its chips need it, and
        // moves only the rows that follow.
        if (c == perRow - 1 || i == count - 1) {
            if (rowHasExtra) {
                offset += ExtraLine;
                added += ExtraLine;
            }
            rowHasExtra = false;
        }
    }
    // Ended here because DrawSheetWeaves opens its own painter on the same image, and an image
    // takes one at a time.
    painter.end();
    // With 12 chips in a row, 25 chips and no extra lines, this is 3 * 70 + 60 = 270 with a
    // selection and 360 without. 24 chips give the same, as a full last row still counts one more.
    const int top = (count / perRow + 1) * ChipRow + 60 + added + (selection ? 0 : 90);
    const int used = DrawSheetWeaves(table, top, weaves);
    QImage cut(table.width(), top + used + 10, QImage::Format_RGB32);
    cut.setDotsPerMeterX(table.dotsPerMeterX());
    cut.setDotsPerMeterY(table.dotsPerMeterY());
    cut.fill(Qt::white);
    QPainter copy(&cut);
    copy.drawImage(0, 0, table);
    copy.end();
    return cut;
}

int DrawSheetWeaves(QImage& table, int top, const std::vector<TSheetWeave>& weaves)
{
    // A width of 1280 gives a column step of 174 and boxes of 159. The row step of 204 holds the
    // box, a gap of 5 and two caption lines of 20.
    const int a = (table.width() - 60) / 7;
    const int side = a - 15;
    const int count = int(weaves.size());
    if (side > 0) {
        QPainter painter(&table);
        painter.setFont(labelFont(painter));
        // PaintWeave fills this one picture anew for each weave; index 0 shows white and 1 black.
        // Rows may be padded, so bytesPerLine is passed as the step.
        QImage picture(side, side, QImage::Format_Indexed8);
        picture.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
        for (int k = 0; k < count; ++k) {
            const TSheetWeave& entry = weaves[size_t(k)];
            const QRect box(a * (k % 7) + 37, top + (a + 30) * (k / 7), side, side);
            const TVazBitData* weave = entry.Weave && !entry.Weave->IsEmpty() ? entry.Weave : nullptr;
            const int cell = std::max(entry.CellSize, 1);
            if (weave) {
                PaintWeave(picture.bits(), int(picture.bytesPerLine()), side, side, *weave, cell, 0);
                painter.drawImage(box.topLeft(), picture);
                painter.setPen(Qt::red);
                // Red lines mark the weave's repeats: cells of 3 pixels and a weave 8 wide put one
                // every 24 pixels. The horizontal ones are counted up from the bottom edge.
                for (int x = 0; x < side; x += cell * weave->Width)
                    painter.drawLine(box.left() + x, box.top(), box.left() + x, box.bottom());
                for (int y = 0; y < side; y += cell * weave->Height)
                    painter.drawLine(box.left(), box.bottom() - y, box.right(), box.bottom() - y);
            }
            painter.setPen(Qt::black);
            // A one-pixel outline reaches one pixel past the rectangle's size, so the rectangle is
            // shrunk to keep the frame inside the box.
            painter.drawRect(box.adjusted(0, 0, -1, -1));
            const QRect under(box.left() - 10, box.bottom() + 5, box.width() + 20, 20);
            painter.setPen(Qt::blue);
            painter.drawText(under, Qt::AlignHCenter | Qt::AlignTop, entry.ItemText);
            painter.setPen(Qt::black);
            painter.drawText(under.translated(0, 20), Qt::AlignHCenter | Qt::AlignTop,
                QString::asprintf("< %d: %d x %d >", entry.WeaveNumber, weave ? weave->Width : 0,
                    weave ? weave->Height : 0));
        }
    }
    // Holds even when the boxes were too small to draw. No weaves count as one row and 7 as two.
    return (count / 7 + 1) * (a + 30);
}

bool BuildJacquardSheet(TUnionBitmap& page, TUnionBitmap& image, const uint32_t* quads,
    const TileRect& region, const VQWorkArea* area, const QImage& table, int dpi)
{
    const int w = region.width(), h = region.height();
    // Keeps the table's size in inches: 1280 pixels at 160 become 2400 at 300 dpi. The product is
    // taken in 64 bits before dividing.
    const int tableW = int(int64_t(dpi) * table.width() / JacquardTableDpi);
    const int tableH = int(int64_t(dpi) * table.height() / JacquardTableDpi);
    if (w <= 0 || h <= 0 || !page.Create(std::max(w, tableW), h + tableH, nullptr, 24))
        return false;
    page.FillRect(0xFFFFFF, 0, 0, page.Width, page.Height);
    // The order matters little for the pixels, but copyRegion closes its line access before
    // stretchTable opens the page again.
    return copyRegion(image, quads, region, area, page) && stretchTable(table, tableW, tableH, h, page);
}
