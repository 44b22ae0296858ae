// Mouse and keyboard of the palette grid. The grid wants the arrow keys and
// typed characters for itself (its key events never reach the parent);
// Tab, Return and Escape keep their usual meaning in the enclosing form.
#include "colour_controls/DIB256Palette.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

// Turns mouse and key events of the grid into a chosen cell and into signals for its owner. Each
// handler settles whether the event is accepted before it emits a signal that carries it, so a
// connected slot sees that state and can still change it. The flag leftPressed_ lives from
// HandlePress to the release and decides whether the release counts as a click.
bool IsArrowKey(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// Tab, Return and Escape carry control characters, which isPrint rejects; a space counts as
// printable.
bool IsCharacter(const QKeyEvent* event)
{
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

} // namespace

void TDIB256Palette::HandlePress(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        SetChoiceIndex(uint8_t(MouseCoord(at.x(), at.y())));
        leftPressed_ = true;
    }
    if (focusPolicy() & Qt::TabFocus)
        setFocus(Qt::MouseFocusReason);
    update();
    event->accept();
    emit OnMouseDown(this, event);
}

void TDIB256Palette::mousePressEvent(QMouseEvent* event) { HandlePress(event); }

void TDIB256Palette::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit OnDblClick(this);
    // Qt sends this event in place of the second press, so without this call leftPressed_ would
    // stay false and the second release would emit no OnClick.
    HandlePress(event);
}

void TDIB256Palette::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    cursorIndex_ = uint8_t(MouseCoord(at.x(), at.y()));
    emit OnCursorIndexChange(this);
    event->accept();
    emit OnMouseMove(this, event);
}

void TDIB256Palette::mouseReleaseEvent(QMouseEvent* event)
{
    const bool clicked = event->button() == Qt::LeftButton && leftPressed_
        && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        leftPressed_ = false;
    event->accept();
    emit OnMouseUp(this, event);
    if (clicked)
        emit OnClick(this);
}

void TDIB256Palette::wheelEvent(QWheelEvent* event)
{
    // Ignored before the signal, so the wheel goes on to the parent unless a slot accepts it.
    event->ignore();
    emit OnMouseWheel(this, event);
}

void TDIB256Palette::keyPressEvent(QKeyEvent* event)
{
    const bool wanted = IsArrowKey(event->key()) || IsCharacter(event);
    event->setAccepted(wanted);
    emit OnKeyDown(this, event);
    if (IsCharacter(event))
        emit OnKeyPress(this, event);
}

void TDIB256Palette::keyReleaseEvent(QKeyEvent* event)
{
    event->setAccepted(IsArrowKey(event->key()) || IsCharacter(event));
    emit OnKeyUp(this, event);
}
