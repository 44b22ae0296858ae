/*
 * Joins the manual repeat and image assembly windows to the tool palette. Each adapter owns its
 * form and forwards to it, and each has its own registration function, so either tool can be wired
 * without the other.
 */
#include "app/ManualRepeatWiring.h"

#include "repeat/ImageAssemble.h"
#include "repeat/ManualRepeat.h"
#include "tools/ToolForm.h"

namespace {

// The manual repeat window as the tool palette drives it.
class TManualRepeatTool : public TToolForm {
public:
    explicit TManualRepeatTool(QWidget* owner) : form_(new TManualRepeatForm(owner)) {}
    ~TManualRepeatTool() override { delete form_; }

    QWidget* Form() override { return form_; }
    // The form takes a yes or no, so 0 gives false and any other flag, such as 2 or -1, gives
    // true.
    void InitForm(int flag) override { form_->InitForm(flag != 0); }
    bool CloseTool(bool) override
    {
        // The forced flag is not consulted: the window is told to close and true is returned.
        form_->CloseTool();
        return true;
    }
    void MainImageKeyDown(int key, Qt::KeyboardModifiers) override { form_->MainImageKeyDown(key); }
    void ExecuteCommand(const QString& name) override { form_->ExecuteCommand(name); }
    void MaskChanged() override { form_->MaskChanged(); }
    void Command(TToolCommand command) override
    {
        // Commands not listed here are ignored.
        if (command == TToolCommand::ShowManualPanel)
            form_->ShowManualPanel();
        else if (command == TToolCommand::ShortcutsChanged)
            form_->SetCommandHints();
    }
    QMenu* CanvasPopupMenu() override { return form_->rptPopupMenu; }

private:
    TManualRepeatForm* form_;
};

// The image assembly window as the tool palette drives it.
class TImageAssembleTool : public TToolForm {
public:
    explicit TImageAssembleTool(QWidget* owner) : form_(new TImageAssembleForm(owner)) {}
    ~TImageAssembleTool() override { delete form_; }

    QWidget* Form() override { return form_; }
    // Unlike the manual repeat window, this one is given the modifiers, so it can tell a key from
    // the same key with Shift or Ctrl.
    void MainImageKeyDown(int key, Qt::KeyboardModifiers shift) override { form_->MainImageKeyDown(key, shift); }

private:
    TImageAssembleForm* form_;
};

} // namespace

void WireManualRepeatTool()
{
    RegisterToolForm(tiManualRepeat, [](QWidget* owner) -> TToolForm* { return new TManualRepeatTool(owner); });
}

void WireImageAssembleTool()
{
    RegisterToolForm(tiImageAssemble, [](QWidget* owner) -> TToolForm* { return new TImageAssembleTool(owner); });
}
