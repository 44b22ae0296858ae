// The printer colour system: 73 pages of colours computed from their position
// (page, column, row), no file. Colour pages 0..35 run from black to white
// down their 36 rows, page 36 holds grey scales in 7 columns, tint pages
// 37..72 repeat the hues at high lightness in 12 rows.
//
// The object's only state is its current position; every caller sets the
// position it wants before reading Hue, Lightness and Saturation.
#pragma once

#include <QString>
#include <cstdint>

class TPrinterColor {
public:
    static constexpr int PageCount = 73;
    static constexpr int ColourPages = 36;
    static constexpr int GreyPage = 36;
    static constexpr int Columns = 15;
    static constexpr int GreyColumns = 7;
    static constexpr int Rows = 36;
    static constexpr int TintRows = 12;
    static constexpr uint16_t MaxIndex = 1087;

    TPrinterColor();

    void Reset();
    void SetPosition(uint16_t page, uint16_t row, uint16_t column);

    // PrinterColorIndex (1..1087) of the current page and column.
    uint16_t GetIndex() const;
    uint8_t GetRow() const { return uint8_t(Row); }

    // 0-based position whose colour is nearest; an exact match stops the
    // search. Leaves the current position at the last one visited.
    bool FindNearest(uint8_t red, uint8_t green, uint8_t blue, int& column, int& row, int& page);

    // "page-column:row", 1-based without leading zeros, of a PrinterColorIndex and row.
    static QString GetCodeText(uint16_t index, uint8_t row);
    // 1-based position whose two-digit code ("01-01:01") equals the text.
    static bool FindByCode(const QString& text, int& page, int& column, int& row);

    static int ColumnsOf(int page) { return page == GreyPage ? GreyColumns : Columns; }
    static int RowsOf(int page) { return page > GreyPage ? TintRows : Rows; }

    uint16_t Page = 0;
    uint16_t Row = 0;
    uint16_t Column = 0;
    double Hue = 0.0; // degrees; 999.0 when the colour has no hue
    double Lightness = 0.0;
    double Saturation = 0.0;

private:
    void ComputeHueSaturation();
    void ComputeLightness();
};
