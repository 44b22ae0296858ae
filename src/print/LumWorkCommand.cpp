/*
 * Opens the sheet editor over the frame and settles its unsaved changes when the frame closes.
 * Both functions work on the global LumWork pointer, where null means that no editor is open.
 */
#include "print/LumWorkCommand.h"

#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "print/LumWork_F.h"
#include "viewer/MainForm.h"
#include "viewer/WindowLibForm.h"

#include <QFileInfo>
#include "foundation/StatusBar.h"

namespace {

void showLumWork(TMainForm& frame)
{
    if (LumWork) {
        if (LumWork->isMinimized()) {
            LumWork->showMaximized();
            const int statusHeight = frame.StatusBar ? frame.StatusBar->height() : 0;
            LumWork->resize(LumWork->width(), LumWork->height() - statusHeight - 5);
        }
        LumWork->show();
        LumWork->raise();
        LumWork->activateWindow();
        return;
    }
    LumWork = new TLumWork(&frame);
    LumWork->setAttribute(Qt::WA_DeleteOnClose);
    // The frame is captured by reference and must outlive the editor, which is its child.
    LumWork->ExecModal = [&frame](QDialog& dialog) { return frame.ExecModal(dialog); };
    LumWork->move(0, LumWork->y());
    LumWork->show();
}

} // namespace

void LumWorkCommand(TMainForm& frame)
{
    showLumWork(frame);
    // The work-area list stays on top: it would cover the sheet.
    if (WindowLibForm && WindowLibForm->isVisible())
        WindowLibForm->CloseWindow(&frame);
}

bool LumWorkFrameCloseQuery(TMainForm&)
{
    if (!LumWork)
        return true;
    if (LumWork->Modified && LumWork->Sheet()) {
        // After No, or after Yes with a successful save, control goes on; only a failed save keeps
        // the flag and the frame.
        if (LumWork->askToSave(mbYes | mbNo) == mrYes && !LumWork->tbSaveClick())
            return false;
        LumWork->Modified = false;
    }
    return LumWork->FormCloseQuery();
}
