// Mouse input and pixel reading for the picker tests.
#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <cstdint>

namespace picker_test {

// On a press Qt lists the button both as the cause and among those held, so it is passed twice.
// sendEvent delivers at once, which lets the event live on the stack and means the handlers have
// run on return.
inline void press(QWidget& w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(at), QPointF(w.mapToGlobal(at)), button, button,
        Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &event);
}

inline void move(QWidget& w, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // A move has no causing button; what is held goes in the buttons set alone.
    QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(w.mapToGlobal(at)), Qt::NoButton, buttons, modifiers);
    QCoreApplication::sendEvent(&w, &event);
}

inline void release(QWidget& w, QPoint at)
{
    // The held set describes the state after the release, so it is empty.
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(at), QPointF(w.mapToGlobal(at)), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &event);
}

// What the widget draws, as 0x00RRGGBB per pixel.
inline QImage render(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Format_RGB32 reads back with a top byte of 0xFF, which the mask removes to allow comparison with
// rgb().
inline uint32_t rgbAt(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

inline uint32_t rgb(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

} // namespace picker_test
