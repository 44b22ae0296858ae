// The canvas in object mode (Object Edit and the object tools): a click
// selects the topmost object under the pointer (its group too unless Direct
// Select is held), Shift-click adds or removes, a drag on empty canvas
// selects the objects in the frame (touching it with Alt), a drag on a
// selected object moves the selection, the arrow keys nudge it. It also
// runs the object commands of the popup menu on the bound window.
#pragma once

#include "vector/VecObjectEditor.h"

#include <QPoint>
#include <QRect>
#include <functional>

class QPainter;
class TMainImageForm;
struct TVecPaintSettings;

class TVectorObjectMode {
public:
    explicit TVectorObjectMode(TVecToolValues& tool) : tool_(tool) {}

    // The editor of the window's list on its current layer.
    TVecObjectEditor EditorOf(TMainImageForm& form);

    void MouseDown(TMainImageForm& form, Qt::KeyboardModifiers shift, int x, int y);
    void MouseMove(TMainImageForm& form, int x, int y);
    void MouseUp(TMainImageForm& form, Qt::KeyboardModifiers shift, int x, int y);
    // Arrow keys (Windows codes 37 to 40) move the selection 1 pixel, 5
    // with Shift; false for other keys.
    bool ArrowKey(TMainImageForm& form, int key, Qt::KeyboardModifiers shift);
    // The handles and, while a frame is dragged, the frame.
    void Paint(QPainter& painter, const TVecPaintSettings& settings, TMainImageForm& form);
    // Outside the object tools: the outline and handles of the path that a
    // text being edited follows, when it follows one.
    void PaintEditedTextPath(QPainter& painter, const TVecPaintSettings& settings, TMainImageForm& form);
    bool Dragging() const { return pressed_; }
    void Cancel(TMainImageForm* form);

    // Direct Select is held: a click picks one member of a group.
    bool DirectSelect = false;
    // Called after every change of the objects or the selection; modified
    // is false when only the selection changed.
    std::function<void(bool modified)> Changed;

private:
    // True when the selection moved.
    bool finishMove(TMainImageForm& form);
    void changed(bool modified);

    TVecToolValues& tool_;
    bool pressed_ = false;
    bool moving_ = false;
    QPoint from_;
    QPoint to_;
};
