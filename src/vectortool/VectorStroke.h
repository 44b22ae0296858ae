// The object a canvas stroke of the vector tool is making: anchors of a line
// or curve placed by clicks, a box dragged for a rectangle or ellipse, or
// the points of a free-hand drag fitted into Bezier segments on release.
// Every result is a Bezier path (kind 1) in document pixels.
#pragma once

#include "vector/VecData.h"

#include <QPointF>
#include <cstdint>
#include <memory>
#include <vector>

// The tool types the canvas draws with.
enum TVectorToolType : uint8_t {
    vtLine = 1,
    vtCurve = 2,
    vtSquare = 3,
    vtRectangle = 4,
    vtCircle = 5,
    vtEllipse = 6,
    vtFreeDraw = 8,
};

// A click this close (document pixels) to the first anchor closes the path.
constexpr double CloseDistance = 5.0;

class TVectorStroke {
public:
    struct Anchor {
        QPointF At;
        QPointF In;  // handle towards the previous anchor
        QPointF Out;  // handle towards the next anchor
    };

    bool Empty() const { return anchors_.empty() && free_.empty() && !boxing_; }
    void Clear();

    // Line and curve: a new anchor (handles on it).
    void AddAnchor(const QPointF& at);
    // Curve: dragging from the last anchor pulls its handles (out towards
    // the pointer, in mirrored).
    // Without tangent the anchor keeps no outgoing handle: the next segment
    // leaves it straight, a corner.
    void PullHandles(const QPointF& towards, bool tangent = true);
    bool NearFirstAnchor(const QPointF& at) const;
    // Takes the last anchor back (the last segment of the line or curve
    // under way); false when there was none.
    bool RemoveLastAnchor();
    int AnchorCount() const { return int(anchors_.size()); }
    const std::vector<Anchor>& Anchors() const { return anchors_; }

    // Rectangle and ellipse: the box from the press to the pointer; with
    // square set its shorter side follows the longer one.
    void StartBox(const QPointF& at);
    void DragBox(const QPointF& to, bool square);
    bool Boxing() const { return boxing_; }
    QPointF BoxFrom() const { return boxFrom_; }
    QPointF BoxTo() const { return boxTo_; }

    // Free drawing: the pointer's track.
    void AddFreePoint(const QPointF& at);

    // The object made so far: a path through the anchors (straight
    // segments get handles at 1/3 and 2/3), closed when asked; a rectangle
    // or ellipse of the box; the fitted free-hand track. None when it holds
    // too little for an object. rubber adds a segment to the pointer;
    // anchors limits the path to the first ones placed.
    std::unique_ptr<TVecData> MakePath(int32_t layerKey, bool closed, const QPointF* rubber = nullptr,
        size_t anchors = SIZE_MAX) const;
    std::unique_ptr<TVecData> MakeBox(int32_t layerKey, bool ellipse) const;
    // tolerance: the fitter's, in pixels; a larger one gives fewer segments.
    std::unique_ptr<TVecData> MakeFree(int32_t layerKey, int16_t tolerance = 1) const;

private:
    std::vector<Anchor> anchors_;
    std::vector<QPointF> free_;
    bool boxing_ = false;
    QPointF boxFrom_;
    QPointF boxTo_;
};

// A kind-1 object of count segments from points (3 * count + 1 of them).
std::unique_ptr<TVecData> MakeBezierObject(int32_t layerKey, const std::vector<QPointF>& points, bool closed);
