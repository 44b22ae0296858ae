// The repeat tools as the document windows call them: the propagation after
// each edit of a repeat canvas and the repeat preview window.
#pragma once

#include "repeat/RepeatGeometry.h"

class TMainImageForm;

// The repeat state of a window as geometry.
TRepeatGeometry RepeatGeometryOf(const TMainImageForm& form);

// Propagates the newest step of the window's active layer over its repeat;
// tells the user when it cannot (the edit then stays unpropagated).
void DrawRepeatOf(TMainImageForm& form, bool mask);

// Sets the document windows' repeat hook.
void InstallRepeatTools();
