/*
 * Gathers facts about the program, processor, memory, disks, screen and printer into one snapshot,
 * mostly from /proc and system calls. Each take function fills its own fields, and some use fields
 * filled by an earlier one. CurrentSystemSnapshot is the way in that honours a replaced source,
 * while TakeSystemSnapshot reads the real system. A figure that cannot be read does not stop the
 * rest from being gathered.
 */
#include "foundation/SystemSnapshot.h"

#include "foundation/Configuration.h"
#include "foundation/LumoraApplication.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QPrinterInfo>
#include <QScreen>
#include <QSet>
#include <QSysInfo>

#include <sched.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The one source shared by the setter and the reader, made on first use; while it holds no
// function, the real system is read.
TSystemSnapshotSource& snapshotSource()
{
    static TSystemSnapshotSource source;
    return source;
}

// "Key: value" lines of a /proc file; reads at most 1 MB.
QHash<QString, QString> readKeyValues(const QString& path, QChar separator)
{
    QHash<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    const QList<QByteArray> lines = file.read(1 << 20).split('\n');
    for (const QByteArray& line : lines) {
        const int at = line.indexOf(separator.toLatin1());
        // Skips lines without a separator and lines with nothing before it.
        if (at <= 0)
            continue;
        const QString key = QString::fromUtf8(line.left(at)).trimmed();
        // The first value of a key wins. /proc/cpuinfo repeats its keys for each processor, so the
        // figures are those of the first one listed.
        if (!values.contains(key))
            values.insert(key, QString::fromUtf8(line.mid(at + 1)).trimmed());
    }
    return values;
}

// A "/proc" figure such as "1234 kB", in bytes.
uint64_t kilobytes(const QHash<QString, QString>& values, const QString& key)
{
    // "1234 kB" gives 1234 * 1024 = 1263616; a missing key or a text that is no number gives 0.
    return values.value(key).section(' ', 0, 0).toULongLong() * 1024;
}

QString readFirstLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readLine(4096)).trimmed();
}

void takeProgram(TSystemSnapshot& s)
{
    s.LocalTime = QDateTime::currentDateTime();
    // The file path can be asked for only once an application object exists; without one a fixed
    // name is used.
    const QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    s.ProgramFileName = path.isEmpty() ? QStringLiteral("lumora") : QFileInfo(path).fileName();
    // Keeps the order of the calls below and leaves out entries without a value.
    const auto add = [&s](const char* key, const QString& value) {
        if (!value.isEmpty())
            s.VersionInfo.emplace_back(QString::fromLatin1(key), value);
    };
    add("CompanyName", QCoreApplication::organizationName());
    add("FileDescription", ApplicationTitle);
    add("FileVersion", ProgramVersion);
    // Drops only the last suffix: "a.b.c" becomes "a.b".
    add("InternalName", QFileInfo(s.ProgramFileName).completeBaseName());
    add("OriginalFileName", s.ProgramFileName);
    add("ProductName", QCoreApplication::applicationName());
    add("ProductVersion", ProgramVersion);
}

uint64_t highestUserAddress()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    uint64_t highest = 0;
    if (!maps.open(QIODevice::ReadOnly))
        return highest;
    while (!maps.atEnd()) {
        const QByteArray line = maps.readLine(4096);
        if (line.contains("[vsyscall]"))
            continue;
        const QByteArray range = line.left(line.indexOf(' '));
        const uint64_t end = range.mid(range.indexOf('-') + 1).toULongLong(nullptr, 16);
        highest = std::max(highest, end);
    }
    return highest ? highest - 1 : 0;
}

void takeProcessor(TSystemSnapshot& s)
{
    s.OperatingSystem = QSysInfo::prettyProductName() + QStringLiteral(", ") + QSysInfo::kernelType() + ' '
        + QSysInfo::kernelVersion();
    const QHash<QString, QString> cpu = readKeyValues(QStringLiteral("/proc/cpuinfo"), ':');
    // Where /proc/cpuinfo has no "model name" line, the architecture's name takes its place.
    s.Processor = cpu.value(QStringLiteral("model name"), QSysInfo::currentCpuArchitecture());
    s.ProcessorType = cpu.value(QStringLiteral("cpu family")).toUInt();
    // Model and stepping packed into one number: model 158 with stepping 10 gives 158 * 256 + 10 =
    // 40458.
    s.ProcessorRevision = cpu.value(QStringLiteral("model")).toUInt() * 256 + cpu.value(QStringLiteral("stepping")).toUInt();
    const long page = sysconf(_SC_PAGESIZE);
    // sysconf returns -1 on failure, which must not turn into a huge unsigned size.
    s.PageSize = page > 0 ? uint64_t(page) : 0;
    s.AllocationGranularity = s.PageSize;
    s.MinimumApplicationAddress = readFirstLine(QStringLiteral("/proc/sys/vm/mmap_min_addr")).toULongLong();
    s.MaximumApplicationAddress = highestUserAddress();
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    s.NumberOfProcessors = online > 0 ? uint32_t(online) : 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    // Asks for the processors this thread may run on. Processors 0 to 3 give a mask of 15; those
    // from 64 on have no bit in it.
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int i = 0; i < 64; ++i)
            if (CPU_ISSET(i, &set))
                s.ActiveProcessorMask |= uint64_t(1) << i;
}

void takeMemory(TSystemSnapshot& s)
{
    const QHash<QString, QString> mem = readKeyValues(QStringLiteral("/proc/meminfo"), ':');
    s.TotalPhys = kilobytes(mem, QStringLiteral("MemTotal"));
    s.AvailPhys = kilobytes(mem, QStringLiteral("MemAvailable"));
    // The test prevents a division by zero and an unsigned difference below zero. With 16000 in
    // total and 4000 available the load is 12000 * 100 / 16000 = 75.
    if (s.TotalPhys > 0 && s.AvailPhys <= s.TotalPhys)
        s.MemoryLoad = uint32_t((s.TotalPhys - s.AvailPhys) * 100 / s.TotalPhys);
    // The page file figures count physical memory and swap together.
    s.TotalPageFile = s.TotalPhys + kilobytes(mem, QStringLiteral("SwapTotal"));
    s.AvailPageFile = s.AvailPhys + kilobytes(mem, QStringLiteral("SwapFree"));

    const QHash<QString, QString> self = readKeyValues(QStringLiteral("/proc/self/status"), ':');
    s.PeakWorkingSetSize = kilobytes(self, QStringLiteral("VmHWM"));
    s.WorkingSetSize = kilobytes(self, QStringLiteral("VmRSS"));
    s.PagefileUsage = kilobytes(self, QStringLiteral("VmSize"));
    s.PeakPagefileUsage = kilobytes(self, QStringLiteral("VmPeak"));
    // Both end addresses belong to the range, hence the one added.
    if (s.MaximumApplicationAddress > s.MinimumApplicationAddress)
        s.TotalVirtual = s.MaximumApplicationAddress - s.MinimumApplicationAddress + 1;
    // Compared first, because an unsigned difference would wrap round to a huge number.
    s.AvailVirtual = s.TotalVirtual > s.PagefileUsage ? s.TotalVirtual - s.PagefileUsage : 0;
    rusage usage {};
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        s.PageFaultCount = uint64_t(usage.ru_minflt) + uint64_t(usage.ru_majflt);

    s.ProcessId = int64_t(getpid());
    s.ProcessThreads = self.value(QStringLiteral("Threads")).toLongLong();
    s.ProcessWorkingSet = s.WorkingSetSize;
    // Taken from takeProgram, which therefore has to run earlier.
    s.ProcessName = s.ProgramFileName;
}

// Undoes the "\ooo" escapes of a mount table field.
QString unescapeMountField(const QByteArray& field)
{
    QByteArray plain;
    plain.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Near the end of the field this yields fewer than three characters, and the backslash is
        // then copied as it stands.
        const QByteArray digits = field.mid(i + 1, 3);
        bool octal = field[i] == '\\' && digits.size() == 3;
        for (const char c : digits)
            octal = octal && c >= '0' && c <= '7';
        if (octal) {
            // "\040" becomes 32, a space. The three digits are skipped here and the backslash by
            // the loop's own step.
            plain.append(char(digits.toInt(nullptr, 8)));
            i += 3;
        } else {
            plain.append(field[i]);
        }
    }
    return QString::fromUtf8(plain);
}

void takeDisks(TSystemSnapshot& s)
{
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (!mounts.open(QIODevice::ReadOnly))
        return;
    // The table is read up to 1 MB.
    for (const QString& mountPoint : FixedDiskMountPoints(mounts.read(1 << 20))) {
        struct statvfs fs {};
        // A mount point that cannot be queried is left out, and the others are still listed.
        if (statvfs(QFile::encodeName(mountPoint).constData(), &fs) != 0)
            continue;
        // f_bavail counts the blocks open to ordinary users, without those reserved for root; both
        // counts are in units of f_frsize.
        s.Disks.push_back({ mountPoint, uint64_t(fs.f_bavail) * fs.f_frsize, uint64_t(fs.f_blocks) * fs.f_frsize });
    }
}

void takeScreenAndPrinter(TSystemSnapshot& s)
{
    // Screens and printers are known only to a GUI application.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // There may be no screen at all, and the screen fields are then left as they were.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        s.ScreenWidth = screen->geometry().width();
        s.ScreenHeight = screen->geometry().height();
        s.ScreenColorBits = screen->depth();
    }
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    // One text of name, model and location, parted by commas; without a default printer the field
    // is not set.
    if (!printer.isNull())
        s.DefaultPrinter = printer.printerName() + ',' + printer.makeAndModel() + ',' + printer.location();
}

} // namespace

// Picks the mount points of fixed disks from a table in the format of /proc/self/mounts, in table
// order. Splitting at single spaces works because spaces inside a field are written as escapes
// there.
std::vector<QString> FixedDiskMountPoints(const QByteArray& mountTable)
{
    std::vector<QString> mountPoints;
    QSet<QByteArray> seen;
    for (const QByteArray& line : mountTable.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // Also passes over the empty piece after the last line break.
        if (fields.size() < 3)
            continue;
        const QByteArray& device = fields[0];
        // Fixed disks only: no loop images, optical drives or pseudo file systems.
        if (!device.startsWith("/dev/") || device.startsWith("/dev/loop") || device.startsWith("/dev/sr")
            || seen.contains(device))
            continue;
        // A device mounted in several places is listed once, under its first mount point, so its
        // space is not counted twice.
        seen.insert(device);
        mountPoints.push_back(unescapeMountField(fields[1]));
    }
    return mountPoints;
}

TSystemSnapshot TakeSystemSnapshot()
{
    TSystemSnapshot s;
    // The order matters: takeMemory uses the file name from takeProgram and the address limits
    // from takeProcessor.
    takeProgram(s);
    takeProcessor(s);
    takeMemory(s);
    takeDisks(s);
    takeScreenAndPrinter(s);
    return s;
}

// Hands back the former source so that a caller can put it in place again; an empty function
// brings back the real system.
TSystemSnapshotSource SetSystemSnapshotSource(TSystemSnapshotSource source)
{
    return std::exchange(snapshotSource(), std::move(source));
}

TSystemSnapshot CurrentSystemSnapshot()
{
    const TSystemSnapshotSource& source = snapshotSource();
    // The source is called anew each time, so no snapshot is kept between calls.
    return source ? source() : TakeSystemSnapshot();
}
