// What the tool palette reads of and does to the active canvas and the main
// window: the canvas state the button rules take, the steps around closing a
// tool, and where tool windows go.
#include "tools/MainMenu.h"

#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"
#include "views/VQRuler2D.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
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

// The menu the canvas panel shows on a right click: the active tool's, or
// the palette's own.
class TCanvasPopup : public QObject {
public:
    explicit TCanvasPopup(QWidget* panel) : QObject(panel)
    {
        setObjectName(QStringLiteral("CanvasPopup"));
        panel->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(panel, &QWidget::customContextMenuRequested, this, [this, panel](const QPoint& at) {
            // A tool may have opened its menu on the press already, or
            // taken the click as its own action.
            TToolForm* tool = MainMenuForm ? ToolFormOf(MainMenuForm->ActiveToolId) : nullptr;
            if (Menu && !Menu->isVisible() && (!tool || tool->RightClickOpensCanvasPopup()))
                Menu->popup(panel->mapToGlobal(at));
        });
    }
    QPointer<QMenu> Menu;
};

TCanvasPopup* canvasPopup(const TMainImageForm* canvas)
{
    if (!canvas || !canvas->Panel)
        return nullptr;
    QObject* child = canvas->Panel->findChild<QObject*>(QStringLiteral("CanvasPopup"), Qt::FindDirectChildrenOnly);
    return dynamic_cast<TCanvasPopup*>(child);
}

} // namespace

QMenu* CanvasPopupMenu(const TMainImageForm* canvas)
{
    const TCanvasPopup* popup = canvasPopup(canvas);
    return popup ? popup->Menu.data() : nullptr;
}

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
    state.RepeatActive = canvas->IsRepeat;
    state.OnRepeatLayer = canvas->CurrentLayerNo == canvas->RepeatLayerNo;
    state.WorkAreaRegion = canvas->WorkArea && canvas->WorkArea->Mask;
    state.VectorMode = canvas->VectorMode;
    state.VectorFormExists = ToolFormOf(tiVector) != nullptr;
    state.ReflectionRunning = view->Reflection && canvas->Reflection;
    state.OutlineHoldsMove = ActiveToolId == tiWindow && OutlineHoldsMove && OutlineHoldsMove();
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

// The ruler leaves its guide cursor; a pending enlarge mark goes with its label.
void TMainMenuForm::canvasBeforeClose()
{
    TMainImageForm* canvas = activeCanvas();
    if (!canvas)
        return;
    if (canvas->Ruler && canvas->Ruler->testAttribute(Qt::WA_SetCursor))
        canvas->Ruler->unsetCursor();
    if (canvas->TempLabelShown) {
        if (canvas->TempLabel)
            canvas->TempLabel->hide();
        canvas->TempLabelShown = false;
        canvas->iMainImage->Invalidate();
    }
}

void TMainMenuForm::canvasUpdatePenOptions()
{
    if (TMainImageForm* canvas = activeCanvas())
        canvas->UpdatePenOptions();
}

void TMainMenuForm::canvasAfterClose()
{
    TMainImageForm* canvas = activeCanvas();
    if (!canvas)
        return;
    Hooks::Overview().SetImage(canvas->iMainImage);
    Hooks::LayerWindow().UpdateLayerList();
    bindCanvasPopup(PopupMenu1);
}

// A canvas that holds a 3D document is repainted on the key under Esc.
void TMainMenuForm::canvasKey192(int key)
{
    TMainImageForm* canvas = activeCanvas();
    if (key == 192 && canvas && canvas->N3D)
        canvas->iMainImage->Invalidate();
}

void TMainMenuForm::canvasExitBackGround()
{
    if (TMainImageForm* canvas = activeCanvas())
        canvas->ExitBackGround();
}

void TMainMenuForm::canvasDropFreeTransform()
{
    if (TMainImageForm* canvas = activeCanvas()) {
        // The canvas's own overlays again in place of the transform's.
        canvas->InstallViewPainters();
        canvas->iMainImage->Invalidate();
    }
}

void TMainMenuForm::canvasLeaveTransformRegion()
{
    TMainImageForm* canvas = activeCanvas();
    if (!canvas)
        return;
    canvas->iMainImage->unsetCursor();
    if (canvas->RectTrackerShown) {
        canvas->RectTrackerShown = false;
        canvas->iMainImage->Invalidate();
    }
}

void TMainMenuForm::canvasClearRepeatFlag()
{
    if (TMainImageForm* canvas = activeCanvas())
        canvas->IsRepeat = false;
}

void TMainMenuForm::canvasDrawRepeat()
{
    if (TMainImageForm* canvas = activeCanvas())
        canvas->DrawRepeat(false, true, true);
}

int TMainMenuForm::canvasUnit() const
{
    const TMainImageForm* canvas = activeCanvas();
    return canvas ? canvas->UnitType : 0;
}

void TMainMenuForm::bindCanvasPopup(QMenu* menu)
{
    TMainImageForm* canvas = activeCanvas();
    if (!canvas || !canvas->Panel)
        return;
    TCanvasPopup* popup = canvasPopup(canvas);
    if (!popup)
        popup = new TCanvasPopup(canvas->Panel);
    popup->Menu = menu;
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

// The main window's hidden focus control takes the keyboard, so that
// shortcuts reach the main window.
void TMainMenuForm::focusMainWindow()
{
    QWidget* main = parentWidget();
    if (!main)
        return;
    QWidget* sink = main->findChild<QWidget*>(QStringLiteral("FocusSink"), Qt::FindDirectChildrenOnly);
    (sink ? sink : main)->setFocus(Qt::OtherFocusReason);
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
