// The pictures of the colour tools' mode and step buttons (the colour
// change tool's three ways of working, its swap and change arrows, its Next
// and Back; the airbrush's three colour modes), drawn in code on a 16 x 16
// grid, shared by every window that shows one.
#pragma once

#include <QIcon>

enum class TModeGlyph { ByWorkArea, ByPen, HLSCMY, Swap, ToRight, Next, Back, SprayOne, SprayMany, SprayPattern };

QIcon ModeGlyph(TModeGlyph glyph);

class QLabel;

// Shows the picture on a label in place of its text; the caption, set later
// as the label's tool tip, names it.
void PutGlyphOnLabel(QLabel* label, TModeGlyph glyph);
