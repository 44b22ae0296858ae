// Small button pictures of the overview and layer windows, drawn in code
// (the program ships no picture resources for them).
#pragma once

#include <QIcon>

enum class TToolGlyph {
    Grid,
    FloatOff,
    FloatNormal,
    FloatGauze,
    FloatOverlap,
    RulerOblique,
    RulerHorizontal,
    RulerVertical,
    AngleView,
    AngleRotate,
    MeasureOff,
    LayerNew,
    LayerInsert,
    LayerCopy,
    LayerExchange,
    LayerRename,
    LayerDelete,
    LayerMerge,
    LayerFlatten,
};

QIcon MakeToolGlyph(TToolGlyph glyph);
