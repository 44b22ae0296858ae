// The text tool's layouts on the canvas: the straight (horizontal, vertical,
// oblique) and circle text that follows every change of the text, and the
// curve text written once along a path. Glyph bitmaps come from an
// IGlyphSource; every set bit becomes one pixel of the glyph's colour in the
// current layer, and clears the layer mask under it.
//
// Invariant: GlyphList holds exactly the glyphs that are on the canvas now,
// in text order. A live layout redoes only what changed: glyphs before the
// earlier of the two caret positions stay while their characters do (the
// rest are erased), unchanged characters keep their bitmaps, and a glyph is
// erased by copying back the pixels the open undo step saved before it
// began. After a straight layout every glyph of
// GlyphList holds the pen after it, so a later change starts where it
// begins instead of walking the glyphs before it; the pens hold while P1,
// P2 and the interval stay.
#pragma once

#include "foundation/MessageCode.h"
#include "text/GlyphSource.h"
#include "text/TextGlyph.h"

#include <QPoint>
#include <QString>
#include <memory>
#include <vector>

class TUnionBitmap;

struct TTextCanvas {
    TUnionBitmap* Image = nullptr;
    TUnionBitmap* Mask = nullptr;  // the layer mask, none without one
    TUnionBitmap* UndoImage = nullptr;  // read in the open step's before-state
    TUnionBitmap* UndoMask = nullptr;
};

// Writes glyph's set bits with the bitmap's top-left at (x0, y0), clipped to
// the image; with erase, copies back the before-state under them instead.
// To erase, the caller has selected the open step's before-state, and holds
// line access and the before-state read unless ErasesInPlace(canvas): the
// canvas reads its own before-state, where it lies.
void WriteGlyphBits(const TTextCanvas& canvas, const TTextGlyph& glyph, int32_t x0, int32_t y0, bool erase);
bool ErasesInPlace(const TTextCanvas& canvas);

// Glyph records for a text: a surrogate pair is one glyph.
TGlyphList SplitTextToGlyphs(const QString& text);

// Curve paths.
double PathLength(const std::vector<QPoint>& path);
QPoint PathPointAt(const std::vector<QPoint>& path, double s);
double PathAngleAt(const std::vector<QPoint>& path, double s);

class TTextLayout {
public:
    IGlyphSource* Source = nullptr;
    TTextCanvas Canvas;
    QPoint P1, P2;
    int32_t PreviousCaret = 0;
    int32_t Caret = 0;
    int32_t PixelInterval = 0;
    // The colour new glyphs take: a palette index in the low byte on 8-bit
    // images, a COLORREF on full-colour ones.
    uint32_t Colour = 0;
    TGlyphList GlyphList;
    QPoint CursorStart, CursorEnd;
    bool CursorVisible = true;

    // The caret moved or the text changed.
    void SetCaret(int32_t caret)
    {
        PreviousCaret = Caret;
        Caret = caret;
    }
    // Each returns NoError or the code to show; on failure GlyphList stays.
    TMessageCode ViewOblique(const QString& text, int32_t interval);
    TMessageCode ViewCircle(const QString& text, int32_t interval);
    // Writes text along path (at least two points) in glyphs of the current
    // size; with repeat the text is repeated until the path is used up.
    // shown gets the text cut to what was laid out.
    TMessageCode CurveTextOut(const QString& text, const std::vector<QPoint>& path, int32_t interval, bool repeat,
        QString* shown = nullptr);

    // The glyph records of text. The leading glyphs of GlyphList up to the
    // earlier caret that show the same characters move into the new list
    // whole (their entries in GlyphList are left empty); later unchanged
    // glyphs give it their bitmaps.
    TGlyphList MakeTextList(const QString& text);
    void ClearGlyphList()
    {
        GlyphList.clear();
        penStamp_ = 0;
    }

private:
    // The number of leading glyphs of GlyphList MakeTextList moves over whole;
    // at gets the index in text after them.
    size_t keptGlyphCount(const QString& text, qsizetype* at) const;
    TGlyphList makeTextList(const QString& text, size_t kept, qsizetype at);
    bool pensHold(int32_t interval) const;
    bool beginAccess(bool undoRead);
    // Opens what erasing glyphs needs: line access unless they are erased
    // in place.
    bool beginErase();
    void endAccess();
    // After a failed layout: the glyphs MakeTextList moved out of GlyphList
    // go back.
    void putBackMovedGlyphs(TGlyphList& list);
    bool selectBeforeState();
    TMessageCode renderGlyph(TTextGlyph& glyph, double angle);
    void cursorFromPen(double x, double y, double a);
    void cursorOnCircle(double a, double radius);
    void drawOnCircle(const TTextGlyph& glyph, QPoint centre, double a, double radius, bool erase);
    // The stamp the pens of GlyphList carry (0: they are not known) and the
    // base line and interval they were reckoned for.
    uint32_t penStamp_ = 0, lastPenStamp_ = 0;
    QString laidText_;  // the text GlyphList shows while penStamp_ is set
    QPoint penP1_, penP2_;
    int32_t penInterval_ = 0;
    int accessCount_ = 0;
    bool imageOpen_ = false, maskOpen_ = false, undoOpen_ = false, undoMaskOpen_ = false;
};
