// The base-line mode of the 3D mapping tool: the designer clicks up to five
// polylines across the photographed surface in each direction, and the
// current grid is built so that its border follows the outer lines and its
// inner columns and rows follow the inner ones.
#pragma once

#include "mapping3d/BaseLines.h"
#include "mapping3d/GridEditor.h"

// One gap between neighbouring base lines of a direction, as fractions of
// the grid row (or column) it is measured on.
struct TSegmentSpan {
    double FirstSpan = 0;
    double LastSpan = 0;
    double RowSpan = 0;
    double ExpectedSpan = 0;
    int32_t StartIndex = 0;
    int32_t EndIndex = 0;
};

enum class TBaseResult { Built, TooFewLines, GridsFull };

class TBaseLineGrid {
public:
    explicit TBaseLineGrid(TGridEditor& editor) : editor_(editor) { Reset(); }

    // Both directions back to one empty line, drawing vertical lines.
    void Reset();
    void StartVertical();
    void StartHorizontal() { Direction = 1; }
    // Another line in the current direction (at most five; the last one
    // needs two points first). False when refused.
    bool NextLine();
    // False at 50 points or when no direction is being drawn.
    bool AddPoint(int32_t x, int32_t y);
    void DeletePoint();
    void DeleteLine();
    // Arranges the lines and fills the current grid from them (a new grid
    // unless Defined); nothing is written unless Built.
    TBaseResult Build(bool withUndo);
    bool CanFinish() const;
    bool CanNextLine() const;

    // ---- the steps, public for their tests ----
    TBaseResult Arrange(bool withUndo);
    bool IsBaseLayoutUpright() const;
    TPointI FindLineCrossing(int direction, int32_t line, int32_t index) const;
    void MeasureLineSpacing(int direction, int32_t index);
    // (width, height) of the area between the outer lines.
    TPointI MeasureBaseArea() const;

    TBaseLines Lines;
    TBaseLines Work;
    TBaseLines Shown;  // the lines the last grid was built from
    int Direction = 0;  // 0 vertical, 1 horizontal, 2 finished
    bool Defined = false;
    bool Edited = false;
    bool SnapshotFailed = false;  // the last Build could not take the undo snapshot
    bool OrientationUpright = true;
    std::array<TSegmentSpan, MaxBaseLines - 1> SegmentSpans {};
    int32_t NewCellWidth = 20;
    int32_t NewCellHeight = 20;
    int32_t MakeGroup = 0;
    int32_t ImageWidth = 0;
    int32_t ImageHeight = 0;

private:
    void orient(TBaseLineSet& set, bool alongY, bool sortByX);
    void joinCorners();
    void placePoints();
    void measureGaps(int direction);
    void correctGaps(int direction);
    TPointI gridPoint(int direction, int32_t index, int32_t along) const;

    TGridEditor& editor_;
};
