// The palette popup's items that follow the canvas (work-area items, the
// full-colour capture item, the zoom and undo items), rebuilt at each
// opening, and the free transform of the work area with its own popup.
//
// Invariant: the items one opening adds sit at the top of PopupMenu1 and are
// all removed by the next opening before anything is added again.
#include "tools/MainMenu.h"

#include "foundation/MessageCode.h"
#include "imaging/Undo.h"
#include "imaging/WorkArea.h"
#include "tools/ToolFamilyHooks.h"
#include "tools/UndoForm.h"
#include "viewer/CaptureData.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPushButton>

namespace {

// Besides being looked up through StringTable.GetString, the texts for 71, 72 and 73 work as keys:
// PopupMenu1Popup finds the items of the previous opening by comparing their captions with these
// strings. An item must therefore be inserted and removed with the same text index.
constexpr int InvertRegionText = 71;
constexpr int TransformRegionText = 72;
constexpr int DeleteImageText = 73;
constexpr int ZoomText = 78;
constexpr int UndoText = 79;
constexpr int RedoText = 80;
constexpr int FreeTransformMissingText = 81;

// Used both as the item's caption and as the mark by which the next opening recognises and removes
// it, so both uses have to share this constant.
const QString CaptureOverwriteCaption = QStringLiteral("Capture Overwrite");

// A zoom as the fraction in/out: { 3, 2 } enlarges one and a half times, { 1, 16 } shrinks to a
// sixteenth.
struct ZoomPair {
    int in;
    int out;
};

// Ordered from the smallest ratio to the largest, which is also the order of the zoom menu. Each
// pair must be unique, because the items' object names are built from it.
constexpr ZoomPair ZoomPairs[] = {
    { 1, 16 }, { 1, 12 }, { 1, 8 }, { 1, 6 }, { 1, 4 }, { 1, 3 }, { 1, 2 }, { 2, 3 }, { 1, 1 },
    { 3, 2 }, { 2, 1 }, { 3, 1 }, { 4, 1 }, { 6, 1 }, { 8, 1 }, { 12, 1 }, { 16, 1 },
};

// Drops a denominator of 1: { 3, 1 } gives "Zoom : 3" and { 1, 1 } gives "Zoom : 1", while { 2, 3
// } gives "Zoom : 2/3".
QString zoomCaption(const ZoomPair& pair)
{
    if (pair.out == 1)
        return QStringLiteral("Zoom : %1").arg(pair.in);
    return QStringLiteral("Zoom : %1/%2").arg(pair.in).arg(pair.out);
}

// The tag, not the position in the menu, identifies the command: it goes into the object name and
// the "Tag" property, and FreeClick passes it to the tool. Entries can be reordered, but not
// renumbered on this side alone.
struct FreeItem {
    const char* caption;
    int tag;
};

// Separators stand where the tag is -1.
constexpr FreeItem FreeItems[] = {
    { "Copy", 9 }, { "Move", 10 }, { nullptr, -1 }, { "Free Transform", 0 }, { "Scale", 1 }, { "Rotate", 2 },
    { nullptr, -1 }, { "Rotate 180'", 3 }, { "Rotate 90' CW", 4 }, { "Rotate 90' CCW", 5 }, { nullptr, -1 },
    { "Flip Horizontal", 6 }, { "Flip Vertical", 7 }, { nullptr, -1 }, { "Move the central point", 8 },
};

// Tags 0 to 2 and tags 9 and 10 form two separate sets of checkable choices. The remaining tags, 3
// to 8, are plain commands without a mark.
bool inRadioGroup(int tag)
{
    return (tag >= 0 && tag <= 2) || tag == 9 || tag == 10;
}

// Valid for tags that pass inRadioGroup, where "at most 2" is enough to tell the two sets apart: 9
// and 10 match, 10 and 1 do not. A plain command such as 3 would wrongly count with 9 and 10, so
// callers filter first.
bool sameGroup(int a, int b)
{
    return (a <= 2) == (b <= 2);
}

// Returns the form only when it also has an image, so one null check on the result lets callers
// use iMainImage too.
TMainImageForm* popupCanvas()
{
    return MainImageForm && MainImageForm->iMainImage ? MainImageForm : nullptr;
}

// Being able to step is not enough: the active layer must also have at least one entry of its own.
// Without a canvas the answer is false.
bool canvasCanUndo()
{
    const TMainImageForm* canvas = popupCanvas();
    return canvas && canvas->CanUndoStep() && canvas->Undo->CountActiveLayerEntries() > 0;
}

bool canvasCanRedo()
{
    const TMainImageForm* canvas = popupCanvas();
    return canvas && canvas->CanRedoStep() && canvas->Undo->CountActiveLayerEntries() > 0;
}

// Looks for one captured piece of Kind 0, passing over empty slots in the list. On a full-colour
// canvas this decides whether the pattern fills can be chosen.
bool hasUserCapture()
{
    for (const auto& piece : CaptureList)
        if (piece && piece->Kind == 0)
            return true;
    return false;
}

// A direct child action of a menu, by object name.
QAction* itemOf(const QMenu* menu, const char* name)
{
    // Gives null for a missing menu as well as for an unknown name. enableItem and showItem accept
    // that null, so a menu lacking an item needs no special case in PopupMenu1Popup.
    return menu ? menu->findChild<QAction*>(QLatin1String(name)) : nullptr;
}

void enableItem(QAction* item, bool enabled)
{
    if (item)
        item->setEnabled(enabled);
}

void showItem(QAction* item, bool visible)
{
    if (item)
        item->setVisible(visible);
}

} // namespace

// The free transform counts as present when a factory is registered for it. Both ways in, the
// popup item and StartFreeTransform, ask here before they touch the work area or the active tool.
bool TMainMenuForm::FreeTransformBuilt()
{
    return bool(ToolFormFactories[size_t(tiFreeTransform)]);
}

// Appends the permanent zoom and undo submenus at the bottom of PopupMenu1, clear of the top where
// each opening adds and removes its own items.
void TMainMenuForm::buildPopupExtras()
{
    PopupMenu1->addSeparator();
    ZoomMenu = PopupMenu1->addMenu(StringTable.GetString(ZoomText));
    ZoomMenu->setObjectName(QStringLiteral("ZoomMenu"));
    ZoomMenu->menuAction()->setObjectName(QStringLiteral("ZoomMenu"));
    for (const ZoomPair& pair : ZoomPairs) {
        QAction* item = ZoomMenu->addAction(zoomCaption(pair));
        // PopupMenu1Popup reads the pair back out of this name, so the "Zoom" prefix of four
        // letters and the underscore are a format both places must keep.
        item->setObjectName(QStringLiteral("Zoom%1_%2").arg(pair.in).arg(pair.out));
        connect(item, &QAction::triggered, this, [this, pair] { zoomClick(pair.in, pair.out); });
    }
    UndoMenu = PopupMenu1->addMenu(StringTable.GetString(UndoText));
    UndoMenu->setObjectName(QStringLiteral("Undo2"));
    UndoMenu->menuAction()->setObjectName(QStringLiteral("Undo2"));
    Undo1 = UndoMenu->addAction(StringTable.GetString(UndoText));
    Undo1->setObjectName(QStringLiteral("Undo1"));
    Redo1 = UndoMenu->addAction(StringTable.GetString(RedoText));
    Redo1->setObjectName(QStringLiteral("Redo1"));
    connect(Undo1, &QAction::triggered, this, &TMainMenuForm::Undo1Click);
    connect(Redo1, &QAction::triggered, this, &TMainMenuForm::Redo1Click);
}

// Made when the free transform first starts: no other control shows it.
void TMainMenuForm::buildCtrlTPopupMenu()
{
    CtrlTPopupMenu = new QMenu(this);
    CtrlTPopupMenu->setObjectName(QStringLiteral("CtrlTPopupMenu"));
    for (const FreeItem& f : FreeItems) {
        if (f.tag < 0) {
            CtrlTPopupMenu->addSeparator();
            continue;
        }
        QAction* item = CtrlTPopupMenu->addAction(QString::fromLatin1(f.caption));
        item->setObjectName(QStringLiteral("Free%1").arg(f.tag));
        item->setProperty("Tag", f.tag);
        if (inRadioGroup(f.tag)) {
            item->setCheckable(true);
            // One starting choice per set: "Free Transform" (0) and "Copy" (9).
            item->setChecked(f.tag == 0 || f.tag == 9);
        }
        connect(item, &QAction::triggered, this, [this, item] { FreeClick(item); });
    }
}

// ---- PopupMenu1 ----------------------------------------------------------------

void TMainMenuForm::PopupMenu1Popup()
{
    // Kept for zoomClick: by the time a zoom item is clicked the cursor has moved onto the menu,
    // away from the point where the popup was opened.
    PopupPosition = QCursor::pos();
    // Tests nothing but the topmost item, so an item that does not match stops the removal there
    // and the permanent items below stay.
    auto removeFirstIf = [this](const std::function<bool(const QAction*)>& test) {
        const QList<QAction*> items = PopupMenu1->actions();
        if (items.isEmpty() || !test(items.first()))
            return false;
        QAction* first = items.first();
        PopupMenu1->removeAction(first);
        delete first;
        return true;
    };
    const QString deleteImage = StringTable.GetString(DeleteImageText);
    // Two passes cover an item and its separator: "Capture Overwrite" is added at depth 24 and the
    // delete item at depth 8, so one opening never adds both. They were inserted last and sit
    // above the work-area items, hence they must go first.
    for (int i = 0; i < 2; ++i)
        removeFirstIf([&](const QAction* a) {
            if (a->text() == deleteImage && !a->isSeparator())
                StyleDeleteAllowed = true;
            return a->isSeparator() || a->text() == CaptureOverwriteCaption || a->text() == deleteImage;
        });
    // The flag tells whether the last opening added the group of three: invert, transform and a
    // separator. Without it, the loop could take a separator that belongs to the rest of the menu.
    if (DynamicWorkAreaItems) {
        const QString invert = StringTable.GetString(InvertRegionText);
        const QString transform = StringTable.GetString(TransformRegionText);
        for (int i = 0; i < 3; ++i)
            removeFirstIf([&](const QAction* a) {
                return a->isSeparator() || a->text() == invert || a->text() == transform;
            });
        DynamicWorkAreaItems = false;
    }

    const bool area = canvasHasWorkArea();
    subOff->setEnabled(area);
    UndoMenu->menuAction()->setEnabled(true);
    // The zoom in force is no choice.
    const TMainImageForm* canvas = popupCanvas();
    ZoomMenu->menuAction()->setEnabled(canvas != nullptr);
    for (QAction* item : ZoomMenu->actions()) {
        // "Zoom3_2" loses its first four letters and splits into 3 and 2. The item is greyed only
        // if both numbers equal the canvas zoom; one matching number alone leaves it enabled.
        const QStringList pair = item->objectName().mid(4).split(u'_');
        item->setEnabled(canvas && pair.size() == 2
            && (pair[0].toInt() != canvas->iMainImage->GetZoomIn() || pair[1].toInt() != canvas->iMainImage->GetZoomOut()));
    }
    Undo1->setEnabled(canvasCanUndo());
    Redo1->setEnabled(canvasCanRedo());
    // An empty click function makes a separator. Each call inserts above the current first item,
    // so a group is built from the bottom up, its separator first.
    auto insertTop = [this](const QString& caption, std::function<void()> click) {
        const QList<QAction*> items = PopupMenu1->actions();
        auto* item = new QAction(caption, PopupMenu1);
        if (click)
            connect(item, &QAction::triggered, this, std::move(click));
        else
            item->setSeparator(true);
        PopupMenu1->insertAction(items.isEmpty() ? nullptr : items.first(), item);
        return item;
    };
    // After these three calls the menu begins with invert, transform, separator, the reverse of
    // the order in which they are inserted.
    if (area) {
        insertTop(QString(), nullptr);
        insertTop(StringTable.GetString(TransformRegionText), [this] {
            if (!FreeTransformBuilt()) {
                showNotInThisVersion(FreeTransformMissingText);
                return;
            }
            EnterTransformRegionState();
        })->setObjectName(QStringLiteral("TransformRegion1"));
        QAction* invertItem = insertTop(StringTable.GetString(InvertRegionText), [this] { InvertWorkArea(); });
        invertItem->setObjectName(QStringLiteral("InvertRegion1"));
        invertItem->setEnabled(!ActiveToolHoldsWorkArea());
        DynamicWorkAreaItems = true;
    }
    const QMenu* clear = Clear1 ? Clear1->menu() : nullptr;
    enableItem(itemOf(clear, "subwindowin"), area);
    enableItem(itemOf(clear, "subwindowout"), area);

    const QMenu* colorChange = items_[size_t(TToolItem::ColorChange1)]->menu();
    const QMenu* fill = items_[size_t(TToolItem::Fill1)]->menu();
    const QMenu* after = items_[size_t(TToolItem::After1)]->menu();
    // When the colour change item has a menu, that menu must contain submenus named "ByWindow" and
    // "ByPen", since both results are used at once.
    QAction* byWindow = colorChange ? colorChange->findChild<QMenu*>(QStringLiteral("ByWindow"))->menuAction() : nullptr;
    QAction* byPen = colorChange ? colorChange->findChild<QMenu*>(QStringLiteral("ByPen"))->menuAction() : nullptr;
    const int depth = canvasDepth();
    // Only depths 8 and 24 set the items below; at any other depth they keep the state of the
    // previous opening. On 8 bits the pattern and rotate fills depend on a work area, while on 24
    // bits the "StoPattern" and "StoRotate" fills depend on a user capture instead.
    if (depth == 8) {
        enableItem(itemOf(after, "Rearrange"), !ToolOpenedFlags[tfAfter]);
        showItem(itemOf(colorChange, "CMY"), true);
        showItem(byWindow, true);
        showItem(byPen, true);
        enableItem(itemOf(fill, "MtoS"), true);
        enableItem(itemOf(fill, "MtoM"), true);
        for (const char* name : { "MtoPattern", "MtoRotate", "StoPattern", "StoRotate" })
            enableItem(itemOf(fill, name), area);
    } else if (depth == 24) {
        if (area) {
            insertTop(QString(), nullptr);
            insertTop(CaptureOverwriteCaption, [] {
                if (MainForm)
                    MainForm->COverwriteItemClick();
            })->setObjectName(QStringLiteral("CaptureOverwrite1"));
        }
        enableItem(itemOf(after, "Rearrange"), false);
        showItem(byWindow, false);
        showItem(byPen, false);
        showItem(itemOf(colorChange, "CMY"), true);
        for (const char* name : { "MtoS", "MtoM", "MtoPattern", "MtoRotate" })
            enableItem(itemOf(fill, name), false);
        const bool captured = hasUserCapture();
        enableItem(itemOf(fill, "StoPattern"), captured);
        enableItem(itemOf(fill, "StoRotate"), captured);
    }
    TToolForm* style = ActiveToolId == tiStyle ? ToolFormOf(tiStyle) : nullptr;
    if (depth == 8 && style && style->CanDeleteImage()) {
        insertTop(QString(), nullptr);
        insertTop(deleteImage, [] {
            // Looks the tool up again at the click instead of capturing the pointer, as the form
            // may be gone by then.
            if (TToolForm* tool = ToolFormOf(tiStyle))
                tool->DeleteImageClick();
        })->setObjectName(QStringLiteral("DeleteImage1"));
    }
}

void TMainMenuForm::InvertWorkArea()
{
    // A tool holding a piece lifted from the work area keeps it as it is.
    if (ActiveToolHoldsWorkArea())
        return;
    // The hook may be unset; the repaint and the button update follow either way. They come after
    // the inversion so that they show the new area.
    if (WorkAreaCommands.Invert)
        WorkAreaCommands.Invert();
    if (TMainImageForm* canvas = popupCanvas())
        canvas->iMainImage->Invalidate();
    WorkAreaChanged();
    UpdateToolButtons();
}

// "Transform Region" opens the free transform as Ctrl+T does, the active
// tool closed first.
void TMainMenuForm::EnterTransformRegionState()
{
    // A tool that refuses to close keeps its place, and the free transform does not start.
    if (ActiveToolId != tiNone && !CloseActiveTool(false))
        return;
    StartFreeTransform();
}

void TMainMenuForm::zoomClick(int zoomIn, int zoomOut)
{
    if (TMainImageForm* canvas = popupCanvas())
        canvas->SetZoom(zoomIn, zoomOut, &PopupPosition);
}

// One step through the undo window, opened first in place of the active
// tool: its UNDO or REDO is pressed only while enabled, so the window's stops
// (the start of a mirror run, pen mode) hold here too.
void TMainMenuForm::undoWindowStep(bool back)
{
    // Opening is skipped when the undo window is already active, because openTool treats a second
    // call for the active tool as a request to close it.
    if (ActiveToolId != tiUndo) {
        if (ActiveToolId != tiNone && !CloseActiveTool(false))
            return;
        OpenUndoWindow(true);
    }
    // OpenUndoWindow returns nothing, so success is read from the state it leaves behind.
    if (!UndoForm || ActiveToolId != tiUndo)
        return;
    QPushButton* button = back ? UndoForm->UndoBtn : UndoForm->RedoBtn;
    if (button && button->isEnabled())
        button->click();
}

void TMainMenuForm::Undo1Click() { undoWindowStep(true); }

void TMainMenuForm::Redo1Click() { undoWindowStep(false); }

// Shows the StringTable text as a plain information box with a single OK button.
void TMainMenuForm::showNotInThisVersion(int textIndex)
{
    TMessageRequest request;
    request.Kind = mtInformation;
    request.PlainBox = true;
    request.Caption = QStringLiteral("Information");
    request.Text = StringTable.GetString(textIndex);
    request.Buttons = mbOK;
    RunMessageDialog(request);
}

// ---- free transform -------------------------------------------------------------

void TMainMenuForm::StartFreeTransform()
{
    if (!FreeTransformBuilt()) {
        showNotInThisVersion(FreeTransformMissingText);
        return;
    }
    TMainImageForm* canvas = popupCanvas();
    const VQWorkArea* area = canvas ? canvas->WorkArea.get() : nullptr;
    // Needs a mask and bounds with a positive width and height; otherwise, or when the transform
    // is already running, the call quietly does nothing.
    if (!area || !area->Mask || area->Bounds.width() <= 0 || area->Bounds.height() <= 0
        || ActiveToolId == tiFreeTransform)
        return;
    // A form left in the slot while another tool is active is freed first, so the new one does not
    // overwrite it.
    if (ToolFormOf(tiFreeTransform))
        freeTool(tiFreeTransform);
    // Before the tool: it takes its choices and captions from the menu.
    if (!CtrlTPopupMenu)
        buildCtrlTPopupMenu();
    TToolForm* transform = ToolFormFactories[size_t(tiFreeTransform)](this);
    if (!transform) {
        CloseActiveTool(false);
        return;
    }
    ToolForms[size_t(tiFreeTransform)] = transform;
    transform->InitForm(0);
    // Set before StartFailed is asked, so that CloseActiveTool then acts on the free transform and
    // not on the tool that was active before.
    ActiveToolId = tiFreeTransform;
    if (transform->StartFailed()) {
        CloseActiveTool(false);
        return;
    }
    // Reached only after a successful start, so a failed one never binds this menu to the canvas.
    bindCanvasPopup(CtrlTPopupMenu);
    canvas->iMainImage->Invalidate();
}

void TMainMenuForm::FreeClick(QAction* item)
{
    const int tag = item->property("Tag").toInt();
    TToolForm* transform = ToolFormOf(tiFreeTransform);
    if (ActiveToolId != tiFreeTransform || !transform) {
        // The click toggled the item's mark; nothing is running to take it.
        if (item->isCheckable())
            item->setChecked(!item->isChecked());
        return;
    }
    // The actions are not in a QActionGroup, so exclusivity is kept by hand. Clicking "Move" (10)
    // clears "Copy" (9) and leaves 0 to 2 alone. Clicking an item that was already marked had just
    // cleared it, and the loop sets it again.
    if (inRadioGroup(tag))
        for (QAction* other : CtrlTPopupMenu->actions()) {
            const int otherTag = other->property("Tag").toInt();
            if (other->isCheckable() && sameGroup(tag, otherTag))
                other->setChecked(other == item);
        }
    transform->SubMode(QStringLiteral("CtrlT"), tag);
}
