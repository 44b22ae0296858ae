// File > Scanner Setup and File > Scanning: the scanner is chosen from the
// devices SANE finds and kept in the settings; a scan asks for mode,
// resolution and area, reads one frame and places it at the top-left of the
// active design's current layer.
#pragma once

#include "foundation/MessageCode.h"
#include "platform/kit/KitBitmap.h"
#include "print/PrintCommand.h"

#include <QString>

class TMainImageForm;

void ScannerSetupCommand(const TPrintCommandContext& context);
void ScanningCommand(TMainImageForm* window, const TPrintCommandContext& context);

// The scanner the settings keep ("status.ini" [Scanner] Device).
QString ChosenScanner();
void SetChosenScanner(const QString& device);

// Places a 24-bit scan into the window's current layer: one whole-image
// history step, the layer cleared to the background colour, the scan's
// top-left part copied in (an 8-bit design gets the scan reduced to 250
// colours at palette entries 2..251), the placed rectangle selected. Returns
// the message code of a failure; nothing changes then.
TMessageCode PlaceScan(TMainImageForm& window, const kit::KitBitmap& scan);
