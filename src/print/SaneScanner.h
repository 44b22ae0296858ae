// Scanners through SANE. Each call opens the library, does its work and
// closes it again, so no device stays claimed between commands.
#pragma once

#include "print/ScanFrame.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

struct TScannerDevice {
    QString Name;  // what sane_open takes
    QString Description;  // vendor and model
};

struct TScanRequest {
    QString Device;
    bool Color = true;  // colour mode, else grey
    int32_t Resolution = 100;  // dots per inch
    // The area from the top-left corner of the glass, in millimetres; 0
    // leaves the device's own extent.
    double WidthMm = 0;
    double HeightMm = 0;
};

enum class TScanStatus {
    Ok,
    DeviceError,  // no such device, or it reported an error
    CutShort,  // the frame ended before its stated size, or disagreed with its bytes
    Unsupported,  // a frame layout this program does not read
};

// The scanners SANE finds; false when SANE cannot start.
bool ListScanners(std::vector<TScannerDevice>& devices);
// Scans one frame into a 24-bit kit bitmap. On DeviceError, reported (when
// given) receives SANE's words for the error the device reported.
TScanStatus ScanFrame(const TScanRequest& request, kit::KitBitmap& out, QString* reported = nullptr);
