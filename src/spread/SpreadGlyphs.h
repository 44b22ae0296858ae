// The pictures of the Spread Fill selector's buttons: a grade running
// straight or round, in many colours or in one, and the repeat toggle.
#pragma once

#include <QIcon>

enum class TSpreadGlyph { Linear, Circulate, SingleLinear, SingleCirculate, AutoRepeat };

QIcon SpreadGlyph(TSpreadGlyph glyph);
