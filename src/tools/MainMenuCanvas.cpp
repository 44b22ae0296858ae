// What the tool palette reads of and does to the active canvas and the main
// window: the canvas state the button rules take, the steps around closing a
// tool, and where tool windows go.
#include "tools/MainMenu.h"

#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

namespace {

TMainImageForm* activeCanvas()
{
    return MainImageForm && MainImageForm->iMainImage ? MainImageForm : nullptr;
}

// The main window's menus the grouping workspace switches off, by object name.
constexpr const char* MainMenus[] = { "FileItem", "EditItem", "CaptureItem", "ImageItem", "ViewItem", "WindowItem",
    "HelpItem" };

// A menu or menu item of the main window (the palette's owner), by object name.
QAction* mainAction(const QWidget* main, const char* name)
{
    if (!main)
        return nullptr;
    const QString objectName = QString::fromLatin1(name);
    if (auto* menu = main->findChild<QMenu*>(objectName))
        return menu->menuAction();
    return main->findChild<QAction*>(objectName);
}

} // namespace

TCanvasToolState TMainMenuForm::canvasState() const
{
    TCanvasToolState state;
    TMainImageForm* canvas = activeCanvas();
    if (!canvas)
        return state;
    VQLayerImage* view = canvas->iMainImage;
    state.HasCanvas = true;
    state.BitsPerPixel = view->CurrentBitmap ? view->CurrentBitmap->BitsPerPixel : 0;
    state.LayerCount = view->LayerCount();
    state.RepeatActive = canvas->RepeatActive;
    state.OnRepeatLayer = canvas->CurrentLayer == canvas->RepeatLayer;
    state.WorkAreaRegion = canvas->WorkArea && canvas->WorkArea->Mask;
    return state;
}

int TMainMenuForm::canvasDepth() const
{
    const TMainImageForm* canvas = activeCanvas();
    const TUnionBitmap* image = canvas ? canvas->iMainImage->CurrentBitmap : nullptr;
    return image ? image->BitsPerPixel : 0;
}

bool TMainMenuForm::canvasHasWorkArea() const
{
    return canvasState().WorkAreaRegion;
}

bool TMainMenuForm::canvasRepeatsOnCurrentLayer() const
{
    const TCanvasToolState state = canvasState();
    return state.RepeatActive && state.OnRepeatLayer;
}

void TMainMenuForm::canvasBeforeClose() {}

void TMainMenuForm::canvasUpdatePenOptions() {}

void TMainMenuForm::canvasAfterClose()
{
    if (activeCanvas())
        bindCanvasPopup(PopupMenu1);
}

void TMainMenuForm::canvasKey192(int) {}

void TMainMenuForm::canvasExitBackGround() {}

void TMainMenuForm::canvasDropFreeTransform()
{
    if (TMainImageForm* canvas = activeCanvas()) {
        canvas->iMainImage->OnPaintDirectly = nullptr;
        canvas->iMainImage->update();
    }
}

void TMainMenuForm::canvasLeaveTransformRegion()
{
    if (TMainImageForm* canvas = activeCanvas())
        canvas->iMainImage->unsetCursor();
}

void TMainMenuForm::canvasClearRepeatFlag()
{
    if (TMainImageForm* canvas = activeCanvas())
        canvas->RepeatActive = false;
}

void TMainMenuForm::canvasDrawRepeat() {}

int TMainMenuForm::canvasUnit() const
{
    return 0;
}

void TMainMenuForm::bindCanvasPopup(QMenu* menu)
{
    if (TMainImageForm* canvas = activeCanvas())
        canvas->setProperty("PopupMenu", QVariant::fromValue(static_cast<QObject*>(menu)));
}

// ---- the main window --------------------------------------------------------------------

void TMainMenuForm::setMainMenusEnabled(bool enabled)
{
    for (const char* name : MainMenus)
        setMainItemEnabled(name, enabled);
}

void TMainMenuForm::setMainItemEnabled(const char* name, bool enabled)
{
    if (QAction* action = mainAction(parentWidget(), name))
        action->setEnabled(enabled);
}

bool TMainMenuForm::mainItemEnabled(const char* name) const
{
    const QAction* action = mainAction(parentWidget(), name);
    return !action || action->isEnabled();
}

void TMainMenuForm::focusMainWindow()
{
    if (QWidget* main = parentWidget())
        main->setFocus(Qt::OtherFocusReason);
}

// ---- placing tool windows -------------------------------------------------------------

int TMainMenuForm::screenRows() const
{
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    return shown ? shown->geometry().height() : 768;
}

int TMainMenuForm::mainClientHeight() const
{
    if (const QWidget* main = parentWidget())
        return main->height();
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    return shown ? shown->availableGeometry().height() : 768;
}

// The palette's outer rectangle in the main window's client coordinates.
QRect TMainMenuForm::paletteRectInMain() const
{
    if (!isWindow())
        return geometry();
    const QWidget* main = parentWidget();
    const QPoint origin = main ? main->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
    return frameGeometry().translated(-origin);
}

void TMainMenuForm::moveInMain(QWidget* form, const QRect& rect)
{
    if (!form->isWindow()) {
        form->move(rect.topLeft());
        return;
    }
    const QWidget* main = form->parentWidget();
    const QPoint origin = main && main != this ? main->mapToGlobal(QPoint(0, 0))
        : parentWidget()                       ? parentWidget()->mapToGlobal(QPoint(0, 0))
                                               : QPoint(0, 0);
    form->move(rect.topLeft() + origin);
}
