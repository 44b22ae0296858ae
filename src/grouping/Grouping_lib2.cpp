#include "grouping/Grouping_lib2.h"

// Placeholders until the clean-up filters land: each refuses, changing nothing.
bool FilterBigScale(TUnionBitmap&, const TGroupingColorList&, const TGroupingColorList&, const VQWorkArea*,
    TStatusProgress*, int32_t)
{
    return false;
}

bool EraseOutLine_WA_NONE(TUnionBitmap&, const TGroupingColorList&, uint32_t, TStatusProgress*) { return false; }

bool EraseOutLine_WA_IRRE(TUnionBitmap&, const TGroupingColorList&, uint32_t, const VQWorkArea&) { return false; }

bool EraseOrganization_WA_NONE(TUnionBitmap&, const TGroupingColorList&, TStatusProgress*) { return false; }

bool EraseOrganization_WA_IRRE(TUnionBitmap&, const TGroupingColorList&, const VQWorkArea&, TStatusProgress*)
{
    return false;
}
