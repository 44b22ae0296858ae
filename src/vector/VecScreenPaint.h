// The objects of a layer drawn over the canvas view, in list order, by the
// view mapping; objects wholly outside the view are skipped (not while a
// selection is moved: moved objects may enter the view).
#pragma once

#include "vector/VecData.h"
#include "vector/VecPaintSettings.h"

#include <QRect>

class QPainter;
class TVecPainter;
struct TScaleDrag;

struct TVecScreenView {
    TVecPaintSettings Settings;
    int32_t LayerKey = 0;
    // The control's size in view pixels.
    int32_t Width = 0;
    int32_t Height = 0;
    // Selection boxes are shown; while clear, drawn objects lose Selected.
    bool ShowSelection = false;
    // Set while the selection is being scaled: the selected objects are
    // drawn scaled in place of themselves.
    const TScaleDrag* Scaling = nullptr;
};

void DrawObjectsOnScreen(QPainter& painter, TVecList& list, const TVecScreenView& view);

// The box that decides whether an object is visible: its view box, for a
// rich text the box that also holds its five corners.
QRect VisibilityBox(const TVecPainter& painter, const TVecData& object);
// Both sides of the box lie beyond one edge of the w x h view.
bool OutsideView(const QRect& box, int32_t width, int32_t height);
