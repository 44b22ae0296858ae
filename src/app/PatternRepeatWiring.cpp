/*
 * Lets the tool palette drive the pattern repeat window through an adapter that makes the form,
 * owns it and passes calls straight on. WirePatternRepeatTool registers the factory for that
 * adapter under tiPatternRepeat.
 */
#include "app/PatternRepeatWiring.h"

#include "repeat/PatternRepeat.h"
#include "tools/ToolForm.h"

namespace {

// The pattern repeat window as the tool palette drives it.
class TPatternRepeatTool : public TToolForm {
public:
    explicit TPatternRepeatTool(QWidget* owner) : form_(new TPatternRepeatForm(owner)) {}
    ~TPatternRepeatTool() override { delete form_; }

    QWidget* Form() override { return form_; }
    void InitForm(int) override { form_->InitForm(); }
    // The form ends its work first, then true is reported whatever the argument was.
    bool CloseTool(bool) override
    {
        form_->CloseTool();
        return true;
    }
    void MainImageKeyDown(int key, Qt::KeyboardModifiers) override { form_->MainImageKeyDown(key); }
    void UnitChanged(int unit) override { form_->UnitChanged(unit); }
    void SubMode(const QString& item, int tag) override { form_->SubMode(item, tag); }
    QMenu* CanvasPopupMenu() override { return form_->PopupMenu; }
    // The form itself knows whether its start failed; the adapter keeps no copy of that answer.
    bool StartFailed() override { return form_->StartFailed(); }

private:
    TPatternRepeatForm* form_;
};

} // namespace

void WirePatternRepeatTool()
{
    RegisterToolForm(tiPatternRepeat, [](QWidget* owner) -> TToolForm* { return new TPatternRepeatTool(owner); });
}
