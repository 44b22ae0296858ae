// Where a tool window goes when it opens: below the tool palette and as wide
// as it, or left of the palette when the main window's client area is too
// low for that. All rectangles are in the main window's client coordinates.
#pragma once

#include <QRect>
#include <QSize>

struct TToolPlacement {
    enum Kind {
        Standard,
        LeftOnSmallScreen,  // the Draw tool: left of the palette on screens of 768 rows or fewer
        OverPaletteOnSmallScreen,  // the colour combo: on the palette itself on such screens
    };
    Kind Placement = Standard;
    int Width = -1;  // -1 the palette's width, 0 the form's own, else this
    int Height = 0;  // 0 the form's own, else this
};

// The rectangle of a form of size `form` placed by `rule` beside `palette`.
QRect PlaceToolForm(const TToolPlacement& rule, const QRect& palette, QSize form, int mainClientHeight,
    int screenRows);
