// The frame's printing and scanning items: the commands live above the
// viewer and reach the frame through FrameTools.
#include "viewer/MainForm.h"

#include "viewer/FrameTools.h"
#include "viewer/MainImage.h"

void TMainForm::FPrintingItemClick()
{
    if (MainImageForm && FrameTools.Printing)
        FrameTools.Printing(*this);
}

void TMainForm::FPrinterSetupItemClick()
{
    if (FrameTools.PrinterSetup)
        FrameTools.PrinterSetup(*this);
}

void TMainForm::FScanningItemClick()
{
    if (MainImageForm && FrameTools.Scanning)
        FrameTools.Scanning(*this);
}

void TMainForm::FScannerSetupItemClick()
{
    if (FrameTools.ScannerSetup)
        FrameTools.ScannerSetup(*this);
}
