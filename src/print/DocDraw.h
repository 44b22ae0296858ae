// Drawing helpers shared by the element kinds. Frames follow the old device
// rules: a frame of (left, top)-(right, bottom) covers the pixels from left
// to right and top to bottom inclusive; a line leaves out its last pixel.
// Texts are 8-bit texts of the system code page.
#pragma once

#include "print/DocTypes.h"

#include <QByteArray>
#include <QColor>
#include <QPoint>

class QPainter;
class QImage;
class TSarvikBitmap;

// 0x00BBGGRR as a colour.
QColor DocColor(uint32_t colorRef);
uint32_t DocColorRef(const QColor& color);

void DrawBorder(QPainter& dc, uint8_t style, uint32_t color, const TDocRect& r);
void DrawFrame(QPainter& dc, const TDocRect& r, const QColor& color, int width = 1, Qt::PenStyle style = Qt::SolidLine);
void DrawDashedFrame(QPainter& dc, const TDocRect& r);
void DrawHandleMark(QPainter& dc, int32_t x, int32_t y);
// The dashed outline and the eight standard handles.
void DrawSelection(QPainter& dc, const TDocRect& r);
void DrawEightMarks(QPainter& dc, const TDocRect& r);
// A line from a to b without its last pixel.
void DrawLine(QPainter& dc, TDocPoint a, TDocPoint b, const QColor& color, int width = 1,
    Qt::PenStyle style = Qt::SolidLine);
// The inverting rubber band: every pixel of the outline (right + 1,
// bottom + 1 given in screen points) flips.
void DrawInvertFrame(QPainter& dc, QPoint topLeft, QPoint bottomRightOut);
void DrawInvertLine(QPainter& dc, QPoint a, QPoint b);

// Placement codes 0 to 9 (top left ... bottom right, 9 vertical).
void DrawText(QPainter& dc, const TDocFont& font, const QByteArray& text, uint8_t placement, const TDocRect& r,
    bool multiLine = false);
// An 8-bit sheet text for drawing (plain ASCII without a converter).
QString SheetText(const QByteArray& text);
int LineHeight(const TDocFont& font);
int TextWidth(const TDocFont& font, const QString& text);
// Text lines cut at each line feed, each without the character before its
// line feed; the rest after the last line feed whole.
QStringList DocLines(const QString& text);

// The picture as an image (a copy in 32 bits); null for none.
QImage PictureImage(const TSarvikBitmap* picture);
void DrawImageFitted(QPainter& dc, const TSarvikBitmap* picture, int32_t x, int32_t y, int32_t w, int32_t h);
