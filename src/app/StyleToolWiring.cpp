#include "app/StyleToolWiring.h"

#include "imaging/UnionBitmap.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "weave/Style_F.h"

#include <QTimer>
#include <memory>

namespace {

class TStyleTool : public TToolForm {
public:
    explicit TStyleTool(QWidget* owner) : form_(new TStyleForm(owner))
    {
        form_->ExecModal = [](QDialog& dialog) { return MainForm ? MainForm->ExecModal(dialog) : 0; };
        form_->OnCloseRequest = [] {
            if (MainMenuForm)
                MainMenuForm->PostCloseActiveTool();
        };
        // A loaded style floats once the tool has closed, as a pasted piece
        // does: drag it, Enter places it, Esc drops it.
        form_->OnLoadStyle = [](std::unique_ptr<TUnionBitmap> piece, std::unique_ptr<TUnionBitmap> mask) {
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
    ~TStyleTool() override { delete form_; }

    QWidget* Form() override { return form_; }
    void InitForm(int) override
    {
        form_->InitForm();
        if (form_->OpenRefused && MainMenuForm)
            MainMenuForm->PostCloseActiveTool();
    }
    bool CloseTool(bool) override
    {
        form_->CloseTool();
        return true;
    }

private:
    TStyleForm* form_;
};

} // namespace

void WireStyleTool()
{
    RegisterToolForm(tiStyle, [](QWidget* owner) -> TToolForm* { return new TStyleTool(owner); });
}
