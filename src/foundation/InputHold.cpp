#include "foundation/InputHold.h"

#include <QCoreApplication>
#include <QEvent>

TInputHold::TInputHold()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

TInputHold::~TInputHold()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // What the window system queued during the work reaches the filter now.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    app->removeEventFilter(this);
}

bool TInputHold::IsUserInput(const QEvent& event)
{
    switch (event.type()) {
    // Presses start commands; releases pass, so a key or button held down
    // when the work began is not left down for the widget that saw it go.
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

bool TInputHold::eventFilter(QObject* watched, QEvent* event)
{
    (void)watched;
    return IsUserInput(*event);
}
