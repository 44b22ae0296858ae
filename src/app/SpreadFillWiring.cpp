/*
 * Joins the Spread Fill window to the tool palette and supplies the factory for the kasuri window.
 * The two share only this wiring step: the first is a registered tool, the second is made through
 * a separate factory variable.
 */
#include "app/SpreadFillWiring.h"

#include "pens/PenHosts.h"
#include "spread/Kasuri_F.h"
#include "spread/SpreadFill.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"

namespace {

// Owns the form and passes colour choices and keys on unchanged; key modifiers are dropped.
class TSpreadFillTool : public TToolForm {
public:
    explicit TSpreadFillTool(QWidget* owner) : form_(new TSpreadFillForm(owner))
    {
        // The palette is looked up when the request comes, not when the form is made, so a missing
        // palette is harmless.
        form_->OnCloseRequest = [] {
            if (MainMenuForm)
                MainMenuForm->PostCloseActiveTool();
        };
    }
    ~TSpreadFillTool() override { delete form_; }

    QWidget* Form() override { return form_; }
    void InitForm(int) override { form_->InitForm(); }
    bool CloseTool(bool) override
    {
        form_->CloseTool();
        return true;
    }
    void ChoiceColorChanged(int index) override { form_->ChoiceColorChanged(index); }
    void MainImageKeyDown(int key, Qt::KeyboardModifiers) override { form_->MainImageKeyDown(key); }

private:
    TSpreadFillForm* form_;
};

} // namespace

void WireSpreadFillAndKasuri()
{
    RegisterToolForm(tiSpreadFill, [](QWidget* owner) -> TToolForm* { return new TSpreadFillTool(owner); });
    // The caller receives the window as a TKasuriWindow and need not know the concrete form.
    KasuriWindowFactory = [](QWidget* owner) -> TKasuriWindow* { return new TKasuriForm(owner); };
}
