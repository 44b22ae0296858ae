// Value types of the worksheet: sheet rectangles and points (right and
// bottom are coordinates, not sizes), the view mapping, the element kinds and
// the font record every text element draws with.
#pragma once

#include <QByteArray>
#include <QFont>
#include <cstdint>

struct TDocPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const TDocPoint&, const TDocPoint&) = default;
};

struct TDocRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    TDocRect Offset(int32_t dx, int32_t dy) const { return { Left + dx, Top + dy, Right + dx, Bottom + dy }; }
    friend bool operator==(const TDocRect&, const TDocRect&) = default;
};

// The mapping between screen pixels and sheet units; divisions truncate
// toward zero after the multiplication.
struct ViewStatus {
    int32_t PosX = 0;
    int32_t PosY = 0;
    int32_t ZoomNum = 1;
    int32_t ZoomDen = 1;

    TDocPoint ToScreen(TDocPoint p) const
    {
        return { (p.x - PosX) * ZoomNum / ZoomDen, (p.y - PosY) * ZoomNum / ZoomDen };
    }
    TDocPoint ToSheet(TDocPoint p) const
    {
        return { p.x * ZoomDen / ZoomNum + PosX, p.y * ZoomDen / ZoomNum + PosY };
    }
    // The same position at 1:1, as the elements draw their rubber bands.
    ViewStatus AtOneToOne() const { return { PosX, PosY, 1, 1 }; }
};

enum TDocKind : uint8_t {
    dkLine = 1,
    dkBox = 2,
    dkColorChip = 3,
    dkSignature = 4,
    dkNumber = 5,
    dkFormula = 6,
    dkDate = 7,
    dkLabel = 8,
    dkEdit = 9,
    dkMemo = 10,
    dkImage = 11,
    dkInput = 12,
    dkChart = 13,
    dkArrow = 14,
    dkSheafImage = 15,
    dkSheafLabel = 16,
    dkTextImage = 17,
    dkSheafLine = 18,
};

// Handle codes of HitHandle and the tracking state.
enum THandleCode : uint8_t {
    hcNone = 0,
    hcTopLeft = 1,
    hcTop = 2,
    hcTopRight = 3,
    hcLeft = 4,
    hcRight = 5,
    hcBottomLeft = 6,
    hcBottom = 7,
    hcBottomRight = 8,
    hcMove = 9,
    hcSplitVertical = 10,
    hcSplitHorizontal = 11,
    hcFirstPoint = 12,
    hcThirdPoint = 13,
    hcSecondPoint = 14,
};

// A font as the sheet stores it: character set, colour (0x00BBGGRR), face
// name in the system code page, size in points and the style bits (1 bold,
// 2 italic, 4 underline, 8 strike-out).
struct TDocFont {
    uint8_t Charset = 1;
    uint32_t Color = 0;
    QByteArray Name = "MS Sans Serif";
    int32_t Size = 10;
    uint8_t Style = 0;

    // The drawing font: sizes in pixels at 96 per inch, as the screen of
    // the original measured points; the old bitmap face maps to DejaVu Sans.
    QFont ToQFont() const;
    friend bool operator==(const TDocFont&, const TDocFont&) = default;
};
