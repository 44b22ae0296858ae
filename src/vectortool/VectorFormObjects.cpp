// The vector tool window in object mode: the object tools, the panel state
// that follows the selection, the object keys and the canvas popup.
#include "vectortool/VectorForm.h"

#include "colour/Palette.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"
#include "vectortool/VectorPopupMenu.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QToolButton>

namespace {

// Windows virtual-key codes of the object keys.
constexpr int VkDelete = 46;
constexpr int VkDigit1 = 49;
constexpr int VkDigit3 = 51;
constexpr int VkShift = 16;

constexpr int ObjectEditTag = 31;
constexpr int ChangingColorTag = 33;
constexpr int ProportionTag = 34;
constexpr int RotationTag = 36;

} // namespace

void TVectorForm::buildObjectControls(QLayout* layout)
{
    sbObjectEdit = ToolButtons[ObjectEditTag];
    sbColor = ToolButtons[ChangingColorTag];
    sbColor->setObjectName(QStringLiteral("sbColor"));
    connect(sbObjectEdit, &QToolButton::clicked, this, &TVectorForm::ObjectEditClick);
    connect(sbColor, &QToolButton::clicked, this, &TVectorForm::sbColorClick);

    EditPanel = new QWidget(this);
    EditPanel->setObjectName(QStringLiteral("EditPanel"));
    auto* editRow = new QVBoxLayout(EditPanel);
    editRow->setContentsMargins(0, 0, 0, 0);
    ColorChangePanel = new QWidget(EditPanel);
    ColorChangePanel->setObjectName(QStringLiteral("ColorChangePanel"));
    auto* colourRow = new QHBoxLayout(ColorChangePanel);
    colourRow->setContentsMargins(0, 0, 0, 0);
    btColorChange = new QPushButton(tr("Change Color"), ColorChangePanel);
    btColorChange->setObjectName(QStringLiteral("btColorChange"));
    colourRow->addWidget(btColorChange);
    editRow->addWidget(ColorChangePanel);
    connect(btColorChange, &QPushButton::clicked, this, &TVectorForm::btColorChangeClick);
    layout->addWidget(EditPanel);

    VectorPopupMenu = new TVectorPopupMenu(this);
    connect(VectorPopupMenu->PopupToFront, &QAction::triggered, this, &TVectorForm::PopupToFrontClick);
    connect(VectorPopupMenu->PopupForward, &QAction::triggered, this, &TVectorForm::PopupForwardClick);
    connect(VectorPopupMenu->PopupBackward, &QAction::triggered, this, &TVectorForm::PopupBackwardClick);
    connect(VectorPopupMenu->PopupToBack, &QAction::triggered, this, &TVectorForm::PopupToBackClick);
    connect(VectorPopupMenu->PopupGroup, &QAction::triggered, this, &TVectorForm::PopupGroupClick);
    connect(VectorPopupMenu->PopupLock, &QAction::triggered, this, &TVectorForm::PopupLockClick);
    for (int i = 0; i < 9; ++i) {
        connect(VectorPopupMenu->mGroup[size_t(i)], &QAction::triggered, this, [this, i] { mGroupClick(i + 1); });
        connect(VectorPopupMenu->sGroup[size_t(i)], &QAction::triggered, this, [this, i] { sGroupClick(i + 1); });
    }
    objectMode_.Changed = [this] { objectsChanged(); };
}

int TVectorForm::PaletteSlot()
{
    return Hooks::PaletteWindow().ChoiceIndex() & 0xFF;
}

void TVectorForm::pressTool(int tag, int mode)
{
    finishPath(false);
    objectMode_.Cancel(form_);
    for (auto& [t, button] : ToolButtons)
        button->setChecked(t == tag);
    ToolMode = mode;
    VectorToolType = uint8_t(tag);
    ShowToolPanel();
    UpdatePanels();
    repaintView();
}

void TVectorForm::ObjectEditClick()
{
    pressTool(ObjectEditTag, 2);
}

void TVectorForm::sbColorClick()
{
    pressTool(ChangingColorTag, 2);
}

void TVectorForm::objectsChanged()
{
    if (form_)
        form_->SetModified(true);
    UpdatePanels();
    repaintView();
}

void TVectorForm::UpdatePanels()
{
    if (!form_) {
        sbColor->setEnabled(false);
        return;
    }
    TVecObjectEditor edit = objectMode_.EditorOf(*form_);
    const int count = edit.CountSelected();
    TVecDocumentState& state = form_->VectorState;
    state.SeveralSelected = count > 1 ? 1 : 0;
    if (ToolMode == 2) {
        state.StartNewObject = 1;
        state.DrawState = 0;
    }
    const bool selection = state.HasSelection != 0;
    sbColor->setEnabled(selection);
    btColorChange->setEnabled(selection);
    TVectorPopupMenu& menu = *VectorPopupMenu;
    menu.PopupArrange->setEnabled(selection);
    const bool grouped = edit.IsSelectionGrouped();
    menu.PopupGroup->setEnabled(selection);
    menu.PopupGroup->setText(grouped ? tr("Ungroup") : tr("Group"));
    menu.PopupGroup->setData(grouped ? 1 : 0);
    menu.PopupLock->setEnabled(selection || state.HasLockedObjects);
    menu.PopupLock->setText(selection || !state.HasLockedObjects ? tr("Lock") : tr("Unlock"));
    menu.PopupLock->setData(selection || !state.HasLockedObjects ? 0 : 1);
    UpdateUndoButtons();
}

void TVectorForm::DeleteSelection()
{
    if (!form_)
        return;
    TVecObjectEditor edit = objectMode_.EditorOf(*form_);
    edit.DiscardFloatingObjects();
    edit.CountSelected();
    edit.DeleteSelected(true);
    objectsChanged();
}

void TVectorForm::btColorChangeClick()
{
    if (!form_)
        return;
    objectMode_.EditorOf(*form_).ApplyColorToSelection(false);
    objectsChanged();
}

bool TVectorForm::objectKeyDown(int key, Qt::KeyboardModifiers shift)
{
    if (!form_)
        return false;
    // Shift turns the Rectangle and Ellipse tools into Square and Circle.
    if ((key == VkShift || (shift & Qt::ShiftModifier)) && ToolMode == 1
        && (VectorToolType == vtRectangle || VectorToolType == vtEllipse))
        ShapeConstrained = 1;
    if (ToolMode != 2)
        return false;
    if (objectMode_.ArrowKey(*form_, key, shift))
        return true;
    if (key == VkDigit1) {
        if (VectorToolType != ObjectEditTag)
            ObjectEditClick();
        return true;
    }
    if (key == VkDigit3) {
        if (sbColor->isEnabled())
            sbColorClick();
        return true;
    }
    if (key == 'Q') {
        objectMode_.DirectSelect = true;
        return true;
    }
    if (key == VkDelete) {
        if (VectorToolType != ProportionTag && VectorToolType != RotationTag)
            DeleteSelection();
        return true;
    }
    return false;
}

void TVectorForm::ShowObjectPopup(int x, int y)
{
    if (!form_ || !form_->iMainImage)
        return;
    UpdatePanels();
    VQLayerImage& view = *form_->iMainImage;
    VectorPopupMenu->popup(view.mapToGlobal(QPoint(view.BitmapToCanvasX(x), view.BitmapToCanvasY(y))));
}

namespace {

template <typename Run> void runOn(TMainImageForm* form, TVectorObjectMode& mode, Run run)
{
    if (!form)
        return;
    TVecObjectEditor edit = mode.EditorOf(*form);
    edit.DiscardFloatingObjects();
    edit.CountSelected();
    run(edit);
}

} // namespace

void TVectorForm::PopupToFrontClick()
{
    runOn(form_, objectMode_, [](TVecObjectEditor& e) { e.ChangeOrder(true, false); });
    objectsChanged();
}

void TVectorForm::PopupForwardClick()
{
    runOn(form_, objectMode_, [](TVecObjectEditor& e) { e.ChangeOrder(true, true); });
    objectsChanged();
}

void TVectorForm::PopupBackwardClick()
{
    runOn(form_, objectMode_, [](TVecObjectEditor& e) { e.ChangeOrder(false, true); });
    objectsChanged();
}

void TVectorForm::PopupToBackClick()
{
    runOn(form_, objectMode_, [](TVecObjectEditor& e) { e.ChangeOrder(false, false); });
    objectsChanged();
}

void TVectorForm::PopupGroupClick()
{
    const bool ungroup = VectorPopupMenu->PopupGroup->data().toInt() == 1;
    runOn(form_, objectMode_, [ungroup](TVecObjectEditor& e) { ungroup ? e.UngroupSelected() : e.GroupSelected(); });
    objectsChanged();
}

void TVectorForm::PopupLockClick()
{
    const bool unlock = VectorPopupMenu->PopupLock->data().toInt() == 1;
    runOn(form_, objectMode_, [unlock](TVecObjectEditor& e) { e.LockSelected(unlock); });
    objectsChanged();
}

void TVectorForm::mGroupClick(int tag)
{
    runOn(form_, objectMode_, [tag](TVecObjectEditor& e) {
        if (e.CountSelected() > 0)
            e.StoreSelectionSet(tag - 1);
    });
    objectsChanged();
}

void TVectorForm::sGroupClick(int tag)
{
    runOn(form_, objectMode_, [tag](TVecObjectEditor& e) { e.RecallSelectionSet(tag - 1); });
    objectsChanged();
}
