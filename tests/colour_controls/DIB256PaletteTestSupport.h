// A palette grid over a small palette whose entries all differ, with a log of
// the grid's notifications in the order they fired.
#pragma once

#include "colour_controls/DIB256Palette.h"
#include "colour/Palette.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace grid_test {

// Entry i is (i, 255 - i, 7): never white, so every entry's colour is its own.
inline void FillDistinct(TPalette& palette)
{
    for (int i = 0; i < TPalette::EntryCount; ++i)
        palette.SetRGB(i, uint8_t(i), uint8_t(255 - i), 7);
}

inline void LogEvents(TDIB256Palette& grid, QStringList& log)
{
    QObject::connect(&grid, &TDIB256Palette::OnChoiceIndexChange, &grid, [&log](TDIB256Palette*) { log << "choice"; });
    QObject::connect(&grid, &TDIB256Palette::OnColorChange, &grid, [&log](TDIB256Palette*) { log << "color"; });
    QObject::connect(&grid, &TDIB256Palette::OnCursorIndexChange, &grid, [&log](TDIB256Palette*) { log << "cursor"; });
    QObject::connect(&grid, &TDIB256Palette::OnUseColorChange, &grid, [&log](TDIB256Palette*) { log << "use"; });
    QObject::connect(&grid, &TDIB256Palette::OnClick, &grid, [&log](TDIB256Palette*) { log << "click"; });
    QObject::connect(&grid, &TDIB256Palette::OnDblClick, &grid, [&log](TDIB256Palette*) { log << "dblclick"; });
    QObject::connect(&grid, &TDIB256Palette::OnMouseDown, &grid,
        [&log](TDIB256Palette*, QMouseEvent*) { log << "down"; });
    QObject::connect(&grid, &TDIB256Palette::OnMouseUp, &grid, [&log](TDIB256Palette*, QMouseEvent*) { log << "up"; });
    QObject::connect(&grid, &TDIB256Palette::OnMouseMove, &grid,
        [&log](TDIB256Palette*, QMouseEvent*) { log << "move"; });
}

// Attaches a palette with ColorCount 20 and UseColor 10; the log starts
// empty after the attach.
class GridFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        FillDistinct(palette);
        palette.SetColorCount(20);
        palette.UseColor = 10;
        grid.SetPalette(&palette);
        LogEvents(grid, log);
    }

    TPalette palette;
    TDIB256Palette grid;
    QStringList log;
};

} // namespace grid_test
