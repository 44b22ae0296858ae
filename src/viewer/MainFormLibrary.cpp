// View > Library and View > Motive > Load: the item and motif library
// windows, made when first asked for and kept for the run.
#include "viewer/MainForm.h"

#include "viewer/LibraryForm.h"
#include "viewer/MotiveLibForm.h"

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
