/*
 * Joins the Text window to the tool palette, passing on keys and the cursor's blink. The form asks
 * to be closed through a callback that goes back to the palette.
 */
#include "app/TextToolWiring.h"

#include "text/Text_F.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"

namespace {

// The Text window as the tool palette drives it.
class TTextTool : public TToolForm {
public:
    explicit TTextTool(QWidget* owner) : form_(new TTextForm(owner))
    {
        form_->OnCloseRequest = [] {
            if (MainMenuForm)
                MainMenuForm->PostCloseActiveTool();
        };
    }
    ~TTextTool() override { delete form_; }

    QWidget* Form() override { return form_; }
    void InitForm(int) override { form_->InitForm(); }
    // The form always gets to finish its own work before true is reported.
    bool CloseTool(bool) override
    {
        form_->CloseTool();
        return true;
    }
    // The modifiers go along with the key here, as the form takes both.
    void MainImageKeyDown(int key, Qt::KeyboardModifiers shift) override { form_->MainImageKeyDown(key, shift); }
    void Command(TToolCommand command) override
    {
        // The blink is driven from outside; other commands are ignored.
        if (command == TToolCommand::BlinkCursor)
            form_->BlinkCursor();
    }

private:
    TTextForm* form_;
};

} // namespace

void WireTextTool()
{
    RegisterToolForm(tiText, [](QWidget* owner) -> TToolForm* { return new TTextTool(owner); });
}
