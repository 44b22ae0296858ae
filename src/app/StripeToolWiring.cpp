/*
 * Joins the stripe designer to the tool palette and to the main window. The adapter passes palette
 * events in, while three callbacks lead out of the form: modal dialogs, the request to close, and
 * a finished repeat that is to float over the design.
 */
#include "app/StripeToolWiring.h"
#include "app/ToolPieceFloat.h"

#include "imaging/UnionBitmap.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/MainForm.h"
#include "weave/Stripe_F.h"

#include <memory>

namespace {

class TStripeTool : public TToolForm {
public:
    explicit TStripeTool(QWidget* owner) : form_(new TStripeForm(owner))
    {
        // Without a main form the answer is 0, which is QDialog::Rejected, so the caller sees a
        // cancelled dialog.
        form_->ExecModal = [](QDialog& dialog) { return MainForm ? MainForm->ExecModal(dialog) : 0; };
        form_->OnCloseRequest = [] {
            if (MainMenuForm)
                MainMenuForm->PostCloseActiveTool();
        };
        // The piece is handed over while the tool is still open; the function called closes the
        // tool later and then floats it.
        form_->OnOneRepeat = FloatPieceAfterToolCloses;
    }
    ~TStripeTool() override { delete form_; }

    QWidget* Form() override { return form_; }
    void InitForm(int) override { form_->InitForm(); }
    bool CloseTool(bool) override
    {
        form_->CloseTool();
        return true;
    }
    // The index is not needed here or in PaletteChanged, since the form refreshes its current
    // colour by itself.
    void ChoiceColorChanged(int) override { form_->RefreshCurrentColor(); }
    void PaletteChanged(int) override { form_->RefreshCurrentColor(); }
    void UnitChanged(int unit) override { form_->UnitChanged(unit); }
    void ExecuteCommand(const QString& caption) override { form_->ExecuteCommand(caption); }
    void Command(TToolCommand command) override
    {
        // Only the notices before and after a design is written reach the form.
        if (command == TToolCommand::DesignToBeWritten)
            form_->DesignToBeWritten();
        else if (command == TToolCommand::DesignWritten)
            form_->DesignWritten();
    }

private:
    TStripeForm* form_;
};

} // namespace

void WireStripeTool()
{
    RegisterToolForm(tiStripe, [](QWidget* owner) -> TToolForm* { return new TStripeTool(owner); });
}
