// The pictures of the five buttons that go with a colour selector (new,
// all, block, insert, before), drawn in code on a 16 x 16 grid, shared by
// every window that carries such a selector.
#pragma once

#include <QIcon>

enum class TSelectorGlyph { New, All, Block, Insert, Before };

QIcon SelectorGlyph(TSelectorGlyph glyph);
