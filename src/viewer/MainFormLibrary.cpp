// View > Library, View > WorkArea > Load and View > Motive > Load: the item,
// work-area and motif library windows, made when first asked for and kept
// for the run.
#include "viewer/MainForm.h"

#include "viewer/LibraryForm.h"
#include "viewer/MotiveLibForm.h"
#include "viewer/WindowLibForm.h"

#include <QAction>
#include <QToolButton>

void TMainForm::VLibraryItemClick()
{
    if (!LibraryForm)
        new TLibraryForm(this);
    if (LibraryForm->isVisible()) {
        LibraryForm->raise();
        return;
    }
    LibraryForm->InitData();
    LibraryForm->show();
}

void TMainForm::MotiveLoadClick()
{
    // The item's own click has turned its check mark already.
    const bool on = MotiveLoad->isChecked();
    if (!on) {
        if (MotiveLibForm)
            MotiveLibForm->hide();
        return;
    }
    if (!MotiveLibForm)
        new TMotiveLibForm(this);
    MotiveLibForm->sbLoad->setChecked(true);
    MotiveLibForm->InitData();
    MotiveLibForm->show();
    MotiveLibForm->raise();
}

void TMainForm::ReOpen1Click()
{
    // The item's own click has turned its check mark already.
    if (!ReOpen1->isChecked()) {
        if (WindowLibForm)
            WindowLibForm->hide();
        UpdateMenuItems();
        return;
    }
    if (!WindowLibForm)
        new TWindowLibForm(this);
    WindowLibForm->InitList();
    WindowLibForm->show();
    WindowLibForm->raise();
    UpdateMenuItems();
}
