// The error log: one record per failure, appended to a log file of the active
// document in the "Exception" folder under UserFolder. The file is UTF-16LE
// with CR LF line ends; each record starts with its own byte-order mark.
// Section A says what failed and in which document, section B lists the open
// documents and a snapshot of the machine and of this process.
#pragma once

#include "foundation/MessageCode.h"

#include <QString>
#include <QStringList>
#include <cstdint>

struct TSystemSnapshot;

// What a record tells of the open documents. The document windows supply it
// (the viewer sets ErrorLogDocuments at start-up); without it a record names
// no document.
class IErrorLogDocuments {
public:
    // The active document's file name (name and extension); false without one.
    virtual bool ActiveDocumentFile(QString& fileName) const = 0;
    // The block on the active document ("MainImage:", "Undo     :", ...) and
    // the lines under "Canvas Information:", one per open document window,
    // each line with its indent.
    virtual QStringList ActiveDocumentLines() const = 0;
    virtual QStringList OpenDocumentLines() const = 0;

protected:
    ~IErrorLogDocuments() = default;
};

extern IErrorLogDocuments* ErrorLogDocuments;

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

// The record of an exception that escaped an event handler, in the same log:
// the sender line (see ExceptionSenderLine), the exception's type as its
// address line, and its message. Records grow as long as their text.
bool WriteExceptionReport(const QString& sender, const QString& typeName, const QString& message);
QString ExceptionReportSectionA(
    const QString& sender, const QString& typeName, const QString& message, const TSystemSnapshot& snapshot);
