// The button-state rules of ToolButtonStates applied to the palette's real
// buttons, popup items and the few main-window and pen-window controls the
// rules reach: each rule reads the controls' states, changes what it names
// and writes them back.
#include "tools/MainMenu.h"

#include "tools/ToolFamilyHooks.h"
#include "viewer/MainImage.h"

#include <QMenu>
#include <QToolButton>
#include <vector>

namespace {

// The main window's menu items the rules reach, by object name.
constexpr const char* ScanningItem = "FScanningItem";
constexpr const char* ResizeCanvasItem = "FResizeCanvasItem";
constexpr const char* EnlargeCanvasItem = "FEnlargeCanvasItem";
constexpr const char* WorkAreaItem = "WorkArea1";
constexpr const char* MotiveItem = "Motive1";

} // namespace

// Takes a snapshot of the live controls for one rule to work on. Nothing is cached between calls,
// so a control that writeStates forced off reads as disabled here the next time.
TToolButtonStates TMainMenuForm::readStates() const
{
    TToolButtonStates s;
    for (int tag = 0; tag < ToolButtonCount; ++tag)
        s.Button[size_t(tag)] = !buttons_[size_t(tag)]->testAttribute(Qt::WA_Disabled);
    for (int item = 0; item < ToolItemCount; ++item)
        s.Item[size_t(item)] = items_[size_t(item)]->isEnabled();
    // A menu item the main window lacks reads as enabled, and setMainItemEnabled passes over it on
    // the way back.
    s.FScanningItem = mainItemEnabled(ScanningItem);
    s.FResizeCanvasItem = mainItemEnabled(ResizeCanvasItem);
    s.FEnlargeCanvasItem = mainItemEnabled(EnlargeCanvasItem);
    s.WorkArea1 = mainItemEnabled(WorkAreaItem);
    s.Motive1 = mainItemEnabled(MotiveItem);
    s.PenKindButtons = !PenWindowControls || PenWindowControls->KindButtonsEnabled();
    return s;
}

// Applies the rule's result first and the overrides after it. The held-off and missing-command
// steps only switch controls off, so running them before the loops would let the rule's result
// switch those controls on again.
void TMainMenuForm::writeStates(const TToolButtonStates& s)
{
    for (int tag = 0; tag < ToolButtonCount; ++tag)
        buttons_[size_t(tag)]->setEnabled(s.Button[size_t(tag)]);
    for (int item = 0; item < ToolItemCount; ++item)
        items_[size_t(item)]->setEnabled(s.Item[size_t(item)]);
    setMainItemEnabled(ScanningItem, s.FScanningItem);
    // While the canvas holds its size, both size items stay off whatever the rule says: a true
    // FResizeCanvasItem with sizeHeld true still writes false.
    const bool sizeHeld = MainImageForm && MainImageForm->CanvasSizeHeld();
    setMainItemEnabled(ResizeCanvasItem, s.FResizeCanvasItem && !sizeHeld);
    setMainItemEnabled(EnlargeCanvasItem, s.FEnlargeCanvasItem && !sizeHeld);
    setMainItemEnabled(WorkAreaItem, s.WorkArea1);
    setMainItemEnabled(MotiveItem, s.Motive1);
    if (PenWindowControls)
        PenWindowControls->SetKindButtonsEnabled(s.PenKindButtons);
    for (TToolTag tag : HeldOffButtons)
        Button(tag)->setEnabled(false);
    disableMissingCommands();
    UpdateShortcutStates();
}

// Switches off the print and scan controls whose handler isn't set. It never switches one on: with
// PrintingClick empty and ScanningClick set, sbPrint and Printing1 go off, while the scan pair
// keeps the state it had.
void TMainMenuForm::disableMissingCommands()
{
    const struct {
        TToolTag tag;
        TToolItem item;
        bool present;
    } commands[] = { { TToolTag::sbPrint, TToolItem::Printing1, bool(PrintingClick) },
        { TToolTag::sbScan, TToolItem::Scanning1, bool(ScanningClick) } };
    for (const auto& command : commands) {
        if (command.present)
            continue;
        Button(command.tag)->setEnabled(false);
        items_[size_t(command.item)]->setEnabled(false);
    }
}

void TMainMenuForm::UpdateToolButtons()
{
    const TCanvasToolState canvas = canvasState();
    // Without a canvas the controls stay exactly as they are.
    if (!canvas.HasCanvas)
        return;
    TToolButtonStates s = readStates();
    ::UpdateToolButtons(canvas, s);
    writeStates(s);
    // A right click on a design with no tool open shows the palette's menu.
    if (ActiveToolId == tiNone && !CanvasPopupMenu(MainImageForm))
        bindCanvasPopup(PopupMenu1);
}

// Unlike UpdateToolButtons, this runs its rule even when canvasState reports no canvas, and it
// leaves the popup menu binding alone.
void TMainMenuForm::UpdateToolButtonsForLayer()
{
    TToolButtonStates s = readStates();
    ::UpdateToolButtonsForLayer(canvasState(), s);
    writeStates(s);
}

void TMainMenuForm::EnableBaseToolButtons()
{
    TToolButtonStates s = readStates();
    ::EnableBaseToolButtons(s);
    writeStates(s);
}

// Writes back the palette's buttons directly, not through writeStates, so changes the rule makes
// to popup items, main-window items or the pen flag in s go no further than the snapshot.
void TMainMenuForm::DisableToolButtons()
{
    TToolButtonStates s = readStates();
    ::DisableToolButtons(s);
    for (int tag = 0; tag < ToolButtonCount; ++tag)
        buttons_[size_t(tag)]->setEnabled(s.Button[size_t(tag)]);
    disableMissingCommands();
}

void TMainMenuForm::EnableImageToolButtons(bool enabled)
{
    TToolButtonStates s = readStates();
    ::EnableImageToolButtons(enabled, s);
    writeStates(s);
}

void TMainMenuForm::EnableReflectionToolButtons()
{
    TToolButtonStates s = readStates();
    ::EnableReflectionToolButtons(canvasState(), s);
    writeStates(s);
}

// ---- saved states of vector mode ---------------------------------------------------

void TMainMenuForm::SaveControlStates(uint8_t mask)
{
    // isHidden tells whether the button itself was hidden. isVisible would also be false for a
    // button on a hidden palette, and the restore would then hide the button itself.
    std::vector<TControlState> buttons;
    for (const QToolButton* b : buttons_)
        buttons.push_back({ !b->isHidden(), !b->testAttribute(Qt::WA_Disabled), b->isChecked() });
    // Items are saved by position in the menu, separators included, so the menu must hold the same
    // actions in the same order when RestoreControlStates runs.
    std::vector<TControlState> items;
    for (const QAction* a : PopupMenu1->actions())
        items.push_back({ a->isVisible(), a->isEnabled(), a->isChecked() });
    SavedStates.Save(mask, buttons.data(), int(buttons.size()), items.data(), int(items.size()));
}

void TMainMenuForm::RestoreControlStates(uint8_t mask)
{
    std::vector<TControlState> buttons(buttons_.size());
    const QList<QAction*> actions = PopupMenu1->actions();
    std::vector<TControlState> items(size_t(actions.size()));
    SavedStates.Restore(mask, buttons.data(), int(buttons.size()), items.data(), int(items.size()));
    // Only the first TableSize entries are applied; buttons past that keep their present state.
    for (size_t i = 0; i < buttons_.size() && i < size_t(TSavedControlStates::TableSize); ++i) {
        buttons_[i]->setVisible(buttons[i].Visible);
        buttons_[i]->setEnabled(buttons[i].Enabled);
        if (buttons_[i]->isCheckable())
            buttons_[i]->setChecked(buttons[i].Down);
    }
    for (size_t i = 0; i < items.size() && i < size_t(TSavedControlStates::TableSize); ++i) {
        QAction* a = actions[qsizetype(i)];
        a->setVisible(items[i].Visible);
        a->setEnabled(items[i].Enabled);
        if (a->isCheckable())
            a->setChecked(items[i].Down);
    }
}
