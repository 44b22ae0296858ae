/*
 * Joins the style pattern chart to the tool palette. Besides opening and closing, the adapter lets
 * the palette cancel a floating piece and delete an image through the form.
 */
#include "app/StyleToolWiring.h"

#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/MainForm.h"
#include "weave/Style_F.h"

#include <memory>

namespace {

class TStyleTool : public TToolForm {
public:
    explicit TStyleTool(QWidget* owner) : form_(new TStyleForm(owner))
    {
        // A missing main form gives 0, the same result as a rejected dialog.
        form_->ExecModal = [](QDialog& dialog) { return MainForm ? MainForm->ExecModal(dialog) : 0; };
        form_->OnCloseRequest = [] {
            if (MainMenuForm)
                MainMenuForm->PostCloseActiveTool();
        };
    }
    ~TStyleTool() override { delete form_; }

    QWidget* Form() override { return form_; }
    void InitForm(int) override
    {
        form_->InitForm();
        // OpenRefused is read after InitForm has run. InitForm returns nothing, so a refusal is
        // answered by posting a request to close the tool.
        if (form_->OpenRefused && MainMenuForm)
            MainMenuForm->PostCloseActiveTool();
    }
    bool CloseTool(bool) override
    {
        form_->CloseTool();
        return true;
    }
    void MainImageKeyDown(int key, Qt::KeyboardModifiers) override { form_->CanvasKeyDown(key); }
    // The result comes from DropFloating, so the palette learns from the form how the cancel went.
    bool CancelOperation() override { return form_->DropFloating(); }
    bool CanDeleteImage() override { return form_->CanDeleteImage(); }
    void DeleteImageClick() override { form_->DeleteImageClick(); }

private:
    TStyleForm* form_;
};

} // namespace

void WireStyleTool()
{
    RegisterToolForm(tiStyle, [](QWidget* owner) -> TToolForm* { return new TStyleTool(owner); });
}
