// Motif copies along a path: an object with children is a motif path, and
// copies of its children (scaled about the motif centre) stand at equal
// distances along its own Bezier path, each turned to follow the path. The
// layout is shared by every renderer; each copy is drawn by the object
// painter under the renderer's mapping.
#pragma once

#include "vector/VecArea.h"
#include "vector/VecData.h"

#include <QPointF>
#include <functional>
#include <vector>

class QColor;
class TVecPainter;

// The motif edits of the vector tool window that a layout sets.
enum class TMotifEdit { Count, Gap, Scale };
// Set by the vector tool window while it is open (cleared when it closes).
using TMotifEditCallback = std::function<void(TMotifEdit edit, double value)>;
void SetMotifEditCallback(TMotifEditCallback callback);

// The count rule of the layout: the screen and picture renderers', or the
// repeated print's (which writes count and gap back in every mode).
enum class TMotifCountRule { Drawing, Print };

struct TMotifLayout {
    double Length = 0;
    // n + 1 positions (document pixels) and tangent angles (radians);
    // copies stand at 0 .. n - 1. Empty: nothing is drawn.
    std::vector<QPointF> Positions;
    std::vector<double> Angles;
    int CopyCount() const { return Positions.empty() ? 0 : int(Positions.size()) - 1; }
};

// The cached sampling of a motif path: its geometry when measured, and the
// layout for the last copy count.
struct TMotifPlacement {
    std::vector<QPointF> Points;
    int32_t Count = 0;
    uint8_t Closed = 0;
    TMotifLayout Layout;
};

// The copy count for a path of this length by MotifMode (an unknown mode
// counts as a fixed count), writing MotifGap / MotifCount and zero settings
// back to the object and to the open tool window.
int MotifCopyCount(TVecData& object, double length, TMotifCountRule rule);
// The positions of the copies of a motif path (from the object's cache,
// rebuilt when its path changed).
const TMotifLayout& LayoutMotif(TVecData& object, TMotifCountRule rule = TMotifCountRule::Drawing);

// Work copies of the children: each made with the child's layer key, its
// Selected flag, and its points scaled about the motif centre.
class TMotifCopies {
public:
    explicit TMotifCopies(const TVecData& object);
    int Size() const { return int(copies_.size()); }
    // Copy i moved to position k of the layout and turned by its angle,
    // Bounds recomputed.
    TVecData& Placed(int i, const QPointF& position, double angle);

private:
    const TVecData& object_;
    TVecList copies_;
    std::vector<std::vector<QPointF>> base_;  // the scaled points of each copy
};

// Draws the copies of a motif path in their colours with the painter; only
// copies on layerKey; VecFlagStripFills draws them as black outlines.
// Copies of a Selected motif move with it while a selection is moved.
void DrawMotifCopies(TVecPainter& painter, TVecData& object, int32_t layerKey, int flags = 0,
    TMotifCountRule rule = TMotifCountRule::Drawing);
// The coverage of the copies in one colour.
void DrawMotifCopiesMask(TVecPainter& painter, TVecData& object, int32_t layerKey, const QColor& color);

// Draws the object, or its motif copies when it has children.
void DrawObjectOrMotif(TVecPainter& painter, TVecData& object, int32_t layerKey, int flags = 0);
