/*
 * Wraps the Draw and Color Change windows so that the tool palette can drive them through
 * TToolForm. A shared template owns the window, and the two derived classes translate protocol
 * calls into the window's own methods. RegisterBuiltToolForms stores one factory per tool id. The
 * window is held by a QPointer, so closing and the popup menu still work after Qt has deleted it,
 * while the other forwarded calls need a living window.
 */
#include "tools/BuiltToolForms.h"

#include "palette/ColorChange_F.h"
#include "pens/Draw_F.h"
#include "tools/ToolForm.h"

#include <QPointer>

namespace {

// A tool window wrapped in the protocol; the wrapper owns the window, which
// may also go with its Qt parent first.
template <class TWindow>
class TBuiltTool : public TToolForm {
public:
    explicit TBuiltTool(QWidget* owner) : form_(new TWindow(owner)) {}
    // If the Qt parent destroyed the window first, the QPointer is already null and the delete
    // does nothing, so the window is not freed twice.
    ~TBuiltTool() override { delete form_.data(); }
    QWidget* Form() override { return form_.data(); }

protected:
    QPointer<TWindow> form_;
};

class TDrawTool : public TBuiltTool<TDrawForm> {
public:
    using TBuiltTool::TBuiltTool;

    void InitForm(int) override { form_->InitForm(); }
    bool CloseTool(bool) override
    {
        if (form_)
            form_->CloseTool();
        // The flag is ignored and closing is never refused.
        return true;
    }
    void MainImageKeyDown(int key, Qt::KeyboardModifiers shift) override
    {
        // Translates Qt's modifiers into the window's own bits: Shift with Ctrl arrives as
        // ShiftBit | CtrlBit. Modifiers other than these three are dropped.
        form_->MainImageKeyDown(key, (shift & Qt::ShiftModifier ? TDrawForm::ShiftBit : 0)
                | (shift & Qt::AltModifier ? TDrawForm::AltBit : 0)
                | (shift & Qt::ControlModifier ? TDrawForm::CtrlBit : 0));
    }
    void MainImagePaint() override { form_->MainImagePaint(); }
    void ChoiceColorChanged(int index) override { form_->ChoiceColorChanged(index); }
    void ExecuteCommand(const QString& caption) override { form_->ExecuteCommand(caption); }
    // Line (1), Curve, Rectangle, Square, Ellipse, Circle, Outline (7).
    void SubMode(const QString&, int tag) override { form_->Line1Click(tag); }
    QMenu* CanvasPopupMenu() override { return form_ ? form_->DrawPopupMenu : nullptr; }
};

class TColorChangeTool : public TBuiltTool<TColorChangeForm> {
public:
    using TBuiltTool::TBuiltTool;

    void InitForm(int) override { form_->InitForm(); }
    bool CloseTool(bool) override
    {
        if (form_)
            form_->CloseTool();
        return true;
    }
    void MainImageKeyDown(int key, Qt::KeyboardModifiers) override { form_->MainImageKeyDown(key); }
    void ChoiceColorChanged(int index) override { form_->ChoiceColorChanged(index); }
    void PaletteChanged(int index) override { form_->PaletteChanged(index); }
    void ExecuteCommand(const QString& caption) override { form_->ExecuteCommand(caption); }
    // By work area: Swap (1), Single to Single, Multi to Single (3); by pen:
    // Single to Single (1), Multi to Single (2); HLS; CMY.
    void SubMode(const QString& item, int tag) override
    {
        // The tag alone is ambiguous, since 1 is Swap by work area but Single to Single by pen, so
        // the item's prefix picks the handler. An unknown item does nothing.
        if (item.startsWith(QLatin1String("ByWindow/")))
            form_->SubByWindowClick(tag);
        else if (item.startsWith(QLatin1String("ByPen/")))
            form_->SubByPenClick(tag);
        else if (item == QLatin1String("HLS"))
            form_->HLSClick();
        else if (item == QLatin1String("CMY"))
            form_->CMYClick();
    }
    QMenu* CanvasPopupMenu() override { return form_ ? form_->ColorChangePopupMenu : nullptr; }
};

} // namespace

void RegisterBuiltToolForms()
{
    // Only the factory is stored here; the window comes into being when the factory is called with
    // its owner.
    RegisterToolForm(tiDraw, [](QWidget* owner) { return new TDrawTool(owner); });
    RegisterToolForm(tiColorChange, [](QWidget* owner) { return new TColorChangeTool(owner); });
}
