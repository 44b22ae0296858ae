/*
 * Joins the auto repeat window to the tool palette by registering a factory for it under
 * tiAutoRepeat. The adapter creates the window, passes palette calls on to it and deletes it in
 * its own destructor.
 */
#include "app/AutoRepeatWiring.h"

#include "repeat/AutoRepeat.h"
#include "tools/ToolForm.h"

namespace {

// The auto repeat window as the tool palette drives it.
class TAutoRepeatTool : public TToolForm {
public:
    explicit TAutoRepeatTool(QWidget* owner) : form_(new TAutoRepeatForm(owner)) {}
    ~TAutoRepeatTool() override { delete form_; }

    QWidget* Form() override { return form_; }
    void InitForm(int flag) override { form_->InitForm(flag); }
    bool CloseTool(bool) override
    {
        // The forced flag plays no part and the answer is true in both cases.
        form_->CloseTool();
        return true;
    }
    void MainImageKeyDown(int key, Qt::KeyboardModifiers) override { form_->MainImageKeyDown(key); }
    void ExecuteCommand(const QString& caption) override { form_->ExecuteCommand(caption); }
    void Command(TToolCommand command) override
    {
        // Commands other than these two are dropped.
        if (command == TToolCommand::ApplyRepeat)
            form_->ApplyRepeat();
        else if (command == TToolCommand::ShortcutsChanged)
            form_->SetCommandHints();
    }
    QMenu* CanvasPopupMenu() override { return form_->rptPopupMenu; }

private:
    TAutoRepeatForm* form_;
};

} // namespace

void WireAutoRepeatTool()
{
    RegisterToolForm(tiAutoRepeat, [](QWidget* owner) -> TToolForm* { return new TAutoRepeatTool(owner); });
}
