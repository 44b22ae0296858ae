/*
 * Connects the document windows to the repeat code through one hook object. An edit arrives at
 * DrawRepeatUnit, goes on to DrawRepeatOf, which gathers the active layer's bitmaps and the
 * window's repeat state into a target, and ends in PropagateRepeat. The preview calls share the
 * global AutoRepViewForm, whose null state means that no preview is open. InstallRepeatTools has
 * to run before the hook can reach any of this.
 */
#include "repeat/RepeatTools.h"

#include "foundation/ErrorLog.h"
#include "imaging/Undo.h"
#include "repeat/AutoRepView.h"
#include "repeat/RepeatPropagation.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QCursor>

namespace {

const char* drawerName(int8_t mode)
{
    switch (mode) {
    case rmHalfDropVertical: return "TMainImageForm::HDVERDrawing";
    case rmHalfDropHorizontal: return "TMainImageForm::HDHORDrawing";
    default: return "TMainImageForm::NormalDrawing";
    }
}

class TRepeatTools : public TRepeatHook {
public:
    void DrawRepeatUnit(TMainImageForm* form, bool mask) override
    {
        if (form)
            DrawRepeatOf(*form, mask);
    }
    bool PreviewExists() override { return AutoRepViewForm != nullptr; }
    void ShowPreview() override
    {
        // The new pointer is not kept here; the lines below rely on construction having set
        // AutoRepViewForm.
        if (!AutoRepViewForm)
            new TAutoRepViewForm(MainForm);
        AutoRepViewForm->show();
        AutoRepViewForm->raise();
    }
    void RedrawPreview() override
    {
        if (AutoRepViewForm)
            AutoRepViewForm->ReDrawImage();
    }
    void ClosePreview() override
    {
        if (!AutoRepViewForm)
            return;
        // The position has to be saved while the form still exists.
        AutoRepViewForm->SaveFormPosition();
        delete AutoRepViewForm;
    }
    // A window of another canvas does not stay behind unowned.
    void ForgetPreview() override { ClosePreview(); }
};

} // namespace

TRepeatGeometry RepeatGeometryOf(const TMainImageForm& form)
{
    TRepeatGeometry g;
    g.Mode = form.RepeatMode;
    g.Unit = form.RepeatRect;
    // The clamps measure against the unit's sides, so Unit must be set first.
    g.HorzDrop = ClampDrop(form.HorzDrop, g.Width());
    g.VertDrop = ClampDrop(form.VertDrop, g.Height());
    return g;
}

void DrawRepeatOf(TMainImageForm& form, bool mask)
{
    // Without an undo entry for the current layer there is no before-state to find the change
    // against.
    if (!form.iMainImage || !form.Undo || !form.Undo->CurrentLayerEntry())
        return;
    TRepeatTarget target;
    target.Image = form.iMainImage->ActiveImage();
    target.LayerMask = form.iMainImage->ActiveLayerMask();
    target.ViewMask = form.iMainImage->ViewMask();
    target.Geometry = RepeatGeometryOf(form);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TMessageCode code = PropagateRepeat(target, mask);
    // Restored before a failure is reported, so the message does not appear under a wait cursor.
    QApplication::restoreOverrideCursor();
    if (code == 0)
        return;
    // The drawers are the document window's operations.
    WriteErrorLog(code, QStringLiteral("Viewer\\MainImage"), QString::fromLatin1(drawerName(target.Geometry.Mode)),
        __LINE__);
    ShowMessageCode(code, mbOK);
}

void InstallRepeatTools()
{
    // Static, because the hook keeps its address after this function returns.
    static TRepeatTools tools;
    RepeatHook = &tools;
}
