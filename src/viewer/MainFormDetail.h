// What the frame's units share among themselves.
#pragma once

#include <QApplication>
#include <QString>
#include <cstdint>

// The hourglass for the time of one command; the previous cursor comes back
// on every way out.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// The file type code of an extension given with its dot; 0 for an unknown one.
uint8_t FileTypeOfExtension(const QString& extension);
// The extension of a file name with its dot; empty when it has none.
QString ExtensionOf(const QString& name);
