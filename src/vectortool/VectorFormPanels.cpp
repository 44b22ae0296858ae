// The vector tool window's panels as the selection leaves them: which
// commands are available, what the edit panel shows of the selected pen, and
// the Arrange panel's order buttons.
#include "vectortool/VectorForm.h"

#include "vector/VecFloatingCopy.h"
#include "vectortool/PenBoxItems.h"
#include "vectortool/VecDraw.h"
#include "viewer/MainImage.h"
#include "vectortool/VectorPopupMenu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>
#include <tuple>

namespace {

// digitKey's table holds this tag and the next one as plain 37 and 71, so a changed value has to
// be changed there too.
constexpr int ArrangeTag = 37;
constexpr int UndoRedoTag = 71;

// The tools that work on a selection: Move/Copy, Changing Color, Proportion,
// Filling Object, Rotation, Arrange, Cutting, Convert Direction, Point Add,
// Point Delete and Knife.
constexpr int SelectionTools[] = { 32, 33, 34, 35, 36, ArrangeTag, 40, 52, 53, 54, 55 };


// Style-flag bits of the selection (TVecObjectEditor::GetSelectionStyleFlags).
constexpr int FlagRichText = 1 + VecPathText;
constexpr int FlagOnPath = 7;

} // namespace

// Called while buildObjectControls fills EditPanel, which must exist as the parent. The table's
// order is the order on screen, from front to back, and each caption number belongs to its own
// row, so rows can be moved whole.
void TVectorForm::buildArrangePanel(QLayout* layout)
{
    sbArrange = ToolButtons[ArrangeTag];
    sbArrange->setObjectName(QStringLiteral("sbArrange"));
    connect(sbArrange, &QToolButton::clicked, this, &TVectorForm::sbArrangeClick);
    ArrangePanel = new QWidget(EditPanel);
    ArrangePanel->setObjectName(QStringLiteral("ArrangePanel"));
    auto* row = new QHBoxLayout(ArrangePanel);
    row->setContentsMargins(0, 0, 0, 0);
    const std::tuple<QPushButton**, const char*, int> buttons[] = { { &btFront, "btFront", 118 },
        { &btFoward, "btFoward", 120 }, { &btBackword, "btBackword", 121 }, { &btBack, "btBack", 119 } };
    for (const auto& [button, name, caption] : buttons) {
        *button = new QPushButton(Strings.GetString(caption), ArrangePanel);
        (*button)->setObjectName(QLatin1String(name));
        row->addWidget(*button);
    }
    connect(btFront, &QPushButton::clicked, this, &TVectorForm::btFrontClick);
    connect(btFoward, &QPushButton::clicked, this, &TVectorForm::btFowardClick);
    connect(btBackword, &QPushButton::clicked, this, &TVectorForm::btBackwordClick);
    connect(btBack, &QPushButton::clicked, this, &TVectorForm::btBackClick);
    layout->addWidget(ArrangePanel);
}

// A control listed in later_ stays disabled whatever is asked, as btCut does. Calling
// setEnabled(true) directly on such a control would get round that.
void TVectorForm::setAvailable(QWidget* control, bool on)
{
    control->setEnabled(on && !later_.count(control));
}

// Sets every command from the selection, in layers: first all that need a selection, then the fill
// and mirror rules, then the cases that only switch off. A later layer narrows an earlier one, so
// moving a switch-off upwards would let it be undone.
void TVectorForm::UpdatePanels()
{
    TVectorPopupMenu& menu = *VectorPopupMenu;
    updateMotiveControls();
    if (!form_) {
        // Without a design there is no editor to ask, so the items are switched off one by one and
        // the function ends before anything uses form_.
        for (QWidget* control : { static_cast<QWidget*>(sbColor), static_cast<QWidget*>(sbArrange) })
            control->setEnabled(false);
        menu.PopupArrange->setEnabled(false);
        menu.PopupJoin->setEnabled(false);
        menu.PopupAverage->setEnabled(false);
        menu.ReverseCopy->setEnabled(false);
        menu.PopupGroup->setEnabled(false);
        menu.PopupLock->setEnabled(false);
        for (QAction* recall : menu.sGroup)
            recall->setEnabled(false);
        UpdateUndoButtons();
        return;
    }
    TVecObjectEditor edit = objectMode_.EditorOf(*form_);
    // Counted before the selection state is read. Other callers run CountSelected and drop its
    // result, so it is not a mere query, and it should stay ahead of the reads below.
    const int count = edit.CountSelected();
    TVecDocumentState& state = form_->VectorState;
    const TStyleFlags flags = TVecObjectEditor::GetSelectionStyleFlags(form_->VectorObjects(), true);
    const bool rich = HasStyle(flags, FlagRichText);
    const bool onPath = HasStyle(flags, FlagOnPath);

    // The commands that need a selection.
    const bool selection = state.HasSelection != 0;
    for (int tag : SelectionTools)
        setAvailable(ToolButtons[tag], selection);
    for (QWidget* control : std::initializer_list<QWidget*> { btColorChange, btFront, btBack, btFoward, btBackword,
             EditPenComboBox, EditPenStyleBox, EditPenThickDown, EditPenThickUp, pnArrowEdit, cbObjAntialiasing2,
             rzbtnPenShape, btColorFill, sbColorFill, btOutlineRun, btCopy, btReverseCopy, sbMerge, sbCutBottom,
             sbCutFront, sbMakeIntersection })
        setAvailable(control, selection);
    for (size_t i = 0; i < eSet.size(); ++i) {
        setAvailable(eSet[i], selection);
        stSet[i]->setEnabled(selection);
    }
    menu.PopupArrange->setEnabled(selection);
    menu.PopupJoin->setEnabled(selection);
    menu.PopupAverage->setEnabled(selection);
    // The floating copy follows the pointer in the object tools; a copy
    // already floating must be placed before another is made.
    const bool floating = state.FloatingActive != 0;
    // It mirrors paths alone: a selection of texts leaves it nothing to do.
    menu.ReverseCopy->setEnabled(selection && ToolMode == 2 && !floating && form_
        && HasPathToReverseCopy(form_->VectorObjects(), TVecDraw::LayerKeyOf(*form_)));
    // Narrows what the list above allowed: the copy buttons also wait until the floating copies
    // are placed or discarded.
    for (QWidget* copy : { static_cast<QWidget*>(btCopy), static_cast<QWidget*>(btReverseCopy) })
        setAvailable(copy, selection && !floating);
    menu.PopupGroup->setEnabled(selection);
    const bool grouped = selection && edit.IsSelectionGrouped();
    menu.PopupGroup->setText(grouped ? UngroupCaption : GroupCaption);
    // PopupGroupClick reads this value to choose between grouping and ungrouping, so it must be
    // set together with the caption.
    menu.PopupGroup->setData(grouped ? 1 : 0);
    // Unlock is offered only with nothing selected while the design has locked objects. A
    // selection gives Lock with value 0; no selection but a locked object gives Unlock with value
    // 1; neither leaves Lock disabled.
    const bool unlock = !selection && state.HasLockedObjects;
    menu.PopupLock->setEnabled(selection || unlock);
    menu.PopupLock->setText(unlock ? UnlockCaption : LockCaption);
    menu.PopupLock->setData(unlock ? 1 : 0);
    // A quick selection set is recalled once it was stored.
    for (size_t set = 0; set < menu.sGroup.size(); ++set)
        menu.sGroup[set]->setEnabled(edit.HasSelectionSet(int(set)));

    updateFillButtons(count);
    updateMirrorControls();
    // A selection holding a rich text, or a path with its text, is neither
    // filled nor scaled by ratio. Reverse Copy takes texts among other
    // objects along; one text alone has nothing to mirror about.
    const bool text = selection && (rich || onPath);
    // Ratio scaling stays enabled with nothing selected. The fill button is only ever switched off
    // here, because its normal state was already set above.
    sbRatio->setEnabled(!text);
    if (text)
        sbFill->setEnabled(false);
    // One text alone turns both Reverse Copy commands off; a text selected with one path counts 2
    // and leaves them as set above.
    if (selection && rich && count == 1) {
        btReverseCopy->setEnabled(false);
        menu.ReverseCopy->setEnabled(false);
    }
    // DiscardFloating calls UpdatePanels again. That ends after one round, because it clears the
    // floating state first and the inner call finds nothing to discard.
    if (ToolMode == 2)
        updateObjectPanel(count, rich, onPath);
    else if (ToolMode == 3 && VectorToolType == UndoRedoTag)
        DiscardFloating();
    refreshFrame();
    UpdateUndoButtons();
}

bool TVectorForm::selectionCarriesPathText() const
{
    return form_ && HasStyle(TVecObjectEditor::GetSelectionStyleFlags(form_->VectorObjects(), true), FlagOnPath);
}

// Runs in object mode only and tells three cases apart: one object shows its own pen, none leaves
// the boxes alone, and several show the "several" width, unless a text among them switches the pen
// boxes off.
void TVectorForm::updateObjectPanel(int count, bool rich, bool onPath)
{
    TVecDocumentState& state = form_->VectorState;
    state.StartNewObject = 1;
    state.DrawState = 0;
    // A single selected object whose index does not point into the list is treated like no
    // selection, so no object is read through a stale index.
    if (count == 1 && state.CurrentObjectIndex >= 0
        && size_t(state.CurrentObjectIndex) < form_->VectorObjects().size()) {
        state.SeveralSelected = 0;
        showOneObject(*form_->VectorObjects()[size_t(state.CurrentObjectIndex)], rich);
        return;
    }
    if (count <= 1) {
        state.SeveralSelected = 0;
        return;
    }
    if (rich || onPath) {
        for (QWidget* pen : std::initializer_list<QWidget*> { EditPenStyleBox, EditPenComboBox, EditPenThickDown, EditPenThickUp })
            pen->setEnabled(false);
        return;
    }
    state.SeveralSelected = 1;
    showDashEditor(0);
    EditPenComboBox->setCurrentIndex(WidthSeveral);
}

// Loads the object's pen into the Edit fields first and then shows them. The boxes are filled from
// those fields, so the order matters.
void TVectorForm::showOneObject(const TVecData& object, bool rich)
{
    int customCount = 0;
    // lfEscapement counts tenths of a degree: 450 is shown as 45, and 455 is cut to 45 as well.
    if (object.Kind == VecPlainText) {
        // The width box shows a plain text's angle in degrees.
        DashBaseWidth = object.Font.lfEscapement / 10;
        SelectedText = object.Text;
    } else {
        DashBaseWidth = object.LineWidth;
        EditDashStyle = object.DashStyle;
        LoadDashLengths(object, EditDashLengths);
        if (EditDashStyle == CustomDash)
            customCount = int(std::trunc(object.DashCount));
        EditArrowOn = object.GetArrowFlag(0);
        EditArrowBothEnds = object.GetArrowFlag(1);
    }
    // setChecked sends its signal when the value changes, so the panel is marked as not live for
    // this one call; showing an object is not an edit of it.
    EditPanelLive = 0;
    cbObjAntialiasing2->setChecked(object.AntiAlias != 0);
    EditPanelLive = 1;
    ShowPenShape(object.RoundCaps ? 0 : 1);
    // The "other" item takes the object's width as its text and is then selected, so any width can
    // be shown, including one the list does not offer.
    EditPenComboBox->setItemText(WidthOther, QString::number(DashBaseWidth));
    EditPenComboBox->setCurrentIndex(WidthOther);
    // Texts and paths that carry one keep their pen boxes disabled. The return also leaves the
    // style box and the dash fields as they were.
    if (object.Kind == VecPathText || object.PathOwner || rich) {
        for (QWidget* pen : std::initializer_list<QWidget*> { EditPenStyleBox, EditPenComboBox, EditPenThickDown, EditPenThickUp })
            pen->setEnabled(false);
        return;
    }
    // Starts from the item now shown, so a custom dash with a count other than 2, 4 or 6 leaves
    // the box unchanged.
    int item = EditPenStyleBox->currentIndex();
    pnArrowEdit->setVisible(false);
    // The custom dash is tested before the arrow, so a path having both is shown as dashed and its
    // arrow page stays hidden.
    if (EditDashStyle == CustomDash) {
        if (customCount == 2)
            item = StyleDash;
        else if (customCount == 4)
            item = StyleDashDot;
        else if (customCount == 6)
            item = StyleDashDotDot;
    } else if (EditArrowOn < 1) {
        // The dash style serves directly as the item's index, so the style box must list the plain
        // styles in the order of their values.
        item = EditDashStyle;
    } else {
        item = StyleArrow;
        showArrowCap(object);
    }
    EditPenStyleBox->setCurrentIndex(item);
    showDashEditor(item);
}

// The page appears even if the object has no cap stored; its fields then keep what they last
// showed. While they are filled the panel is marked as not live, as in showOneObject.
void TVectorForm::showArrowCap(const TVecData& object)
{
    pnArrowEdit->setVisible(true);
    if (!object.ArrowCap)
        return;
    EditPanelLive = 0;
    editArrow_.Show(*object.ArrowCap);
    EditPanelLive = 1;
}

// Shows as many length fields as the style needs, filled from EditDashLengths, which must be
// loaded before. For a style with 4 lengths, fields 0 to 3 are filled and shown, while 4 and 5 are
// hidden and keep their old text.
void TVectorForm::showDashEditor(int item)
{
    const int shown = DashEditsOf(item);
    for (int i = 0; i < 6; ++i) {
        const bool on = i < shown;
        eSet[size_t(i)]->setVisible(on);
        stSet[size_t(i)]->setVisible(on);
        if (on)
            eSet[size_t(i)]->setText(DashText(EditDashLengths[size_t(i)]));
    }
}

// ---- Arrange panel -------------------------------------------------------------

void TVectorForm::sbArrangeClick()
{
    pressTool(ArrangeTag, 2);
}

// The two flags give four commands: (true, false) to front, (true, true) one step forward, (false,
// true) one step backward, (false, false) to back. The count follows the discard, so an emptied
// selection changes no order but the panels are still refreshed.
void TVectorForm::orderSelection(bool toFront, bool oneStep)
{
    if (!form_)
        return;
    DiscardFloating();
    TVecObjectEditor edit = objectMode_.EditorOf(*form_);
    if (edit.CountSelected() > 0)
        edit.ChangeOrder(toFront, oneStep);
    objectsChanged();
}

// These four buttons pass the same flag pairs as the popup's order commands, so a changed pair has
// to be changed in both places.
void TVectorForm::btFrontClick()
{
    orderSelection(true, false);
}

void TVectorForm::btBackClick()
{
    orderSelection(false, false);
}

void TVectorForm::btFowardClick()
{
    orderSelection(true, true);
}

void TVectorForm::btBackwordClick()
{
    orderSelection(false, true);
}
