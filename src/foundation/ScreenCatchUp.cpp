#include "foundation/ScreenCatchUp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace {

// Closes further apart than this belong to different moments: by the next
// one, the event loop has long repainted what the earlier ones uncovered.
constexpr qint64 BurstMs = 2000;
// The longest wait for the window manager and the server.
constexpr qint64 MaxWaitMs = 500;

class ClosedPlaces : public QObject {
public:
    // Where windows closed and nothing of the program has been exposed
    // since, in global coordinates.
    QRegion Stale;

    void Forget() { Stale = QRegion(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->isWindow()) {
                if (!lastClose_.isValid() || lastClose_.elapsed() > BurstMs)
                    Stale = QRegion();
                Stale += widget->frameGeometry();
                lastClose_.start();
            }
        } else if (event->type() == QEvent::Expose && !Stale.isEmpty()) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window && window->isTopLevel() && window->isExposed()) {
                QT_WARNING_PUSH
                QT_WARNING_DISABLE_DEPRECATED
                // The exposed part: the event's region is the window system's.
                const QRegion exposed = static_cast<QExposeEvent*>(event)->region();
                QT_WARNING_POP
                Stale -= exposed.translated(window->geometry().topLeft());
            }
        }
        return false;
    }

private:
    QElapsedTimer lastClose_;
};

QPointer<ClosedPlaces> places;

// What of region lies on the program's visible windows on a screen: the
// part that is exposed to the program again.
QRegion onOwnWindows(const QRegion& region)
{
    QRegion own;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            own += top->geometry();
    QRegion screens;
    for (QScreen* screen : QGuiApplication::screens())
        screens += screen->geometry();
    return region & own & screens;
}

} // namespace

void WatchClosingWindows(QApplication& application)
{
    if (places)
        return;
    places = new ClosedPlaces;
    places->setParent(&application);
    application.installEventFilter(places);
}

void CatchUpScreen(QWidget* window)
{
    while (QWidget* popup = QApplication::activePopupWidget())
        if (!popup->close())
            break;
    std::vector<QPointer<QWidget>> repainted;
    if (window)
        repainted.emplace_back(window);
    if (places && !places->Stale.isEmpty()) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != window && top->isVisible() && places->Stale.intersects(top->geometry()))
                repainted.emplace_back(top);
        // Elsewhere the closed window's picture goes with the window.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            QElapsedTimer waited;
            waited.start();
            while (!onOwnWindows(places->Stale).isEmpty() && waited.elapsed() < MaxWaitMs) {
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents
                        | QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers,
                    10);
                QThread::msleep(1);
            }
        }
        places->Forget();
    }
    for (const QPointer<QWidget>& top : repainted)
        if (top && top->isVisible())
            top->repaint();
}
