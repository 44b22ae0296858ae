// The clean-up filters of the grouping workspace on its 24-bit image:
// speck clean-up, outline clean-up and texture removal. Colours are
// 0x00BBGGRR; each filter has a whole-image form and a work-area form used
// when the workspace's selection has a mask. The outermost row and column
// are never changed.
//
// Every filter returns false, with the image left as it was, when its
// scratch storage cannot be had; the caller reports 0x40000010.
#pragma once

#include <cstdint>
#include <vector>

class TStatusProgress;
class TUnionBitmap;
class VQWorkArea;

using TGroupingColorList = std::vector<uint32_t>;

// Speck clean-up: for each colour of `colours` in order, regions of at most
// `size` pixels take the colour that most of their neighbours among
// `candidates` have. `workArea` may be null (whole image).
bool FilterBigScale(TUnionBitmap& bitmap, const TGroupingColorList& colours, const TGroupingColorList& candidates,
    const VQWorkArea* workArea, TStatusProgress* progress, int32_t size);

// Outline clean-up of one colour: thin lines of `colour` take a neighbouring
// colour among `candidates`.
bool EraseOutLine_WA_NONE(TUnionBitmap& bitmap, const TGroupingColorList& candidates, uint32_t colour,
    TStatusProgress* progress);
bool EraseOutLine_WA_IRRE(TUnionBitmap& bitmap, const TGroupingColorList& candidates, uint32_t colour,
    const VQWorkArea& workArea);

// Texture removal: thin strokes of each colour of `colours` take the
// dominant colour around them.
bool EraseOrganization_WA_NONE(TUnionBitmap& bitmap, const TGroupingColorList& colours, TStatusProgress* progress);
bool EraseOrganization_WA_IRRE(TUnionBitmap& bitmap, const TGroupingColorList& colours, const VQWorkArea& workArea,
    TStatusProgress* progress);
