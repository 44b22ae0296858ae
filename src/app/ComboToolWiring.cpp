#include "app/ComboToolWiring.h"

#include "combo/ComboMenu.h"
#include "combo/NewColorWayForm.h"
#include "palette/PaletteForm.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/MainForm.h"

#include <QPushButton>

namespace {

// The combo tool window as the tool palette drives it.
class TComboTool : public TToolForm {
public:
    explicit TComboTool(QWidget* owner) : form_(new TComboMenu(owner))
    {
        form_->ExecModal = [](QDialog& dialog) { return MainForm ? MainForm->ExecModal(dialog) : 0; };
        form_->ToolPaletteWidth = [] { return MainMenuForm ? MainMenuForm->width() : -1; };
        form_->OnCloseRequest = [] {
            if (MainMenuForm)
                MainMenuForm->PostCloseActiveTool();
        };
    }
    ~TComboTool() override { delete form_; }

    QWidget* Form() override { return form_; }
    bool CloseTool(bool forced) override { return form_->CloseTool(forced); }
    void ChoiceColorChanged(int index) override { form_->ChoiceColorChanged(index); }
    void MainImageKeyDown(int key, Qt::KeyboardModifiers) override { form_->MainImageKeyDown(key); }
    void MainImageMouseWheel(Qt::KeyboardModifiers, int delta) override { form_->MainImageMouseWheel(delta); }
    // While the colour-way editor works on its palette, Undo takes back the
    // last edit of that palette, as the palette window's own Undo does;
    // the design's history is not the combo tool's to step.
    bool TakesCommand(const QString& caption) override
    {
        if (caption == QLatin1String("Undo"))
            return ColorWayEditor() && PaletteForm && !PaletteForm->ColorUndoList.empty();
        return caption != QLatin1String("Redo");
    }
    void ExecuteCommand(const QString& caption) override
    {
        if (caption == QLatin1String("Undo")) {
            if (TakesCommand(caption))
                PaletteForm->sbUndoClick();
            return;
        }
        form_->ExecuteCommand(caption);
    }
    // The colour-way editor (Multi Color Way down) works on the work area.
    bool HoldsWorkArea() override { return form_->rzbitbtnNew->isChecked(); }
    void PaletteChanged(int index) override
    {
        if (form_->ComboForm)
            form_->ComboPaletteChanged(index);
        else
            form_->ColorWayPaletteChanged();
    }
    void Command(TToolCommand command) override
    {
        if (command == TToolCommand::FitComboForms)
            form_->FitComboForms();
    }
    // Non-zero while the combo reads a file or closes: only then may the
    // design window refresh the palette window, which otherwise shows the
    // combo's or the colour-way editor's palette.
    int OperationState() const override { return form_->RefreshAllowed ? 1 : 0; }

    TNewColorWayForm* ColorWayEditor() const
    {
        TNewColorWayForm* editor = form_->ColorWay;
        return editor && editor->Initialised ? editor : nullptr;
    }

private:
    TComboMenu* form_;
};

TComboTool* activeComboTool()
{
    if (!MainMenuForm || MainMenuForm->ActiveToolId != tiCombo)
        return nullptr;
    return dynamic_cast<TComboTool*>(ToolFormOf(tiCombo));
}

} // namespace

bool ColorWayEditorOpen()
{
    const TComboTool* tool = activeComboTool();
    return tool && tool->ColorWayEditor();
}

void ColorWayEditorColorChanged()
{
    if (const TComboTool* tool = activeComboTool())
        if (TNewColorWayForm* editor = tool->ColorWayEditor())
            editor->ApplyWorkPalette();
}

void StartColorWayPaletteDrag()
{
    if (const TComboTool* tool = activeComboTool())
        if (TNewColorWayForm* editor = tool->ColorWayEditor())
            editor->BeginPaletteDrag();
}

void WireComboTool()
{
    RegisterToolForm(tiCombo, [](QWidget* owner) -> TToolForm* { return new TComboTool(owner); });
}
