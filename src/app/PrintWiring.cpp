/*
 * Fills the frame's hooks for printing, scanning and the order-sheet editor. The print and scan
 * hooks pass a context with the owner window and its way of running modal dialogs.
 */
#include "app/PrintWiring.h"

#include "print/LumWorkCommand.h"
#include "print/LumWork_F.h"
#include "print/PrintCommand.h"
#include "print/ScanCommand.h"
#include "viewer/FrameTools.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"

namespace {

// Built anew for each command, so it carries the frame's ExecModal as it is at that moment.
TPrintCommandContext contextOf(TMainForm& frame)
{
    TPrintCommandContext context;
    context.Owner = &frame;
    context.ExecModal = frame.ExecModal;
    return context;
}

} // namespace

void WirePrinting()
{
    FrameTools.Printing = [](TMainForm& frame) { PrintingCommand(MainImageForm, contextOf(frame)); };
    FrameTools.PrinterSetup = [](TMainForm& frame) { PrinterSetupCommand(contextOf(frame)); };
    FrameTools.Scanning = [](TMainForm& frame) { ScanningCommand(MainImageForm, contextOf(frame)); };
    FrameTools.ScannerSetup = [](TMainForm& frame) { ScannerSetupCommand(contextOf(frame)); };
    FrameTools.LumWork = [](TMainForm& frame) { LumWorkCommand(frame); };
    FrameTools.LumWorkCloseQuery = [](TMainForm& frame) { return LumWorkFrameCloseQuery(frame); };
    // Qt counts a minimized window as visible, so that state is tested separately.
    FrameTools.LumWorkShown = [] { return LumWork && LumWork->isVisible() && !LumWork->isMinimized(); };
}
