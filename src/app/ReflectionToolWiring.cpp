#include "app/ReflectionToolWiring.h"

#include "selection/ReflectionForm.h"
#include "selection/ReflectionLink.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"

namespace {

// The Reflection window as the tool palette drives it.
class TReflectionTool : public TToolForm {
public:
    explicit TReflectionTool(QWidget* owner) : form_(new TReflectionForm(owner))
    {
        form_->OnCloseRequest = [] {
            if (MainMenuForm)
                MainMenuForm->PostCloseActiveTool();
        };
    }
    ~TReflectionTool() override { delete form_; }

    QWidget* Form() override { return form_; }
    void InitForm(int) override { form_->InitForm(); }
    // The mirror floats: the palette goes on with the pending paste.
    int OperationState() const override { return form_->AppliedToFloating; }

private:
    TReflectionForm* form_;
};

} // namespace

void WireReflectionTool()
{
    InstallReflectionHook();
    RegisterToolForm(tiReflection, [](QWidget* owner) -> TToolForm* { return new TReflectionTool(owner); });
}
