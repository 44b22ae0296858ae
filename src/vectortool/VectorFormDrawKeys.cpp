// The keys of the drawing panel: Shift+X closes the newest path back to its
// first point, Shift+Z takes the last segment of the line under way back,
// Ctrl+Alt turns fill-on-draw on and off; and the arrow keys that nudge the
// selected points under the point tools.
#include "vectortool/VectorForm.h"

#include "vector/VecPathPoints.h"
#include "vector/VecPatternMask.h"
#include "vectortool/VectorPointMode.h"
#include "viewer/MainImage.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

constexpr int DrawKeyShift = 16;
constexpr int DrawKeyAlt = 18;
constexpr int DrawKeyLeft = 37;
constexpr int DrawKeyDown = 40;

bool drawKeysPointsPicked(const TVecList& objects)
{
    for (const auto& object : objects)
        if (object->Selected)
            for (int i = 0; i <= 3 * object->Count; ++i)
                if (IsPointFlagged(*object, i))
                    return true;
    return false;
}

} // namespace

bool TVectorForm::drawingShiftKey(int key, Qt::KeyboardModifiers shift)
{
    if (ToolMode != 1)
        return false;
    if (shift & Qt::ShiftModifier) {
        QPushButton* button = key == 'X' ? btFirstPoint : key == 'Z' ? btDeletePoint : nullptr;
        if (button) {
            if (button->isEnabled())
                button->click();
            return true;
        }
    }
    if (shift & Qt::ControlModifier) {
        if (key == DrawKeyAlt && cbFill->isEnabled())
            cbFill->toggle();
        return key == DrawKeyShift || key == DrawKeyAlt;
    }
    return false;
}

bool TVectorForm::pointArrowKey(int key, Qt::KeyboardModifiers shift)
{
    if (ToolMode != 3 || !form_ || key < DrawKeyLeft || key > DrawKeyDown)
        return false;
    if (!drawKeysPointsPicked(form_->VectorObjects()))
        return true;
    const int step = (shift & Qt::ShiftModifier) ? 5 : 1;
    const int dx[] = { -step, 0, step, 0 };
    const int dy[] = { 0, -step, 0, step };
    // Each step is one undo step; a step held to nothing at the reader's
    // reach is none.
    TVecPointEditor edit = TVectorPointMode::EditorOf(*form_);
    const QPoint by = edit.HeldInReach(dx[key - DrawKeyLeft], dy[key - DrawKeyLeft], true);
    if (by.isNull())
        return true;
    edit.RecordSelectedPaths();
    edit.MoveSelectedPoints(by.x(), by.y(), true);
    // A key step is a whole move: patterns show at the new outlines.
    ResumePatterns(form_->VectorObjects());
    objectsChanged();
    return true;
}
