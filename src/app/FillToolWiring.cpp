#include "app/FillToolWiring.h"

#include "fill/Fill_F.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"

namespace {

// The Fill window as the tool palette drives it.
class TFillTool : public TToolForm {
public:
    explicit TFillTool(QWidget* owner) : form_(new TFillForm(owner))
    {
        form_->OnCloseRequest = [] {
            if (MainMenuForm)
                MainMenuForm->PostCloseActiveTool();
        };
    }
    ~TFillTool() override { delete form_; }

    QWidget* Form() override { return form_; }
    void InitForm(int) override { form_->InitForm(); }
    bool CloseTool(bool) override
    {
        form_->CloseTool();
        return true;
    }
    void MainImagePaint() override { form_->MainImagePaint(); }
    void ChoiceColorChanged(int index) override { form_->ChoiceColorChanged(index); }
    void ExecuteCommand(const QString& caption) override { form_->ExecuteCommand(caption); }
    void Command(TToolCommand command) override
    {
        if (command == TToolCommand::WorkAreaChanged)
            form_->WorkAreaChanged();
    }
    QMenu* CanvasPopupMenu() override { return form_->FillPopupMenu; }
    // The palette's own fill items: tag 0 is "S to S", the rest as the
    // window's popup numbers them.
    void SubMode(const QString&, int tag) override { form_->StoS1Click(tag == 0 ? 1 : tag); }

private:
    TFillForm* form_;
};

} // namespace

void WireFillTool()
{
    RegisterToolForm(tiFill, [](QWidget* owner) -> TToolForm* { return new TFillTool(owner); });
}
