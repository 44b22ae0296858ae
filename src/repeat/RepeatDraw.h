// The walk of the normal repeat: the unit, its window and the window's nine
// cells, and, while a span of the unit is walked row by row, where the four
// copies of the current unit pixel lie. The line iterator it owns holds the
// pixels.
#pragma once

#include "imaging/TileRect.h"
#include "repeat/ARLineItr.h"

#include <QPoint>
#include <memory>

class TUnionBitmap;

class RepeatDraw {
public:
    RepeatDraw() = default;
    virtual ~RepeatDraw() = default;
    RepeatDraw(const RepeatDraw&) = delete;
    RepeatDraw& operator=(const RepeatDraw&) = delete;

    void SetSpan(const TileRect& span);
    void StepPixel()
    {
        if (Iterator)
            Iterator->MergePixel();
    }

    virtual TileRect MapToUnit(const TileRect& rect) const = 0;
    virtual void CreateIterator(TUnionBitmap& target, TUnionBitmap* layerMask, bool mask) {}
    virtual void ReadRows() {}
    virtual void WriteRows() {}
    virtual void NextColumn() {}
    virtual void NextRow() {}
    virtual void BeginSpan() {}
    virtual void BeginRow() {}
    virtual void BeginRowY() {}

    int32_t SpanWidth = 0;
    TileRect Unit;
    TileRect Window;
    TileRect Span;
    TileRect Cells[9];
    // Copy 0 (x, y), copy 2 (x', y), copy 1 (x, y'), copy 3 (x', y').
    QPoint Copies[4];
    std::unique_ptr<ARLineItr> Iterator;
};

class NormalRepeatDraw : public RepeatDraw {
public:
    NormalRepeatDraw(int32_t left, int32_t top, int32_t width, int32_t height, const TileRect& window);

    TileRect MapToUnit(const TileRect& rect) const override;
    void CreateIterator(TUnionBitmap& target, TUnionBitmap* layerMask, bool mask) override;
    void ReadRows() override;
    void WriteRows() override;
    void NextColumn() override;
    void NextRow() override;
    void BeginSpan() override;
    void BeginRow() override;

    // The merge of one row of the span, in runs between the window's edge.
    void MergeRow();

private:
    // The runs of the copies right or left of the span on a row, split at
    // the window's right edge.
    void copyRuns(int32_t& first, int32_t& firstCount, int32_t& restCount) const;
    void spanRuns(int32_t y, int slot, bool write);
};
