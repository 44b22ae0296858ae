// The vector tool window in object mode: the object tools, the panel state
// that follows the selection, the object keys and the canvas popup.
#include "vectortool/VectorForm.h"

#include "colour/Palette.h"
#include "foundation/MessageCode.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"
#include "vectortool/VectorMotivePage.h"
#include "vectortool/VectorPopupMenu.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QToolButton>

namespace {

// Windows virtual-key codes of the object keys.
constexpr int VkDelete = 46;
constexpr int VkDigit0 = 48;
constexpr int VkDigit1 = 49;
constexpr int VkDigit9 = 57;
constexpr int VkShift = 16;

// These tags are keys into ToolButtons and also the values VectorToolType takes while the tool is
// current.
constexpr int ObjectEditTag = 31;
constexpr int ChangingColorTag = 33;
constexpr int DirectSelectTag = 51;

// The window's text for a quick selection set stored with nothing selected.
constexpr int NothingSelectedText = 70;

} // namespace

// Needs ToolButtons filled. EditPanel is made before the build calls, which use it as parent, and
// the popup menu must exist before the first UpdatePanels, which uses it untested.
// buildMoveCopyPanel relies on both, so it comes later.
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
    buildPenControls(editRow);
    buildArrangePanel(editRow);
    buildTransformPanels(editRow);
    buildFillPanel(editRow);
    layout->addWidget(EditPanel);

    VectorPopupMenu = new TVectorPopupMenu(this, Strings);
    // Kept as members because the Group and Lock items change their text with the selection;
    // UpdatePanels picks between each pair.
    GroupCaption = Strings.GetString(43);
    UngroupCaption = Strings.GetString(44);
    LockCaption = Strings.GetString(45);
    UnlockCaption = Strings.GetString(46);
    connect(VectorPopupMenu->PopupToFront, &QAction::triggered, this, &TVectorForm::PopupToFrontClick);
    connect(VectorPopupMenu->PopupForward, &QAction::triggered, this, &TVectorForm::PopupForwardClick);
    connect(VectorPopupMenu->PopupBackward, &QAction::triggered, this, &TVectorForm::PopupBackwardClick);
    connect(VectorPopupMenu->PopupToBack, &QAction::triggered, this, &TVectorForm::PopupToBackClick);
    connect(VectorPopupMenu->PopupGroup, &QAction::triggered, this, &TVectorForm::PopupGroupClick);
    connect(VectorPopupMenu->PopupLock, &QAction::triggered, this, &TVectorForm::PopupLockClick);
    // Nine sets, passed on as 1 to 9; the handlers subtract 1 again for the editor's index. The
    // lambda copies i, since the loop variable is gone when the item is clicked.
    for (int i = 0; i < 9; ++i) {
        connect(VectorPopupMenu->mGroup[size_t(i)], &QAction::triggered, this, [this, i] { mGroupClick(i + 1); });
        connect(VectorPopupMenu->sGroup[size_t(i)], &QAction::triggered, this, [this, i] { sGroupClick(i + 1); });
    }
    // Edits made by the object mode itself take the same way to the panels, the view and the
    // history mark as those made by buttons.
    objectMode_.Changed = [this](bool modified) { objectsChanged(modified); };
}

// Only the low byte is kept: an index of 300 gives slot 44, and -1 gives 255.
int TVectorForm::PaletteSlot()
{
    return Hooks::PaletteWindow().ChoiceIndex() & 0xFF;
}

// The common way into a tool. Whatever the old tool has under way is ended while ToolMode and
// VectorToolType still name it; the panels are refreshed last because they read both.
void TVectorForm::pressTool(int tag, int mode)
{
    // Objects floating when another tool is chosen are taken back first:
    // the new tool works on the design without them.
    DiscardFloating();
    finishPath(false);
    if (pnMotive)
        pnMotive->EndDrawing();
    objectMode_.Cancel(form_);
    // Setting every button, the clicked one too, keeps the current tool checked when it is clicked
    // again, which would otherwise toggle a checkable button off.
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

// The mark follows the vector history: a command that changed nothing
// recorded no step and leaves it as it was.
void TVectorForm::objectsChanged(bool modified)
{
    if (form_ && modified)
        form_->FollowHistoryMark();
    // With modified false, as for a mere change of selection, the history mark and the repeat
    // preview stay as they are, but the panels and views are still refreshed.
    if (modified)
        endRepeatPreview();
    UpdatePanels();
    repaintView();
    refreshOverview();
}

void TVectorForm::DeleteSelection()
{
    if (!form_)
        return;
    // Floating objects are taken back, not deleted.
    DiscardFloating();
    TVecObjectEditor edit = objectMode_.EditorOf(*form_);
    // Counted again, because discarding the floating objects can change what is selected.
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

// Returns true when the key was used. The handlers are asked in a fixed order and the first to
// take the key ends the search. Letters are compared with capitals, which equal their virtual-key
// codes.
bool TVectorForm::keyTable(int key, Qt::KeyboardModifiers shift)
{
    // Shift turns the Rectangle and Ellipse tools into Square and Circle.
    if (key == VkShift || (shift & Qt::ShiftModifier)) {
        // This does not return, so a key pressed together with Shift still reaches the handlers
        // below, now with the square or circle tool current. It also works without an open design.
        if (VectorToolType == vtRectangle)
            setShapeTool(vtSquare);
        else if (VectorToolType == vtEllipse)
            setShapeTool(vtCircle);
    }
    if (!form_)
        return false;
    if (drawingShiftKey(key, shift))
        return true;
    // The arrow keys go to the selected objects in object mode before the point handler is asked.
    if (ToolMode == 2 && objectMode_.ArrowKey(*form_, key, shift))
        return true;
    if (pointArrowKey(key, shift))
        return true;
    if (key >= VkDigit0 && key <= VkDigit9)
        return digitKey(key);
    if (key == 'J') {
        axisSnapKey();
        return true;
    }
    // The DirectSelect flag makes a held Q act once: repeats find it set and do nothing, but still
    // count as used. The flag is set even when the tool's button is disabled and cannot be
    // clicked.
    if (key == 'Q') {
        if (!objectMode_.DirectSelect) {
            objectMode_.DirectSelect = true;
            if (QToolButton* direct = ToolButtons[DirectSelectTag]; direct->isEnabled())
                direct->click();
        }
        return true;
    }
    // X ends the open line or curve.
    if (key == 'X' && ToolMode == 1 && !(shift & Qt::ShiftModifier)) {
        if (VectorToolType == vtLine || VectorToolType == vtCurve)
            finishPath(false);
        return true;
    }
    // In drawing mode Delete is left to the caller. In the Proportion and Rotation tools it is
    // used up without deleting anything.
    if (key == VkDelete && ToolMode != 1) {
        if (VectorToolType != ProportionTag && VectorToolType != RotationTag)
            DeleteSelection();
        return true;
    }
    return false;
}

// Presses the tool button for a digit in the current mode. Key "3" has code 51, which gives column
// 2; in object mode that is Changing Color. "0" gives -1 and "8" gives 7, both outside the table,
// so they count as used but choose nothing.
bool TVectorForm::digitKey(int key)
{
    // The tool of keys "1" to "7" in the drawing, object and point modes.
    static constexpr int tools[3][7] = {
        { vtLine, vtCurve, vtFreeDraw, vtRectangle, vtEllipse, 7, 91 },
        { ObjectEditTag, 32, ChangingColorTag, ProportionTag, FillTag, RotationTag, 37 },
        { DirectSelectTag, 52, 53, 54, 55, 56, 71 },
    };
    const int row = key - VkDigit1;
    if (row < 0 || row >= 7 || ToolMode < 1 || ToolMode > 3)
        return true;
    const int tag = tools[ToolMode - 1][row];
    // Each tag in the table must have its button in ToolButtons, since the entry is used untested.
    // The current tool is not clicked again, but Square differs from Rectangle in type, so key "4"
    // does return from Square to Rectangle.
    QToolButton* button = ToolButtons[tag];
    // Changing Color and Changing Path Color act again when current.
    if (button->isEnabled() && (VectorToolType != tag || tag == ChangingColorTag || tag == 91))
        button->click();
    return true;
}

// Takes one of the four shape types. The choice of button relies on their numbering: Square and
// Rectangle must not lie above vtRectangle, while Circle and Ellipse must.
void TVectorForm::setShapeTool(int type)
{
    // Square and Rectangle share the rectangle button, Circle and Ellipse
    // the ellipse button; the button's hint names the shape.
    QToolButton* button = type <= vtRectangle ? sbRect : sbEllipse;
    // A line or curve under way is placed before the shape tool takes over.
    if (VectorToolType == vtLine || VectorToolType == vtCurve)
        finishPath(false);
    button->setToolTip(shapeHint(type));
    // Compared by button instead of by tag, because two types share each button and Square has to
    // check the rectangle's.
    for (auto& [t, b] : ToolButtons)
        b->setChecked(b == button);
    ToolMode = 1;
    VectorToolType = uint8_t(type);
    ShapeConstrained = type == vtSquare || type == vtCircle ? 1 : 0;
    ShowToolPanel();
}

// Takes a point in bitmap coordinates, which is turned into view and then screen coordinates. The
// panels are refreshed first so that the captions and enabled items fit the selection at this
// moment. popup() returns at once; the choice arrives through the menu's signals.
void TVectorForm::ShowObjectPopup(int x, int y)
{
    if (!form_ || !form_->iMainImage)
        return;
    UpdatePanels();
    VQLayerImage& view = *form_->iMainImage;
    VectorPopupMenu->popup(view.mapToGlobal(QPoint(view.BitmapToCanvasX(x), view.BitmapToCanvasY(y))));
}

namespace {

// Runs one editor command on the selection once floating objects are taken back. The count comes
// after that, so the command sees the selection that is left. Refreshing is up to the caller.
template <typename Run> void runOn(TVectorForm& window, TMainImageForm* form, TVectorObjectMode& mode, Run run)
{
    if (!form)
        return;
    window.DiscardFloating();
    TVecObjectEditor edit = mode.EditorOf(*form);
    edit.CountSelected();
    run(edit);
}

} // namespace

void TVectorForm::PopupToFrontClick()
{
    orderSelection(true, false);
}

void TVectorForm::PopupForwardClick()
{
    orderSelection(true, true);
}

void TVectorForm::PopupBackwardClick()
{
    orderSelection(false, true);
}

void TVectorForm::PopupToBackClick()
{
    orderSelection(false, false);
}

void TVectorForm::PopupGroupClick()
{
    // Read before runOn: discarding floating objects refreshes the panels, which can rewrite this
    // value, and the command has to be the one the user saw in the menu.
    const bool ungroup = VectorPopupMenu->PopupGroup->data().toInt() == 1;
    runOn(*this, form_, objectMode_, [ungroup](TVecObjectEditor& e) { ungroup ? e.UngroupSelected() : e.GroupSelected(); });
    objectsChanged();
}

void TVectorForm::PopupLockClick()
{
    // Taken before runOn for the same reason as in PopupGroupClick.
    const bool unlock = VectorPopupMenu->PopupLock->data().toInt() == 1;
    runOn(*this, form_, objectMode_, [unlock](TVecObjectEditor& e) { e.LockSelected(unlock); });
    objectsChanged();
}

// Stores the selection as quick set 1 to 9, kept under index 0 to 8. It does not use runOn because
// an empty selection must stop with a message and leave the stored set as it was.
void TVectorForm::mGroupClick(int tag)
{
    if (!form_)
        return;
    DiscardFloating();
    TVecObjectEditor edit = objectMode_.EditorOf(*form_);
    if (edit.CountSelected() == 0) {
        TMessageRequest request;
        request.Kind = mtInformation;
        request.PlainBox = true;
        request.Caption = windowTitle();
        request.Text = Strings.GetString(NothingSelectedText);
        RunMessageDialog(request);
        return;
    }
    edit.StoreSelectionSet(tag - 1);
    objectsChanged();
}

void TVectorForm::sGroupClick(int tag)
{
    // Set 1 is index 0, as in mGroupClick.
    runOn(*this, form_, objectMode_, [tag](TVecObjectEditor& e) { e.RecallSelectionSet(tag - 1); });
    objectsChanged();
}

// ---- filling --------------------------------------------------------------------

void TVectorForm::buildFillPanel(QLayout* layout)
{
    sbFill = ToolButtons[FillTag];
    connect(sbFill, &QToolButton::clicked, this, &TVectorForm::sbFillClick);
    PatternPanel = new QWidget(EditPanel);
    PatternPanel->setObjectName(QStringLiteral("PatternPanel"));
    auto* rows = new QVBoxLayout(PatternPanel);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* kinds = new QHBoxLayout;
    const std::pair<QToolButton**, const char*> buttons[] = { { &sbColorFill, "sbColorFill" },
        { &sbPatternFill, "sbPatternFill" }, { &sbGradientFill, "sbGradientFill" } };
    // In the same order as the buttons above, since one counter walks through both lists.
    const QString captions[] = { tr("Color"), Strings.GetString(113), Strings.GetString(142) };
    int at = 0;
    for (const auto& [button, name] : buttons) {
        *button = new QToolButton(PatternPanel);
        (*button)->setObjectName(QLatin1String(name));
        (*button)->setText(captions[at++]);
        (*button)->setCheckable(true);
        kinds->addWidget(*button);
    }
    // Color is the page shown at the start. The buttons are in no exclusive group, so Qt does not
    // uncheck the others; showFillPage is told both the page and its button.
    sbColorFill->setChecked(true);
    rows->addLayout(kinds);
    pnColorFill = new QWidget(PatternPanel);
    pnColorFill->setObjectName(QStringLiteral("pnColorFill"));
    auto* colourRow = new QHBoxLayout(pnColorFill);
    colourRow->setContentsMargins(0, 0, 0, 0);
    btColorFill = new QPushButton(tr("Fill"), pnColorFill);
    btColorFill->setObjectName(QStringLiteral("btColorFill"));
    colourRow->addWidget(btColorFill);
    rows->addWidget(pnColorFill);
    buildPatternPanel(rows);
    buildGradientPanel(rows);
    layout->addWidget(PatternPanel);
    connect(sbColorFill, &QToolButton::clicked, this, &TVectorForm::sbColorFillClick);
    connect(btColorFill, &QPushButton::clicked, this, &TVectorForm::btColorFillClick);
}

void TVectorForm::sbFillClick()
{
    pressTool(FillTag, 2);
}

void TVectorForm::sbColorFillClick()
{
    showFillPage(pnColorFill, sbColorFill);
}

void TVectorForm::btColorFillClick()
{
    if (!form_)
        return;
    // The same call as in btColorChangeClick, but with true, which makes it the fill command.
    objectMode_.EditorOf(*form_).ApplyColorToSelection(true);
    objectsChanged();
}
