// The error log: one record per failure, appended to a log file of the active
// document in the "Exception" folder under UserFolder. The file is UTF-16LE
// with CR LF line ends; each record starts with its own byte-order mark.
// Section A says what failed and in which document, section B lists the open
// documents and a snapshot of the machine and of this process.
#pragma once

#include "foundation/MessageCode.h"

#include <QString>
#include <cstdint>

struct TSystemSnapshot;

// Only the codes 0x40000001 to 0x40000012 are logged; others write nothing
// and answer true. False when the file cannot be opened (also while another
// writer holds it) or written. Shows nothing.
bool WriteErrorLog(TMessageCode code, const QString& sourceFile, const QString& function, int32_t line);

// UserFolder + "/Exception".
QString ErrorLogFolder();
// The log file of the active document ("<file name>.log"), or
// "NotMainForm.log" without one; inside ErrorLogFolder.
QString ErrorLogFileName();

// The two sections of a record as text, CR LF line ends. The message is the
// code's text, taken before anything else can change errno.
QString ErrorLogSectionA(TMessageCode code, const QString& message, const QString& sourceFile, const QString& function,
    int32_t line, const TSystemSnapshot& snapshot);
QString ErrorLogSectionB(const TSystemSnapshot& snapshot);
