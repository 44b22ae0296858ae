// The figures of the machine and of this process that an error-log record
// carries. Only this process is described, never any other. A test can put a
// fixed snapshot in place of the live one (SetSystemSnapshotSource).
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

struct TDiskFigures {
    QString Name;  // mount point
    uint64_t FreeBytes = 0;  // available to this user
    uint64_t SizeBytes = 0;
};

struct TSystemSnapshot {
    QDateTime LocalTime;
    QString ProgramFileName;  // without folder
    // Version keys of the program in the log's order; empty: none known.
    std::vector<std::pair<QString, QString>> VersionInfo;

    QString OperatingSystem;  // empty: no line
    QString Processor;  // CPU model; empty: no line
    uint64_t PageSize = 0;  // bytes
    uint64_t MinimumApplicationAddress = 0;
    uint64_t MaximumApplicationAddress = 0;
    uint64_t ActiveProcessorMask = 0;  // the CPUs this process may run on, first 64
    uint32_t NumberOfProcessors = 0;
    uint32_t ProcessorType = 0;  // CPU family
    uint64_t AllocationGranularity = 0;  // bytes
    uint32_t ProcessorRevision = 0;  // model x 256 + stepping

    uint32_t MemoryLoad = 0;  // percent of physical memory in use
    uint64_t TotalPhys = 0;  // bytes, as are the rest
    uint64_t AvailPhys = 0;
    uint64_t TotalPageFile = 0;  // memory plus swap
    uint64_t AvailPageFile = 0;
    uint64_t TotalVirtual = 0;  // user address space
    uint64_t AvailVirtual = 0;

    uint64_t PageFaultCount = 0;
    uint64_t PeakWorkingSetSize = 0;  // peak resident size
    uint64_t WorkingSetSize = 0;  // resident size
    uint64_t QuotaPeakPagedPoolUsage = 0;  // no kernel pools are charged to a process here: 0
    uint64_t QuotaPagedPoolUsage = 0;
    uint64_t QuotaPeakNonPagedPoolUsage = 0;
    uint64_t QuotaNonPagedPoolUsage = 0;
    uint64_t PagefileUsage = 0;  // virtual size
    uint64_t PeakPagefileUsage = 0;  // peak virtual size

    std::vector<TDiskFigures> Disks;  // mounted file systems on block devices

    int32_t ScreenWidth = 0;
    int32_t ScreenHeight = 0;
    int32_t ScreenColorBits = 0;
    QString DefaultPrinter;  // empty when there is none

    int64_t ProcessId = 0;
    int64_t ProcessThreads = 0;
    uint64_t ProcessWorkingSet = 0;  // bytes
    QString ProcessName;
};

// The mount points of fixed disks in a mount table (the layout of
// /proc/self/mounts): file systems on block devices other than loop images
// and optical drives, each device once, with the table's octal escapes
// ("\040" for a blank) undone.
std::vector<QString> FixedDiskMountPoints(const QByteArray& mountTable);

// Reads the live figures from /proc, sysinfo, uname, the screen and CUPS.
TSystemSnapshot TakeSystemSnapshot();

using TSystemSnapshotSource = std::function<TSystemSnapshot()>;
// Replaces the source of snapshots (empty: the live one); returns the old.
TSystemSnapshotSource SetSystemSnapshotSource(TSystemSnapshotSource source);
TSystemSnapshot CurrentSystemSnapshot();
