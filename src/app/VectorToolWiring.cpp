/*
 * Adapts the vector tool window to the palette's TToolForm interface and registers it under
 * tiVector. The factory makes the window along with its adapter, whose destructor deletes it.
 * Calls from the palette pass on to the window, while the window's close request goes the other
 * way, through MainMenuForm.
 */
#include "app/VectorToolWiring.h"

#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "vectortool/VecDraw.h"
#include "vectortool/VectorForm.h"
#include "vectortool/VectorPopupMenu.h"

namespace {

// The vector tool window as the tool palette drives it.
class TVectorTool : public TToolForm {
public:
    explicit TVectorTool(QWidget* owner) : form_(new TVectorForm(owner))
    {
        // Captures nothing and tests the global at each call, so a request made while there is no
        // palette is dropped.
        form_->OnCloseRequest = [] {
            if (MainMenuForm)
                MainMenuForm->PostCloseActiveTool();
        };
    }
    ~TVectorTool() override { delete form_; }

    QWidget* Form() override { return form_; }
    // Only flag 1 passes true; any other value passes false.
    void InitForm(int flag) override { form_->EnterVectorMode(flag == 1); }
    bool CloseTool(bool) override
    {
        form_->LeaveVectorMode();
        return true;
    }
    void MainImageKeyDown(int key, Qt::KeyboardModifiers shift) override { form_->MainImageKeyDown(key, shift); }
    bool CancelOperation() override { return form_->CancelStroke(); }
    void ExecuteCommand(const QString& caption) override { form_->ExecuteCommand(caption); }
    void ChoiceColorChanged(int index) override { form_->SetGradientColor(index); }
    void UnitChanged(int unit) override { form_->UnitChanged(unit); }
    void Command(TToolCommand command) override
    {
        if (command == TToolCommand::ShortcutsChanged)
            form_->UpdateShortcutHints();
        else
            form_->ToolCommand(command);
    }
    QMenu* CanvasPopupMenu() override { return form_->VectorPopupMenu; }
    // A right click that ended a path is used up by that and must not open the menu too.
    bool RightClickOpensCanvasPopup() override { return !form_->RightClickEndedPath(); }

private:
    TVectorForm* form_;
};

} // namespace

void WireVectorTool()
{
    InstallVecDraw();
    RegisterToolForm(tiVector, [](QWidget* owner) -> TToolForm* { return new TVectorTool(owner); });
}
