#include "app/ComboToolWiring.h"

#include "combo/ComboMenu.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/MainForm.h"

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
    void ExecuteCommand(const QString& caption) override { form_->ExecuteCommand(caption); }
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
    // The design window's refresh keeps off the palette window while the
    // tool shows its own palette there.
    int OperationState() const override { return form_->RefreshAllowed ? 0 : 1; }

private:
    TComboMenu* form_;
};

} // namespace

void WireComboTool()
{
    RegisterToolForm(tiCombo, [](QWidget* owner) -> TToolForm* { return new TComboTool(owner); });
}
