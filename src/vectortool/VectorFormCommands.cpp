// The vector tool's commands by name (the shortcut keys of category
// "Vector"), the shortcut hints of its buttons and popup items, and the text
// panel's changes applied after a combo's list has closed.
#include "vectortool/VectorForm.h"

#include "foundation/Configuration.h"
#include "platform/IniFile.h"
#include "tools/LumActionManager.h"
#include "tools/ShortcutKeys.h"
#include "vector/TextEditor.h"
#include "vector/VecObjectEditor.h"
#include "vectortool/VectorPopupMenu.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QPushButton>
#include <QToolButton>

namespace {

// These tags are keys into ToolButtons. For the tools chosen in SelectToolByName the tag is also
// the VectorToolType value, which lets one number serve both the active test and the button
// lookup.
constexpr int SprayButtonTag = 39;
constexpr int CuttingButtonTag = 40;
constexpr int TextButtonTag = 7;

// Runs its handler for the message 1880 posted to the tool window.
class TTextPanelDispatch : public QObject {
public:
    // The form is the QObject parent, so the filter lives exactly as long as the window it watches
    // and nobody has to keep a pointer to it.
    TTextPanelDispatch(TVectorForm& form) : QObject(&form), form_(form) { form.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type test must come before the cast below: only an event of this type is a
        // TTextPanelChangeEvent.
        if (watched != &form_ || event->type() != TTextPanelChangeEvent::EventType)
            return false;
        form_.ApplyTextPanelChange(static_cast<TTextPanelChangeEvent*>(event)->Change);
        // True ends the event here, so the form's own event handling does not see it.
        return true;
    }

private:
    TVectorForm& form_;
};

// Runs enter when the combo (or its line edit) loses the keyboard.
class TComboExit : public QObject {
public:
    TComboExit(QComboBox* combo, std::function<void()> enter) : QObject(combo), enter_(std::move(enter))
    {
        // As a child of the combo the filter is deleted with it, so enter_ must not rely on
        // anything that dies before the combo does.
        combo->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Its own list dropping down does not leave it.
        if (event->type() == QEvent::FocusOut && enter_
            && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            enter_();
        // The combo still has to handle the event itself, so the filter only listens and passes
        // everything on.
        return false;
    }

private:
    std::function<void()> enter_;
};

// Goes through click() so that a key takes the same path as the mouse: a disabled button ignores
// it, and the slots connected to clicked run. The active tool is not clicked again.
void clickUnless(bool active, QAbstractButton* button)
{
    if (!active && button)
        button->click();
}

} // namespace

// A null combo is passed over. The bare new does not leak, since the combo becomes the parent.
void ConnectComboExit(QComboBox* combo, std::function<void()> enter)
{
    if (combo)
        new TComboExit(combo, std::move(enter));
}

void TVectorForm::connectCommands()
{
    new TTextPanelDispatch(*this);
    UpdateShortcutHints();
}

// Returns true when the name is known, even if the tool was already active and nothing changed.
// Names are compared exactly, case included; what is no tool falls through to objectCommand, whose
// false means that the name is unknown here.
bool TVectorForm::SelectToolByName(const QString& caption)
{
    const std::pair<const char*, int> drawTools[] = { { "Line", vtLine }, { "Curve", vtCurve } };
    for (const auto& [name, type] : drawTools)
        if (caption == QLatin1String(name)) {
            clickUnless(VectorToolType == type, ToolButtons[type]);
            return true;
        }
    const std::pair<const char*, int> shapes[] = { { "Square", vtSquare }, { "Rectangle", vtRectangle },
        { "Circle", vtCircle }, { "Ellipse", vtEllipse } };
    for (const auto& [name, type] : shapes)
        if (caption == QLatin1String(name)) {
            // Square and Rectangle share one button, as do Circle and Ellipse, so a click could
            // not tell which is meant. The type is therefore set directly.
            if (VectorToolType != type)
                setShapeTool(type);
            return true;
        }
    // Each number is at once the key in ToolButtons and the tool type compared below, so a new
    // entry needs a button registered under the same tag.
    const std::pair<const char*, int> tools[] = { { "Text", TextButtonTag }, { "EditObject", 31 },
        { "SelectDirect", 51 }, { "Convert", 52 }, { "AddPoint", 53 }, { "DeletePoint", 54 }, { "Knife", 55 } };
    for (const auto& [name, tag] : tools)
        if (caption == QLatin1String(name)) {
            clickUnless(VectorToolType == tag, ToolButtons[tag]);
            return true;
        }
    if (caption == QLatin1String("SelectAll")) {
        selectAllByCommand();
        return true;
    }
    return objectCommand(caption);
}

// Selects the objects first and then makes sure the object tool is on, so the selection can be
// worked on at once. While frameShown_ is set it only repaints and leaves selection and tool
// alone.
void TVectorForm::selectAllByCommand()
{
    if (frameShown_) {
        repaintView();
        return;
    }
    // Floating objects block the selecting, but not the change of tool and the repaint that
    // follow.
    if (form_ && !form_->VectorState.FloatingActive)
        objectMode_.EditorOf(*form_).SelectAll();
    clickUnless(VectorToolType == 31, sbObjectEdit);
    repaintView();
    UpdatePanels();
}

// Runs the commands that are no tools. Group and Ungroup trigger the same popup item, so either
// key does what that item does at the moment; Lock and Unlock share theirs in the same way. The
// two flags for averaging are horizontal and vertical: ArrangePointHorz gives true, false,
// ArrangePointVert false, true, and ArrangePointBoth sets both.
bool TVectorForm::objectCommand(const QString& caption)
{
    const auto is = [&caption](const char* name) { return caption == QLatin1String(name); };
    if (is("BringToFront") || is("SendToBack"))
        orderSelection(is("BringToFront"), true);
    else if (is("Group") || is("Ungroup"))
        VectorPopupMenu->PopupGroup->trigger();
    else if (is("Lock") || is("Unlock"))
        VectorPopupMenu->PopupLock->trigger();
    else if (is("JoinPoint"))
        PopupJoinClick();
    else if (is("ArrangePointHorz") || is("ArrangePointVert") || is("ArrangePointBoth"))
        PopupAverageClick(!is("ArrangePointVert"), !is("ArrangePointHorz"));
    else if (is("Undo"))
        btUndoClick();
    else if (is("Redo"))
        btRedoClick();
    else if (is("QualitySpeed"))
        ToggleQualitySpeed();
    else if (is("ImageSpray"))
        ToolButtons[SprayButtonTag]->click();
    else if (is("Cutting"))
        ToolButtons[CuttingButtonTag]->click();
    else
        return false;
    return true;
}

// Switches VectorMode between 0 and 1; a value other than 0 goes back to 0. The new mode is
// written to the status file at once, and then both the canvas and the tool window's view are
// redrawn, since MainForm holds the mode for the whole program.
void TVectorForm::ToggleQualitySpeed()
{
    if (!MainForm)
        return;
    MainForm->VectorMode = MainForm->VectorMode == 0 ? 1 : 0;
    platform::TIniFile status(UserDezudezFile(QStringLiteral("status.ini")));
    status.WriteInteger(QStringLiteral("VectorForm"), QStringLiteral("VectorMode"), MainForm->VectorMode);
    status.UpdateFile();
    if (form_ && form_->iMainImage)
        form_->iMainImage->Invalidate();
    repaintView();
}

// Sets whole texts rather than appending to them, so it can run again without piling up keys.
// Without an action manager the texts stay as they are.
void TVectorForm::UpdateShortcutHints()
{
    if (!LumActionManager)
        return;
    const auto hint = [](const char* caption) {
        return LumActionManager->ShortcutHint(QStringLiteral("Vector"), QLatin1String(caption));
    };
    const std::pair<const char*, QWidget*> hinted[] = { { "Line", sbLine }, { "Curve", sbCurve },
        { "Text", ToolButtons[TextButtonTag] }, { "EditObject", sbObjectEdit }, { "SelectDirect", ToolButtons[51] },
        { "DeletePoint", ToolButtons[54] }, { "Knife", ToolButtons[55] }, { "Undo", btUndo }, { "Redo", btRedo },
        { "Cutting", ToolButtons[CuttingButtonTag] } };
    // An empty hint means there is nothing to show, and the control then keeps the tooltip it was
    // built with.
    for (const auto& [caption, control] : hinted)
        if (const QString text = hint(caption); !text.isEmpty())
            control->setToolTip(text);
    // Line and Curve keep the hint that says how a path ends, with their key.
    sbLine->setToolTip(withShortcut(Strings.GetString(71), "Line"));
    // This has to stay after the loop above, which sets the plain hint on the same button.
    sbCurve->setToolTip(withShortcut(Strings.GetString(72), "Curve"));
    // The shape items and the buttons that show the shape chosen.
    for (const auto& [item, type] : { std::pair { mnitmSquare, vtSquare }, { mnitmRectangle, vtRectangle },
             { mnitmCircle, vtCircle }, { mnitmEllipse, vtEllipse } })
        item->setText(shapeHint(type));
    // The button stands for whichever of its two shapes is checked in the menu; showDrawOptions
    // keeps that check in step with the tool.
    sbRect->setToolTip(shapeHint(mnitmSquare->isChecked() ? vtSquare : vtRectangle));
    sbEllipse->setToolTip(shapeHint(mnitmCircle->isChecked() ? vtCircle : vtEllipse));
    const TVectorPopupMenu& menu = *VectorPopupMenu;
    const std::pair<const char*, QAction*> captioned[] = { { "BringToFront", menu.PopupToFront },
        { "SendToBack", menu.PopupToBack }, { "JoinPoint", menu.PopupJoin },
        { "ArrangePointHorz", menu.AverageItems[0] }, { "ArrangePointVert", menu.AverageItems[1] },
        { "ArrangePointBoth", menu.AverageItems[2] } };
    for (const auto& [caption, item] : captioned)
        if (const QString text = hint(caption); !text.isEmpty())
            item->setText(text);
    // These four captions are stored instead of set, because each pair shares one popup item that
    // shows only one of them at a time.
    const std::pair<const char*, QString*> held[] = { { "Group", &GroupCaption }, { "Ungroup", &UngroupCaption },
        { "Lock", &LockCaption }, { "Unlock", &UnlockCaption } };
    for (const auto& [caption, text] : held)
        if (const QString shown = hint(caption); !shown.isEmpty())
            *text = shown;
    // The captions stay as the selection last set them.
    menu.PopupGroup->setText(menu.PopupGroup->data().toInt() == 1 ? UngroupCaption : GroupCaption);
    // The item's data tells which caption applies: 1 shows the unlocking one, anything else the
    // locking one.
    menu.PopupLock->setText(menu.PopupLock->data().toInt() == 1 ? UnlockCaption : LockCaption);
}

// Appends the key in brackets: the text Line with the key L becomes "Line (L)". The text comes
// back unchanged when there is no manager, no such action, or a shortcut of 0, which means no key.
QString TVectorForm::withShortcut(const QString& text, const char* caption) const
{
    const TLumAction* action
        = LumActionManager ? LumActionManager->FindAction(QStringLiteral("Vector"), QLatin1String(caption), false) : nullptr;
    if (!action || action->ShortCut() == 0)
        return text;
    return text + QStringLiteral(" (") + ShortcutToText(action->ShortCut()) + u')';
}

// Looks up the string entry and the command name of a shape by its tool type. A type outside the
// table gives an empty string.
QString TVectorForm::shapeHint(int type) const
{
    static constexpr struct {
        int type;
        int entry;
        const char* command;
    } shapes[] = { { vtSquare, 73, "Square" }, { vtRectangle, 74, "Rectangle" }, { vtCircle, 75, "Circle" },
        { vtEllipse, 76, "Ellipse" } };
    for (const auto& shape : shapes)
        if (shape.type == type)
            return withShortcut(Strings.GetString(shape.entry), shape.command);
    return QString();
}

// Posting delays the change until control is back in the event loop, so the combo's own handler
// has finished by then. Qt owns the event from here and deletes it; TTextPanelDispatch receives
// it.
void TVectorForm::PostTextPanelChange(int change)
{
    QCoreApplication::postEvent(this, new TTextPanelChangeEvent(change));
}

void TVectorForm::ApplyTextPanelChange(int change)
{
    // The text being edited takes the font panel's value itself; the keys
    // go back to it.
    if (NewTextPanel && VecDraw && VecDraw->Text.TextEditing) {
        // The new panel works on the text under edit directly, so the callbacks of TextPanel below
        // are skipped.
        ApplyTextPanelValue(change);
        focusCanvas();
        return;
    }
    // Any callback of the target may be unset. Each is tested before use, and a missing one has a
    // fallback or does nothing.
    const TTextPanelTarget& panel = TextPanel;
    const bool selection = panel.HasTextSelection && panel.HasTextSelection();
    const LOGFONTW font = panel.PanelFont ? panel.PanelFont() : LOGFONTW {};
    // Lets an unset setter pass quietly, so the cases below need no tests of their own.
    const auto run = [](const auto& setter, const auto& value) {
        if (setter)
            setter(value);
    };
    // 100 percent, the unchanged gap, stands in when the panel supplies none.
    const auto gap = [&panel](int which) { return panel.GapPercent ? panel.GapPercent(which) : 100; };
    // With a selection each change touches just that one property of the selected text; without
    // one it goes into the style at the caret, for which the whole font is handed over.
    switch (change) {
    case tpcFontName:
        run(selection ? panel.SetTextFontName : panel.UpdateCaretStyle, font);
        break;
    case tpcFontSize:
        run(selection ? panel.SetTextFontSize : panel.UpdateCaretStyle, font);
        break;
    case tpcFontStyle:
        run(selection ? panel.SetTextFontStyle : panel.UpdateCaretStyle, font);
        break;
    case tpcWidthGap:
        // The character gap has no caret counterpart here, so without a selection the change is
        // dropped.
        if (selection)
            run(panel.SetTextCharGap, gap(tpcWidthGap));
        break;
    case tpcHeightGap:
        run(selection ? panel.SetTextLineGap : panel.UpdateCaretLineGap, gap(tpcHeightGap));
        break;
    default:
        break;
    }
    // The keyboard goes back to the canvas after every change, also after one that had nothing to
    // act on, so typing can go on.
    if (panel.FocusCanvas)
        panel.FocusCanvas();
    else if (form_ && form_->iMainImage)
        form_->iMainImage->setFocus();
}
