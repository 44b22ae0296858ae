/*
 * Builds plain-text error records from a system snapshot and appends them to a log file in the
 * user's folder. WriteErrorLog and WriteExceptionReport take one snapshot each, build the first
 * section and hand both to appendRecord, which adds the second section. The text is collected in
 * TLogText and turned into UTF-16 bytes only when written. Document details come through the
 * ErrorLogDocuments pointer, which may be null.
 */
#include "foundation/ErrorLog.h"

#include "foundation/Configuration.h"
#include "foundation/SystemSnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/file.h>

namespace {

// Both ends are included, so 18 codes are logged; WriteErrorLog accepts any other code without
// writing.
constexpr TMessageCode FirstLoggedCode = 0x40000001u;
constexpr TMessageCode LastLoggedCode = 0x40000012u;
constexpr int RuleWidth = 75;
// Division by this drops the remainder, so 1.9 MB is shown as 1 MB.
constexpr uint64_t MB = 1048576;

// Collects CR LF terminated lines.
class TLogText {
public:
    void line(const QString& text) { text_ += text + QStringLiteral("\r\n"); }
    void line(int indent, const QString& text) { line(QString(indent, ' ') + text); }
    void rule(char c) { line(QString(RuleWidth, QLatin1Char(c))); }
    const QString& text() const { return text_; }

private:
    QString text_;
};

// The overloads match the exact integer types of the figures, so large unsigned values keep their
// range and signed ones keep their sign.
QString n(uint64_t value)
{
    return QString::number(value);
}

QString n(int32_t value)
{
    return QString::number(value);
}

QString n(uint32_t value)
{
    return QString::number(value);
}

QString kindText(TMessageCode code)
{
    // Only the kind bits are compared; whatever is neither a warning nor information is reported
    // as an error.
    switch (code & MessageKindMask) {
    case MessageKindWarning:
        return QStringLiteral("WARNING");
    case MessageKindInformation:
        return QStringLiteral("INFORMATION");
    default:
        return QStringLiteral("ERROR");
    }
}

void activeDocument(TLogText& log)
{
    // Without a document provider this part of the record is simply left out.
    if (const IErrorLogDocuments* documents = ErrorLogDocuments)
        for (const QString& line : documents->ActiveDocumentLines())
            log.line(line);
}

void openDocuments(TLogText& log)
{
    // The heading is written even when no provider is set or no lines follow it.
    log.line(QStringLiteral("Canvas Information:"));
    if (const IErrorLogDocuments* documents = ErrorLogDocuments)
        for (const QString& line : documents->OpenDocumentLines())
            log.line(line);
}

// "label : value" with the labels of one block aligned.
void figure(TLogText& log, const QString& label, int width, const QString& value)
{
    // Padding lengthens short labels but does not cut long ones: "PageSize" gets 17 spaces at
    // width 25, while a label longer than the width would push its colon out of line.
    log.line(12, label.leftJustified(width) + QStringLiteral(" : ") + value);
}

void processor(TLogText& log, const TSystemSnapshot& s)
{
    log.line(QStringLiteral("Operating System:"));
    if (!s.OperatingSystem.isEmpty())
        log.line(12, s.OperatingSystem);
    log.line(QStringLiteral("CPU      :"));
    if (!s.Processor.isEmpty())
        log.line(12, s.Processor);
    // The length of the longest labels here, such as MinimumApplicationAddress; a longer new label
    // needs a larger width.
    constexpr int w = 25;
    figure(log, QStringLiteral("PageSize"), w, n(s.PageSize) + QStringLiteral(" MB"));
    figure(log, QStringLiteral("MinimumApplicationAddress"), w, n(s.MinimumApplicationAddress));
    figure(log, QStringLiteral("MaximumApplicationAddress"), w, n(s.MaximumApplicationAddress));
    figure(log, QStringLiteral("ActiveProcessorMask"), w, n(s.ActiveProcessorMask));
    figure(log, QStringLiteral("NumberOfProcessors"), w, n(s.NumberOfProcessors));
    figure(log, QStringLiteral("ProcessorType"), w, n(s.ProcessorType));
    figure(log, QStringLiteral("AllocationGranularity"), w, n(s.AllocationGranularity / 1024) + QStringLiteral(" KB"));
    figure(log, QStringLiteral("ProcessorRevision"), w, n(s.ProcessorRevision));
}

void memory(TLogText& log, const TSystemSnapshot& s)
{
    // The length of "(Process) QuotaPeakNonPagedPoolUsage", the longest label of this block.
    constexpr int w = 36;
    // Takes a byte count and writes whole megabytes; the load percentage and the fault count are
    // not sizes and call figure directly.
    const auto mb = [&log](const char* label, uint64_t bytes) {
        figure(log, QString::fromLatin1(label), w, n(bytes / MB) + QStringLiteral(" MB"));
    };
    log.line(QStringLiteral("Memory   :"));
    figure(log, QStringLiteral("(Global) MemoryLoad"), w, n(s.MemoryLoad) + QStringLiteral(" %"));
    mb("(Global) TotalPhys", s.TotalPhys);
    mb("(Global) AvailPhys", s.AvailPhys);
    mb("(Global) TotalPageFile", s.TotalPageFile);
    mb("(Global) AvailPageFile", s.AvailPageFile);
    mb("(Global) TotalVirtual", s.TotalVirtual);
    mb("(Global) AvailVirtual", s.AvailVirtual);
    figure(log, QStringLiteral("(Process) PageFaultCount"), w, n(s.PageFaultCount));
    mb("(Process) PeakWorkingSetSize", s.PeakWorkingSetSize);
    mb("(Process) WorkingSetSize", s.WorkingSetSize);
    mb("(Process) QuotaPeakPagedPoolUsage", s.QuotaPeakPagedPoolUsage);
    mb("(Process) QuotaPagedPoolUsage", s.QuotaPagedPoolUsage);
    mb("(Process) QuotaPeakNonPagedPoolUsage", s.QuotaPeakNonPagedPoolUsage);
    mb("(Process) QuotaNonPagedPoolUsage", s.QuotaNonPagedPoolUsage);
    mb("(Process) PagefileUsage", s.PagefileUsage);
    mb("(Process) PeakPagefileUsage", s.PeakPagefileUsage);
}

void devices(TLogText& log, const TSystemSnapshot& s)
{
    log.line(QStringLiteral("Disk     :"));
    for (const TDiskFigures& disk : s.Disks)
        log.line(12, disk.Name + QStringLiteral(" Drive Disk (DiskFree MB / DiskSize MB) : ") + n(disk.FreeBytes / MB)
                + QStringLiteral(" MB / ") + n(disk.SizeBytes / MB) + QStringLiteral(" MB"));
    log.line(QStringLiteral("Monitor  :"));
    log.line(12, QStringLiteral("Horizontal : ") + n(s.ScreenWidth));
    log.line(12, QStringLiteral("Vertical   : ") + n(s.ScreenHeight));
    log.line(12, QStringLiteral("Colors (Bits)   : ") + n(s.ScreenColorBits));
    log.line(QStringLiteral("Printer  :"));
    log.line(12, s.DefaultPrinter);
}

void process(TLogText& log, const TSystemSnapshot& s)
{
    log.line(QStringLiteral("Process  :"));
    log.line(12, QStringLiteral("PID       CPU       Memory\t\tProcess"));
    // The process name is filled in last, because each arg() call searches the text built so far
    // and would replace a "%2" inside the name.
    log.line(5, QStringLiteral("%1%2%3 KB\t\t%4")
                    .arg(s.ProcessId, 10)
                    .arg(s.ProcessThreads, 10)
                    .arg(qulonglong(s.ProcessWorkingSet / 1024), 10)
                    .arg(s.ProcessName));
}

// Writes each UTF-16 unit low byte first whatever the machine's byte order: "A" becomes 41 00.
// Characters outside the basic plane are already two units in a QString and come out as a
// surrogate pair.
QByteArray utf16le(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

bool writeAll(QFile& file, const QByteArray& bytes)
{
    // A short write counts as failure, and so does a failed flush, which is where buffered data
    // reaches the system.
    return file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

IErrorLogDocuments* ErrorLogDocuments = nullptr;

QString ErrorLogFolder()
{
    // An empty UserFolder would give "/Exception" at the file system root, so the writing
    // functions test for it before they use this path.
    return UserFolder + QStringLiteral("/Exception");
}

QString ErrorLogFileName()
{
    // Only the name part of the document's file name: a log never lands
    // outside the log folder.
    QString fileName;
    // The null test must come first. The provider fills in fileName and returns whether there is
    // an active document to name the log after.
    const bool document = ErrorLogDocuments && ErrorLogDocuments->ActiveDocumentFile(fileName);
    // "/data/a/plan.img" gives "plan.img.log"; documents of the same name in different folders
    // therefore share one log.
    const QString name = document ? QFileInfo(fileName).fileName() + QStringLiteral(".log")
                                  : QStringLiteral("NotMainForm.log");
    return ErrorLogFolder() + '/' + name;
}

namespace {

// The head every record shares: the program, its version keys, the active
// document, then the kind and the time.
void recordHead(TLogText& log, const QString& programLine, const QString& kind, const TSystemSnapshot& s)
{
    log.line(programLine);
    log.line(QString());
    log.rule('=');
    if (s.VersionInfo.empty())
        log.line(QStringLiteral("[No version information found]"));
    for (const auto& [key, value] : s.VersionInfo)
        log.line(key + QStringLiteral(" : ") + value);
    log.rule('=');
    activeDocument(log);
    log.rule('-');
    log.line(QStringLiteral("Type     : ") + kind);
    const QDate date = s.LocalTime.date();
    const QTime time = s.LocalTime.time();
    // The numbers are not padded with zeros, so five past nine and three seconds reads 9:5:3.
    log.line(QStringLiteral("Time     : %1-%2-%3 %4:%5:%6")
                 .arg(date.year())
                 .arg(date.month())
                 .arg(date.day())
                 .arg(time.hour())
                 .arg(time.minute())
                 .arg(time.second()));
}

// Appends one record, its byte-order mark first, to the active document's
// log. The first section is written whole before the second is made.
bool appendRecord(const QString& sectionA, const TSystemSnapshot& snapshot)
{
    // Tested here again, so that no caller can make the log folder at the file system root.
    if (UserFolder.isEmpty())
        return false;
    // The result is ignored because mkdir also fails when the folder already exists; a folder that
    // is really absent shows up when the file is opened. Only one level is created, so UserFolder
    // itself must exist.
    QDir().mkdir(ErrorLogFolder());
    QFile file(ErrorLogFileName());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // No sharing: a second writer at the same time fails instead of mixing
    // its lines into this record.
    if (::flock(file.handle(), LOCK_EX | LOCK_NB) != 0)
        return false;
    // The mark is written for every record, so a log with several records also has marks in its
    // middle. If this write fails, the second section is not attempted.
    if (!writeAll(file, QByteArray("\xFF\xFE", 2) + utf16le(sectionA)))
        return false;
    // Building this section calls the document provider again. Should that fail, the error itself
    // is already in the file. The lock ends when the file is closed on return.
    return writeAll(file, utf16le(ErrorLogSectionB(snapshot)));
}

} // namespace

QString ErrorLogSectionA(TMessageCode code, const QString& message, const QString& sourceFile, const QString& function,
    int32_t line, const TSystemSnapshot& s)
{
    TLogText log;
    // The two-argument form of arg() replaces both places in one pass, so a percent sign in the
    // program's file name does no harm.
    recordHead(log, QStringLiteral("[ %1 %2 - DurA3R ]").arg(s.ProgramFileName, ProgramVersion), kindText(code), s);
    log.line(QStringLiteral("File     : ") + sourceFile);
    log.line(QStringLiteral("Function : ") + function);
    log.line(QStringLiteral("Line     : ") + n(line));
    log.line(QStringLiteral("Message  : ") + message);
    return log.text();
}

QString ExceptionReportSectionA(
    const QString& sender, const QString& typeName, const QString& message, const TSystemSnapshot& s)
{
    TLogText log;
    // An exception has no message code to take a kind from, so the kind is fixed text.
    recordHead(log, QStringLiteral("[ %1 %2 ]").arg(s.ProgramFileName, ProgramVersion), QStringLiteral("EXCEPTION"), s);
    log.line(sender);
    log.line(QStringLiteral("Address  : ") + typeName);
    log.line(QStringLiteral("Message  : ") + message);
    return log.text();
}

// The closing rule marks the end of a whole record; a record without it was cut off before this
// section was completely written.
QString ErrorLogSectionB(const TSystemSnapshot& s)
{
    TLogText log;
    openDocuments(log);
    processor(log, s);
    memory(log, s);
    devices(log, s);
    process(log, s);
    log.rule('=');
    return log.text();
}

bool WriteErrorLog(TMessageCode code, const QString& sourceFile, const QString& function, int32_t line)
{
    // A code outside the logged range counts as success, so false means only that a record which
    // was due could not be written.
    if (code < FirstLoggedCode || code > LastLoggedCode)
        return true;
    // First of all: the text of 0x40000001 is that of the caller's errno,
    // which the snapshot's reads and the folder's creation may overwrite.
    const QString message = GetMessageText(code);
    // Tested before the snapshot, so that its figures are not gathered for a record that cannot be
    // stored.
    if (UserFolder.isEmpty())
        return false;
    // One snapshot serves both sections, so that their figures belong to the same moment.
    const TSystemSnapshot snapshot = CurrentSystemSnapshot();
    return appendRecord(ErrorLogSectionA(code, message, sourceFile, function, line, snapshot), snapshot);
}

bool WriteExceptionReport(const QString& sender, const QString& typeName, const QString& message)
{
    if (UserFolder.isEmpty())
        return false;
    // The message comes in as text, so unlike in WriteErrorLog nothing has to be read from errno
    // before this call.
    const TSystemSnapshot snapshot = CurrentSystemSnapshot();
    return appendRecord(ExceptionReportSectionA(sender, typeName, message, snapshot), snapshot);
}
