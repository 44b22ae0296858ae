// The document window's floating overlay on the canvas: where it lies and
// how it is shown. The overview window builds the overlay (FloatImage over
// the rectangle FloatRect); the document window's view draws it over the
// rendered canvas, normally or as gauze by the overview's display mode. In
// the overlap mode the piece is blended into the layer itself and nothing
// is drawn here.
#pragma once

#include <QRect>

class QImage;
class TMainImageForm;

// The part of the image the overlay covers: FloatRect, or its counterpart
// in the mirrored half while the mirrored view is on. Empty for a rectangle
// without pixels.
QRect FloatingImageRect(const TMainImageForm& form);

// Makes the window's view draw the overlay from its next paint on and asks
// for a paint that shows the overlay as it is now.
void ShowFloatingImage(TMainImageForm& form);

// Draws the overlay onto the view's control pixels (Format_RGB32) at the
// view's position and zoom, as `mode` asks: 0 and 1 the piece as it is,
// 2 as gauze, any other nothing. The answer is the part of the control
// drawn on.
QRect PaintFloatingImage(TMainImageForm& form, QImage& control, int mode);
