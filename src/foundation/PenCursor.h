// The program's pen cursor: the pointer over a design while the pen or a
// tool that paints with it is in use.
#pragma once

#include <QCursor>

// A slanted pen drawn in code, its hot spot at the nib's tip.
const QCursor& PenCursor();
