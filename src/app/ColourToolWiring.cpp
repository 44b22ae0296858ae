/*
 * Joins the colour separation and after-processing windows to the tool palette, each through an
 * adapter that owns its form and forwards the palette's calls. Both forms get the same close
 * callback, and both receive keys through virtualKeyOf, so they see the same key codes.
 */
#include "app/ColourToolWiring.h"

#include "palette/APMenu_F.h"
#include "palette/Separate_F.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"

#include <QPushButton>

namespace {

void postColourToolClose()
{
    // With no palette there is no active tool to close, so the request is dropped.
    if (MainMenuForm)
        MainMenuForm->PostCloseActiveTool();
}

int virtualKeyOf(int key)
{
    // Qt numbers Return and Enter far above the character range, so both become 13, the code of a
    // carriage return. Other keys pass unchanged: Qt::Key_A arrives as 65.
    return key == Qt::Key_Return || key == Qt::Key_Enter ? 13 : key;
}

class TSeparateTool : public TToolForm {
public:
    explicit TSeparateTool(QWidget* owner) : form_(new TSeparateForm(owner))
    {
        form_->OnCloseRequest = postColourToolClose;
    }
    ~TSeparateTool() override { delete form_; }

    QWidget* Form() override { return form_; }
    void InitForm(int) override { form_->InitForm(); }
    bool CloseTool(bool) override
    {
        form_->CloseTool();
        return true;
    }
    void MainImageKeyDown(int key, Qt::KeyboardModifiers) override { form_->MainImageKeyDown(virtualKeyOf(key)); }
    void ChoiceColorChanged(int index) override { form_->ChoiceColorChanged(index); }

private:
    TSeparateForm* form_;
};

class TAfterProcessingTool : public TToolForm {
public:
    explicit TAfterProcessingTool(QWidget* owner) : form_(new TAPMenuForm(owner))
    {
        form_->OnCloseRequest = postColourToolClose;
    }
    ~TAfterProcessingTool() override { delete form_; }

    QWidget* Form() override { return form_; }
    void InitForm(int) override { form_->InitForm(); }
    bool CloseTool(bool) override
    {
        form_->CloseTool();
        return true;
    }
    void MainImageKeyDown(int key, Qt::KeyboardModifiers) override { form_->MainImageKeyDown(virtualKeyOf(key)); }
    // The palette's "After Processing" menu: "Rearrange" (tag 1) and "File" (tag 2).
    void SubMode(const QString&, int tag) override
    {
        // Clicking the button runs whatever is connected to it, as a user's click would. A
        // disabled button ignores it, and other tags do nothing.
        if (tag == 1)
            form_->rzbitbtnRearrange->click();
        else if (tag == 2)
            form_->rzbitbtnFile->click();
    }

private:
    TAPMenuForm* form_;
};

} // namespace

void WireColourTools()
{
    RegisterToolForm(tiSeparate, [](QWidget* owner) -> TToolForm* { return new TSeparateTool(owner); });
    RegisterToolForm(tiAfter, [](QWidget* owner) -> TToolForm* { return new TAfterProcessingTool(owner); });
}
