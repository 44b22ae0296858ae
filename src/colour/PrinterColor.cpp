/*
 * Converts between a position in the printer colour table (page, row and column from 0), its hue,
 * lightness and saturation, its index and its code text. The pages come in three blocks, colour,
 * grey and tint, each with its own formulas. SetPosition computes the colour values from the
 * position, so they are current only after it. FindNearest uses it for each candidate and leaves
 * the object at the last one tried, not at the nearest.
 */
#include "colour/PrinterColor.h"

#include "colour/ColorConversions.h"
#include "colour/SearchColor.h"

// The colour rules are evaluated in long double so that the stored doubles
// come out at the exact table values (0.875, 0.975, 9.333...).

TPrinterColor::TPrinterColor() { Reset(); }

void TPrinterColor::Reset()
{
    Page = Row = Column = 0;
    Hue = Lightness = Saturation = 0.0;
}

void TPrinterColor::SetPosition(uint16_t page, uint16_t row, uint16_t column)
{
    Page = page;
    Row = row;
    Column = column;
    ComputeHueSaturation();
    ComputeLightness();
}

// Numbers the columns of all pages from 1, without the row: colour pages take 1 to 540, the grey
// page 541 to 547, and the tint pages start at 548. GetCodeText reverses this, so both must change
// together.
uint16_t TPrinterColor::GetIndex() const
{
    if (Page < ColourPages)
        return uint16_t(Page * Columns + Column + 1);
    if (Page == GreyPage)
        return uint16_t(541 + Column);
    return uint16_t(Page * Columns + Column - 7);
}

void TPrinterColor::ComputeHueSaturation()
{
    if (Page == GreyPage) {
        // Column 0 is the neutral grey; columns 1 to 6 are faintly tinted, with hues 0, 60 and so
        // on to 300.
        Hue = Column == 0 ? NoHue : double(Column) * 60 - 60;
        Saturation = Column == 0 ? 0.0 : 0.05;
        return;
    }
    const bool tint = Page > GreyPage;
    // 555 is 37 pages of 15 columns, so the tint pages start again at hue 0. One column is 2/3 of
    // a degree: page 1, column 0 gives k = 15 and hue 10.
    const long k = long(Page) * Columns + Column - (tint ? 555 : 0);
    const long step = tint ? k % Columns : long(Column);
    Hue = double(k * (1.0L / 540) * 360);
    Saturation = double(1 - step * 0.85L * (1.0L / 14));
}

void TPrinterColor::ComputeLightness()
{
    // Higher rows are lighter. Row 7 gives 0.2 on a colour page, 0.195 on the grey page and 0.875
    // on a tint page.
    if (Page < ColourPages)
        Lightness = double(Row * (1.0L / 35));
    else if (Page == GreyPage)
        Lightness = double(Row * 0.85L * (1.0L / 35) + 0.025L);
    else
        Lightness = double(Row * 0.3L * (1.0L / 12) + 0.7L);
}

bool TPrinterColor::FindNearest(uint8_t red, uint8_t green, uint8_t blue, int& column, int& row, int& page)
{
    TSearchColor search(red, green, blue);
    page = -1;
    for (int p = 0; p < PageCount; ++p) {
        for (int c = 0; c < ColumnsOf(p); ++c) {
            for (int r = 0; r < RowsOf(p); ++r) {
                SetPosition(uint16_t(p), uint16_t(r), uint16_t(c));
                uint8_t R, G, B;
                HLSToRGB(Hue, Lightness, Saturation, R, G, B);
                const int result = search.Compare(R, G, B);
                // 0 passes over the position, 2 keeps it and ends the search, and any other result
                // keeps it and goes on.
                if (result == 0)
                    continue;
                page = p;
                column = c;
                row = r;
                if (result == 2)
                    return true;
            }
        }
    }
    return page != -1;
}

QString TPrinterColor::GetCodeText(uint16_t index, uint8_t row)
{
    // Index 34 with row 5 gives c = 33, page 2 and column 3, shown as 3-4:6. The numbers are not
    // padded, so FindByCode does not accept this text.
    const int c = int(index) - 1;
    int page, column;
    if (c < 540) {
        page = c / Columns;
        column = c % Columns;
    } else if (c <= 546) {
        page = GreyPage;
        column = c - 540;
    } else {
        page = (c - 547) / Columns + 37;
        column = (c - 547) % Columns;
    }
    return QStringLiteral("%1-%2:%3").arg(page + 1).arg(column + 1).arg(int(row) + 1);
}

namespace {
// Two ASCII digits at pos, or -1.
int twoDigits(const QString& text, int pos)
{
    // Both positions must lie inside the text; FindByCode tests the length first.
    const char16_t hi = text[pos].unicode(), lo = text[pos + 1].unicode();
    if (hi < u'0' || hi > u'9' || lo < u'0' || lo > u'9')
        return -1;
    return (hi - u'0') * 10 + (lo - u'0');
}
} // namespace

// Equal to comparing the text with the code of every valid position, each
// number written with two digits: only "PP-CC:RR" of a valid position matches.
bool TPrinterColor::FindByCode(const QString& text, int& page, int& column, int& row)
{
    if (text.size() < 8 || (text[6] == u' ' && text[7] == u' '))
        return false;
    if (text.size() != 8 || text[2] != u'-' || text[5] != u':')
        return false;
    const int p = twoDigits(text, 0), c = twoDigits(text, 3), r = twoDigits(text, 6);
    // The page is tested first because the column and row limits depend on it.
    if (p < 1 || p > PageCount || c < 1 || c > ColumnsOf(p - 1) || r < 1 || r > RowsOf(p - 1))
        return false;
    // These count from 1, as in the text, while FindNearest gives positions from 0.
    page = p;
    column = c;
    row = r;
    return true;
}
