// The element protocol of a worksheet. Every kind draws itself three ways:
// PaintPage the fixed form into the sheet's page image (no view offset),
// PaintDesign the layout view, PaintContent the filled-in values over the
// page image. An element whose HandleCode is not 0 is tracking: its design
// and content drawing show only the rubber band until the view ends the drag.
#pragma once

#include "print/DocTypes.h"

#include <array>
#include <cstdint>

class QPainter;
class TFstReader;
class TFstWriter;

class VQDocObject {
public:
    virtual ~VQDocObject() = default;
    virtual TDocFont* GetFont() { return nullptr; }

    VQDocObject* Parent = nullptr;  // not owned
    TDocRect Rect;  // relative to the parent's top-left for a child element
};

class VQDocElement : public VQDocObject {
public:
    VQDocElement(VQDocObject* owner, uint8_t kind, const TDocRect& rect);

    virtual void DrawTracking(QPainter& dc, const ViewStatus& view);
    virtual void PaintPage(QPainter& dc) {}
    virtual void PaintDesign(QPainter& dc, const ViewStatus& view, bool selected) = 0;
    // context: the sheet in the run view, the element itself when printing.
    virtual void PaintContent(VQDocObject* context, QPainter& dc, int language, bool selected, bool printing,
        const ViewStatus& view)
    {
    }
    virtual bool LoadFromFile(TFstReader& file, uint32_t version) = 0;
    virtual bool SaveToFile(TFstWriter& file) = 0;
    virtual bool PtIn(int32_t x, int32_t y);
    virtual uint8_t HitHandle(int32_t x, int32_t y);
    virtual void Track(int32_t x, int32_t y);
    virtual void BeginTrack(int32_t x, int32_t y);
    void MoveTrack(QPainter& dc, const ViewStatus& view, int32_t x, int32_t y);
    virtual void EndTrack();

    bool Tracking() const { return HandleCode != hcNone; }
    // The design view's steps before a kind's own drawing: false when the
    // element is tracking (only the rubber band was drawn).
    bool PaintDesignFrame(QPainter& dc, const ViewStatus& view, bool selected);
    void DrawOwnBorder(QPainter& dc, const TDocRect& rect) const;
    // Rect in the parent's frame of reference, minus the view origin.
    TDocRect ViewRect(const ViewStatus& view) const;
    TDocRect PageRect() const;
    TDocPoint ViewPoint(const ViewStatus& view, TDocPoint p) const;

    TDocPoint DownPoint;
    TDocRect TrackRect;
    std::array<TDocPoint, 3> TrackPoints {};
    uint8_t Kind = 0;
    uint8_t HandleCode = hcNone;
    uint8_t BorderStyle = 0;
    uint32_t BorderColor = 0;

protected:
    virtual void DrawMarks(QPainter& dc, const TDocRect& rect);
};

// The eight-handle rule shared by the kinds.
uint8_t HitEightHandles(const TDocRect& r, int32_t x, int32_t y);
// A handle at (hx, hy) is hit within hx - 2 <= x < hx + 3, likewise in y.
inline bool InHandleWindow(int32_t h, int32_t v) { return h - 2 <= v && v < h + 3; }
