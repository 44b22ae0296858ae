// The pixels of the normal repeat's walk and of the half-drop strips: rows of
// the bitmap worked on (and of the layer mask whose values travel with the
// image's), their before-state from the tile undo, and four copies pointed
// at in them.
//
// Invariant: the caller has begun line access on the bitmaps (with the
// before-state of the step selected) for as many line slots as it uses. The
// copies are merged in place in the tiles; a tile is captured into the step
// just before its first byte changes, so only tiles whose pixels differ are
// captured.
#pragma once

#include <cstdint>
#include <memory>

class TUnionBitmap;

class ARLineItr {
public:
    virtual ~ARLineItr() = default;
    // Line slot n is row y (count pixels from column x are to be worked).
    virtual void ReadSpan(int32_t y, int32_t x, int n, int32_t count) {}
    // Ends the work on the run; merges have already changed the tiles.
    virtual void WriteSpan(int32_t y, int32_t x, int n, int32_t count) {}
    // Copy k is column x of line slot n.
    virtual void SetCopyPosition(int32_t x, int n, int k) {}
    // The first copy (0 .. 3) that differs from its before-value gives its
    // value to the others.
    virtual void MergePixel() {}
    // The four copies move one pixel right.
    virtual void Advance() {}
    // MergePixel and Advance count times.
    virtual void MergeRun(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) {
            MergePixel();
            Advance();
        }
    }
    // The half drops' merge: copies that differ take the value of the copy
    // ChooseChangedCopy names.
    virtual void MergeChosen() {}
    // MergeChosen and Advance count times.
    virtual void MergeChosenRun(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) {
            MergeChosen();
            Advance();
        }
    }
};

// The variant for the bitmap worked on: the view mask (mask set), else the
// current layer's image with its layer mask when it has one. Unless
// beforeSelected, the iterator selects the step's before-states for reading
// itself when it first reads one.
std::unique_ptr<ARLineItr> MakeLineIterator(
    TUnionBitmap& target, TUnionBitmap* layerMask, bool mask, bool beforeSelected = true);
