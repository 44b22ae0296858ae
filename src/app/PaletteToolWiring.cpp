/*
 * Joins the colour change and draw windows to the tool palette, and gives the palette window a way
 * to reach the tools. Each adapter makes its form, passes the palette's calls on to it and deletes
 * it at the end. In the other direction the links object answers the palette window by looking up
 * MainMenuForm or the open tool at the moment of the call. The hooks set here also test their
 * window when they run, so the wiring can be done before those windows exist.
 */
#include "app/PaletteToolWiring.h"

#include "app/ComboToolWiring.h"
#include "app/Mapping3DWiring.h"
#include "colour_controls/ColorLibrary_F.h"
#include "colour_controls/UserColor_F.h"
#include "draw/DrawFormPaletteLinks.h"
#include "draw/Draw_F.h"
#include "foundation/MessageCode.h"
#include "palette/ColorChange_F.h"
#include "palette/ColorChart_F.h"
#include "palette/PaletteForm.h"
#include "pens/PenManager.h"
#include "text/Text_F.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "vectortool/VectorForm.h"
#include "viewer/FrameTools.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Both forms below get this as their OnCloseRequest. Without a tool palette the request is
// dropped.
void postCloseRequest()
{
    if (MainMenuForm)
        MainMenuForm->PostCloseActiveTool();
}

// The colour change window as the tool palette drives it.
class TColorChangeTool : public TToolForm {
public:
    explicit TColorChangeTool(QWidget* owner) : form_(new TColorChangeForm(owner))
    {
        form_->OnCloseRequest = postCloseRequest;
    }
    // The form belongs to the adapter, so a pointer taken from Form() must not be used once the
    // adapter is gone.
    ~TColorChangeTool() override { delete form_; }

    QWidget* Form() override { return form_; }
    void InitForm(int) override { form_->InitForm(); }
    // The argument is ignored and the answer is true each time: this tool does not refuse to
    // close.
    bool CloseTool(bool) override
    {
        form_->CloseTool();
        return true;
    }
    void MainImageKeyDown(int key, Qt::KeyboardModifiers) override
    {
        // Qt has separate codes for the main Return key and the keypad's Enter. Both become 13
        // here, and other keys pass unchanged.
        form_->MainImageKeyDown(key == Qt::Key_Return || key == Qt::Key_Enter ? 13 : key);
    }
    void ChoiceColorChanged(int index) override { form_->ChoiceColorChanged(index); }
    void PaletteChanged(int index) override { form_->PaletteChanged(index); }
    void ExecuteCommand(const QString& caption) override { form_->ExecuteCommand(caption); }
    // "ByWindow/<item>" (tags 0..2), "ByPen/<item>" (tags 1, 2), "HLS", "CMY".
    void SubMode(const QString& item, int tag) override
    {
        // The window items count from 0 but the form's call counts from 1, so "ByWindow/" with tag
        // 0 becomes SubByWindowClick(1) and tag 2 becomes SubByWindowClick(3). The pen items
        // already start at 1 and go on as they are. An unknown item does nothing.
        if (item.startsWith(QLatin1String("ByWindow/")))
            form_->SubByWindowClick(tag + 1);
        else if (item.startsWith(QLatin1String("ByPen/")))
            form_->SubByPenClick(tag);
        else if (item == QLatin1String("HLS"))
            form_->HLSClick();
        else if (item == QLatin1String("CMY"))
            form_->CMYClick();
    }
    void Command(TToolCommand command) override
    {
        // The two commands bracket the writing of a design, and the form is told before and after.
        // Other commands are ignored.
        if (command == TToolCommand::DesignToBeWritten)
            form_->DesignToBeWritten();
        else if (command == TToolCommand::DesignWritten)
            form_->DesignWritten();
    }
    QMenu* CanvasPopupMenu() override { return form_->ColorChangePopupMenu; }

private:
    TColorChangeForm* form_;
};

// The draw tool window as the tool palette drives it.
class TDrawTool : public TToolForm {
public:
    explicit TDrawTool(QWidget* owner) : form_(new TDrawForm(owner)) { form_->OnCloseRequest = postCloseRequest; }
    ~TDrawTool() override { delete form_; }

    QWidget* Form() override { return form_; }
    void InitForm(int) override { form_->InitForm(); }
    bool CloseTool(bool) override
    {
        form_->CloseTool();
        return true;
    }
    void MainImageKeyDown(int key, Qt::KeyboardModifiers shift) override
    {
        // The palette hands on virtual-key codes already.
        form_->MainImageKeyDown(key, TDrawForm::ShiftStateOf(shift));
    }
    void MainImagePaint() override { form_->MainImagePaint(); }
    void ChoiceColorChanged(int index) override { form_->ChoiceColorChanged(index); }
    void ExecuteCommand(const QString& caption) override { form_->ExecuteCommand(caption); }
    // The item text is not used; the tag alone picks the line, so the menu's tags and the numbers
    // Line1Click expects must agree.
    void SubMode(const QString&, int tag) override { form_->Line1Click(tag); }
    void Command(TToolCommand command) override
    {
        // Sent to the open tool after the shortcut editor has run, so that the hints show the keys
        // now in force.
        if (command == TToolCommand::ShortcutsChanged)
            form_->SetShortcutHints();
    }
    QMenu* CanvasPopupMenu() override { return form_->DrawPopupMenu; }

private:
    TDrawForm* form_;
};

// What the palette window asks of the tool palette and the pen window.
class TProgramPaletteLinks : public TPenPaletteLinks {
public:
    int ActiveToolId() const override { return MainMenuForm ? MainMenuForm->ActiveToolId : 0; }
    bool ShortcutsSuspended() const override { return MainMenuForm && MainMenuForm->VectorEditMode; }
    // With no tool palette there is no tool to close, so the answer is true and the caller can go
    // on.
    bool CloseActiveTool() override { return !MainMenuForm || MainMenuForm->CloseActiveTool(false); }
    void VectorColorChanged() override
    {
        if (MainMenuForm)
            MainMenuForm->VectorColorChanged();
    }
    void MakeOneColorPattern(uint32_t rgb) override { MakeOneColorPatternInTool(rgb); }
    // The leading :: is needed: without it the name would find this method itself and the call
    // would never end.
    bool ColorWayEditorOpen() const override { return ::ColorWayEditorOpen(); }
    // The index and colours are not passed on; the editor only learns that something changed.
    void ColorWayColorChange(int, const uint32_t*) override { ColorWayEditorColorChanged(); }
    // A combo form takes no drop: only the colour-way editor does.
    void StartComboDrag() override { StartColorWayPaletteDrag(); }
    void FocusTextEdit() override
    {
        // The form is looked up only while the text tool is the active one. The cast gives null
        // for a form of another class, and a disabled edit field is left without focus.
        TToolForm* tool = ActiveToolId() == tiText ? ToolFormOf(tiText) : nullptr;
        auto* text = tool ? qobject_cast<TTextForm*>(tool->Form()) : nullptr;
        if (text && text->Edit && text->Edit->isEnabled())
            text->Edit->setFocus();
    }
    // With the line-colour or the fill-colour function chosen, a double
    // click in the palette colours the selected objects.
    void VectorColorHandOff() override
    {
        // Only 33 and FillTag get past the guard below, so in another function, or with another
        // tool open, nothing is discarded or coloured. The floating state is discarded before
        // either click handler runs. FillTag then leads to the fill handler, and 33 to the colour
        // change handler.
        TToolForm* tool = ActiveToolId() == tiVector ? ToolFormOf(tiVector) : nullptr;
        auto* vector = tool ? qobject_cast<TVectorForm*>(tool->Form()) : nullptr;
        if (!vector || (vector->VectorToolType != LineColorFunction && vector->VectorToolType != FillTag))
            return;
        vector->DiscardFloating();
        if (vector->VectorToolType == FillTag)
            vector->btColorFillClick();
        else
            vector->btColorChangeClick();
    }

private:
    // Compared with the vector window's VectorToolType, so it must stay equal to the number that
    // window uses for its line-colour function.
    static constexpr int LineColorFunction = 33;
};

// SetPaletteLinks is given this object's address, so it has static lifetime. It keeps no state of
// its own.
TProgramPaletteLinks programPaletteLinks;

} // namespace

void WirePaletteTools()
{
    FrameTools.ApplyFontToColourWindows = [] {
        if (ColorLibraryForm)
            ColorLibraryForm->ApplyFont();
        if (ColorChartForm)
            ColorChartForm->ApplyFont();
        if (UserColorLibForm)
            UserColorLibForm->ApplyFont();
    };
    RegisterToolForm(tiColorChange, [](QWidget* owner) -> TToolForm* { return new TColorChangeTool(owner); });
    RegisterToolForm(tiDraw, [](QWidget* owner) -> TToolForm* { return new TDrawTool(owner); });
    // The pen and text requests of the palette window arrive through this object from here on.
    SetPaletteLinks(&programPaletteLinks);

    FrameTools.ResetChoiceColor = [] {
        if (PaletteForm)
            PaletteForm->ResetChoiceColor();
    };
    FrameTools.ClosePalettePanels = [] {
        if (PaletteForm)
            PaletteForm->ClosePanels();
    };
}
