#include "app/StripeToolWiring.h"

#include "imaging/UnionBitmap.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "weave/Stripe_F.h"

#include <QTimer>
#include <memory>

namespace {

class TStripeTool : public TToolForm {
public:
    explicit TStripeTool(QWidget* owner) : form_(new TStripeForm(owner))
    {
        form_->ExecModal = [](QDialog& dialog) { return MainForm ? MainForm->ExecModal(dialog) : 0; };
        form_->OnCloseRequest = [] {
            if (MainMenuForm)
                MainMenuForm->PostCloseActiveTool();
        };
        // The turned repeat floats once the tool has closed, as a pasted
        // piece does: drag it, Enter places it, Esc drops it.
        form_->OnOneRepeat = [](std::unique_ptr<TUnionBitmap> piece, std::unique_ptr<TUnionBitmap> mask) {
            auto held = std::make_shared<std::pair<std::unique_ptr<TUnionBitmap>, std::unique_ptr<TUnionBitmap>>>(
                std::move(piece), std::move(mask));
            QTimer::singleShot(0, [held] {
                if (!MainMenuForm || !MainMenuForm->CloseActiveTool(true) || !MainImageForm)
                    return;
                if (TMessageCode code = MainImageForm->FloatPiece(std::move(held->first), std::move(held->second)))
                    ShowMessageCode(code, mbOK);
            });
        };
    }
    ~TStripeTool() override { delete form_; }

    QWidget* Form() override { return form_; }
    void InitForm(int) override { form_->InitForm(); }
    bool CloseTool(bool) override
    {
        form_->CloseTool();
        return true;
    }
    void ChoiceColorChanged(int) override { form_->RefreshCurrentColor(); }
    void PaletteChanged(int) override { form_->RefreshCurrentColor(); }
    void UnitChanged(int unit) override { form_->UnitChanged(unit); }
    void ExecuteCommand(const QString& caption) override { form_->ExecuteCommand(caption); }

private:
    TStripeForm* form_;
};

} // namespace

void WireStripeTool()
{
    RegisterToolForm(tiStripe, [](QWidget* owner) -> TToolForm* { return new TStripeTool(owner); });
}
