#include "combo/FreeFramePlace.h"

#include "foundation/StatusBar.h"
#include "viewer/MainForm.h"
#include "viewer/ToolWindowPlaces.h"

#include <QApplication>
#include <QMdiArea>
#include <QMenuBar>

#include <algorithm>

namespace {

// What the colour-way windows leave at least of the frame's width to the
// tool windows standing beside them.
constexpr int ToolColumnWidth = 267;

} // namespace

QRect FreeFramePlace(const std::function<int()>& paletteWidth)
{
    if (!MainForm)
        return QRect();
    // The frame's workspace, or its client area below the menu bar and
    // above the status bar.
    QRect free;
    const QWidget* workspace = MainForm->ClientArea ? MainForm->ClientArea->viewport() : nullptr;
    if (workspace && workspace->isVisible() && MainForm->ToolPlaces) {
        free = MainForm->ToolPlaces->DocumentArea(QRect(workspace->mapToGlobal(QPoint(0, 0)), workspace->size()));
    } else {
        const int menu = MainForm->menuBar() && MainForm->menuBar()->isVisible() ? MainForm->menuBar()->height() : 0;
        const int status = MainForm->StatusBar && MainForm->StatusBar->isVisible() ? MainForm->StatusBar->height() : 0;
        const int palette = paletteWidth ? paletteWidth() : -1;
        // Beside the tool palette when there is one.
        const int left = palette >= 0 ? palette + 4 : 0;
        free = QRect(MainForm->mapToGlobal(QPoint(left, menu)), QSize(MainForm->width() - left, MainForm->height() - menu - status - 4));
    }
    free.setWidth(std::min(free.width(), MainForm->width() - ToolColumnWidth));
    return free;
}

QMargins ToolWindowFrame()
{
    // Until a window has been on screen its frame is not known: the
    // thickest of the tool windows' frames stands for it.
    QMargins frame;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowType() != Qt::Tool)
            continue;
        const QRect outer = window->frameGeometry(), inner = window->geometry();
        frame = QMargins(std::max(frame.left(), inner.left() - outer.left()), std::max(frame.top(), inner.top() - outer.top()),
            std::max(frame.right(), outer.right() - inner.right()), std::max(frame.bottom(), outer.bottom() - inner.bottom()));
    }
    return frame;
}

void PlaceInFreeFramePart(QWidget& window, const std::function<int()>& paletteWidth)
{
    if (!MainForm)
        return;
    const QRect free = FreeFramePlace(paletteWidth);
    // The window manager's frame goes round the inside. A created window is
    // moved by its inside, so the inside goes where it stands once the
    // frame is drawn round it.
    const QMargins frame = ToolWindowFrame();
    if (!window.testAttribute(Qt::WA_WState_Created))
        window.winId();
    window.move(free.topLeft() + QPoint(frame.left(), frame.top()));
    window.resize(free.size().shrunkBy(frame).expandedTo(window.minimumSizeHint()));
}
