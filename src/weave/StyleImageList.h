// The styles loaded onto the design from the style chart and not yet fixed:
// each a mask (0 where the style has a line, 255 elsewhere) with the place
// of its top-left pixel. The current one floats over the design; the placed
// ones are drawn into the design, inside one history step, so that any of
// them can still be taken off again until Fix.
#pragma once

#include <QPoint>
#include <QRect>
#include <cstdint>
#include <memory>
#include <vector>

class TUnionBitmap;

struct TStyleImage {
    std::unique_ptr<TUnionBitmap> Bitmap;
    int32_t X = 0;
    int32_t Y = 0;
    bool Placed = false;

    QSize Size() const;
    QRect Rect() const { return QRect(QPoint(X, Y), Size()); }
    // The point of the style held under the pointer: its centre.
    QPoint HotSpot() const { return QPoint(Size().width() / 2, Size().height() / 2); }
};

class TStyleImageList {
public:
    enum : int {
        NoneLoaded = 0,  // nothing loaded since the chart opened or the last Fix
        Floating = 1,  // a style was loaded
        Deleted = 2,  // the current style image was deleted
    };

    int Count() const { return int(Items.size()); }
    bool Empty() const { return Items.empty(); }
    TStyleImage* Current() const;
    TStyleImage* At(int index) const;
    // Whether the current style floats (is loaded and not placed).
    bool CurrentFloats() const;
    // Whether deleting a single style image can act: something is loaded.
    bool CanDeleteImage() const { return !Items.empty(); }

    // A loaded style becomes the current one. True when a style floated
    // already: it is placed where it stands first, and the design must be
    // redrawn with it.
    bool Add(std::unique_ptr<TStyleImage> image);
    // The style at point (design pixels): the current floating one first,
    // then the placed ones, newest first; -1 for none.
    int HitTest(const QPoint& point) const;
    // Makes the style image at index the current one; a style floating until
    // then is placed where it stands. False for an index outside.
    bool Pick(int index);
    // Removes the style image at index; the current index stays on the one
    // after it (the last when it was the last). State Deleted.
    void Remove(int index);
    // Frees every style image. State NoneLoaded.
    void Clear();

    std::vector<std::unique_ptr<TStyleImage>> Items;
    int ImageIndex = -1;
    int ImageState = NoneLoaded;
};

// Draws a style image's lines into an image: colour index `value` on 8
// bits, black on 24; where the layer has a mask, the drawn pixels become
// painted (byte 0, or the bit cleared). What lies outside the image is left
// out. False when a line access fails.
bool DrawStyleImage(const TStyleImage& style, TUnionBitmap& image, TUnionBitmap* layerMask, uint8_t value);
