// Shift+X and Shift+Z while drawing: the First Point button's closing of the
// newest path, and the Backspace step that takes the last segment back.
#include "vectortool/VectorForm.h"

#include <QPushButton>

namespace {

constexpr int BackspaceKey = 0x08;

} // namespace

bool TVectorForm::drawingShiftKey(int key, Qt::KeyboardModifiers shift)
{
    if (ToolMode != 1 || !(shift & Qt::ShiftModifier))
        return false;
    if (key == 'X' && btFirstPoint && btFirstPoint->isEnabled()) {
        btFirstPoint->click();
        return true;
    }
    if (key == 'Z') {
        MainImageKeyDown(BackspaceKey, Qt::NoModifier);
        return true;
    }
    return false;
}
