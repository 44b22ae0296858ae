// Small pieces the effect tool windows share: spin edits that take any typed
// number and are held to their range by the window as the value changes.
#pragma once

#include <QSpinBox>

class QWidget;

// A spin edit whose own range is wide, so a typed value out of the window's
// range arrives (and is then corrected by the window, not silently refused).
QSpinBox* MakeEffectSpin(QWidget* parent, const char* name, int value);

// Holds the edit to low..high: a value outside is set to the nearer bound.
// An empty text is left alone. True when the value was already in range.
bool HoldSpinInRange(QSpinBox* spin, int low, int high);
