/*
 * Connects the undo window, the grid dialog and the environment dialog to the places that open
 * them. The grid dialog is filled from a request and writes its answers back into the same request
 * when accepted.
 */
#include "app/PreferencesWiring.h"

#include "tools/EnvironmentForm.h"
#include "tools/GridControls.h"
#include "tools/GridForm.h"
#include "tools/ToolForm.h"
#include "tools/UndoForm.h"
#include "viewer/FrameTools.h"
#include "viewer/FullView.h"

#include <QSpinBox>
#include <algorithm>

namespace {

TGridDialogResult showGridDialog(TGridDialogRequest& request)
{
    TGridForm form;
    // Clamping comes before the narrowing cast, which would otherwise wrap: 70000 would turn into
    // 4464, but is held at 65535. A DPI of 0 becomes 1.
    form.Dpi = uint16_t(std::clamp(request.DPI, 1, 65535));
    form.SetGridColor(request.GridColor);
    form.SetGridSpacing(request.GridUnit, request.GapX, request.GapY);
    form.SetLinesPerSection(request.LinesPerSection);
    form.SetSectionColor(request.SectionColor);
    form.SetGridUnit(request.UnitType);
    // The field takes 0 to 1000, so a stored 1500 is shown as 1000.
    form.Grid->seSectionNumber->setValue(std::clamp(int(request.SectionNumber), 0, 1000));
    form.View();
    // A cancelled dialog returns before the first write, so the caller's request keeps its old
    // values.
    if (form.exec() != QDialog::Accepted)
        return TGridDialogResult::Cancelled;
    const TGridSpacing spacing = form.GetGridSpacing();
    request.GridColor = form.GetGridColor();
    request.GridUnit = spacing.Unit;
    request.GapX = spacing.GapX;
    request.GapY = spacing.GapY;
    request.LinesPerSection = form.GetLinesPerSection();
    request.SectionColor = form.GetSectionColor();
    request.SectionNumber = form.GetLinesPerSection();
    return TGridDialogResult::Accepted;
}

void showEnvironment(QWidget* parent)
{
    TEnvironmentForm form(parent);
    form.LoadMenuSelection();
    form.exec();
}

} // namespace

void WirePreferences()
{
    RegisterToolForm(tiUndo, [](QWidget* owner) -> TToolForm* { return new TUndoForm(owner); });
    TFullViewForm::GridDialog = showGridDialog;
    FrameTools.EnvironmentForm = showEnvironment;
}
