// The canvas under the point tools: Direct Select picks an anchor or handle
// (Shift adds) and drags the picked points, an anchor's handles with it;
// Convert Direction pulls symmetric handles out of an anchor, a click
// makes it a corner; Point Add inserts an anchor where the selected path's
// stroke is clicked; Point Delete removes the clicked anchor; the Knife
// opens the clicked path there; Vector Point Irregular picks the anchors
// inside a free-hand lasso.
#pragma once

#include "vector/VecPointEditor.h"

#include <QPoint>
#include <QPointF>
#include <functional>
#include <vector>

class QPainter;
class TMainImageForm;
struct TVecPaintSettings;

constexpr int DirectSelectTool = 51;
constexpr int ConvertDirectionTool = 52;
constexpr int PointAddTool = 53;
constexpr int PointDeleteTool = 54;
constexpr int KnifeTool = 55;
constexpr int PointLassoTool = 56;

class TVectorPointMode {
public:
    static TVecPointEditor EditorOf(TMainImageForm& form);

    void MouseDown(TMainImageForm& form, int tool, Qt::KeyboardModifiers shift, int x, int y);
    void MouseMove(TMainImageForm& form, int x, int y);
    void MouseUp(TMainImageForm& form, int x, int y);
    // The lasso while it is drawn.
    void Paint(QPainter& painter, const TVecPaintSettings& settings) const;
    void Cancel();
    bool Dragging() const { return pressed_; }

    // Called after every change of the objects, their points or the
    // selection; modified is false when only the picks changed.
    std::function<void(bool modified)> Changed;

private:
    void directSelectDown(TMainImageForm& form, bool add, const QPointF& at);
    void changed(TMainImageForm& form, bool modified);

    int tool_ = 0;
    bool pressed_ = false;
    bool moved_ = false;
    bool add_ = false;
    QPoint last_;
    int object_ = -1;
    int point_ = -1;
    std::vector<QPointF> lasso_;
};
