/*
 * Joins the jacquard window to the tool palette through an adapter that owns the form and forwards
 * the palette's calls. The form gets two callbacks, one to run dialogs and one to ask for its own
 * closing.
 */
#include "app/JacquardToolWiring.h"

#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/MainForm.h"
#include "weave/Jacquard.h"

namespace {

// The jacquard window as the tool palette drives it.
class TJacquardTool : public TToolForm {
public:
    explicit TJacquardTool(QWidget* owner)
        : form_(new TJacquardForm(owner))
    {
        // Without a main window the dialog runs itself, so a result still comes back.
        form_->ExecModal
            = [](QDialog& dialog) { return MainForm ? MainForm->ExecModal(dialog) : dialog.exec(); };
        form_->OnCloseRequest = [] {
            if (MainMenuForm)
                MainMenuForm->PostCloseActiveTool();
        };
    }
    ~TJacquardTool() override { delete form_; }

    QWidget* Form() override { return form_; }
    void InitForm(int) override { form_->InitForm(); }
    bool StartFailed() override { return form_->StartFailed(); }
    // The form's own answer goes back to the palette; the forced flag is not passed on.
    bool CloseTool(bool) override { return form_->CloseTool(); }
    void ChoiceColorChanged(int index) override { form_->ChoiceColorChanged(index); }

private:
    TJacquardForm* form_;
};

} // namespace

void WireJacquardTool()
{
    RegisterToolForm(tiJacquard, [](QWidget* owner) -> TToolForm* { return new TJacquardTool(owner); });
}
