// The strips of the two half-drop repeats: groups of four copies laid out as
// runs of columns (half drop vertical) or of rows (half drop horizontal).
// Copy k of column strip group (i, j) is P[k] + (i, j); a row strip's copies
// are A + (i, j), A + (i + d, j), B + (i, j), B + (i + d, j) for j below
// n / 2, the first two swapped when Shifted is set.
#pragma once

#include "repeat/RepeatGeometry.h"

#include <QPoint>
#include <vector>

struct TColumnStrip {
    QPoint P[4];
    int32_t Count = 0;
    int32_t Rows = 0;
};

struct TRowStrip {
    bool Shifted = false;
    QPoint A;
    QPoint B;
    int32_t Count = 0;
    int32_t N = 0;
};

// The strips by the case of the drop against half the unit side.
std::vector<TColumnStrip> HalfDropVerticalStrips(const TRepeatGeometry& geometry);
std::vector<TRowStrip> HalfDropHorizontalStrips(const TRepeatGeometry& geometry);
