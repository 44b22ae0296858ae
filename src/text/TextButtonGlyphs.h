// The pictures of the Text tool's tunnel buttons, drawn in code on the
// 16 x 16 grid the program's other button pictures use.
#pragma once

#include <QIcon>

enum class TTextButtonGlyph { Run, Rearrange };

QIcon TextButtonGlyph(TTextButtonGlyph glyph);
