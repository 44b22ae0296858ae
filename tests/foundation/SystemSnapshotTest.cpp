// The live system snapshot and its part of an error-log record.
#include "foundation/SystemSnapshot.h"

#include "foundation/ErrorLog.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Looks at the process block of the record: a title line, the column heads, one line for this
// process and a closing rule. The rule coming straight after the first process line proves that no
// other process is listed.
TEST(SystemSnapshotTest, LiveRecordListsThisProcessAlone)
{
    const QStringList lines = ErrorLogSectionB(TakeSystemSnapshot()).split(QStringLiteral("\r\n"));
    const qsizetype header = lines.indexOf(QStringLiteral("Process  :"));
    ASSERT_GE(header, 0);
    // The checks below index up to header + 3, so four lines must exist from the header on.
    ASSERT_GE(lines.size(), header + 4);
    EXPECT_EQ(lines[header + 1], QStringLiteral("            PID       CPU       Memory\t\tProcess"));
    // The process id is right-aligned in ten columns after five spaces.
    EXPECT_TRUE(lines[header + 2].startsWith(QStringLiteral("     %1").arg(::getpid(), 10)));
    EXPECT_EQ(lines[header + 3], QString(75, '='));
}

TEST(SystemSnapshotTest, OnlyFixedDisksAreListedOnceEach)
{
    // The root device appears twice, and its first mount point wins, so /var/bind is dropped. The
    // optical drive, the loop device and the file systems without a device are left out, and the
    // line with too few fields is skipped. The mount table writes a space as \040, which must come
    // back as a space.
    const QByteArray table = "sysfs /sys sysfs rw 0 0\n"
                             "proc /proc proc rw 0 0\n"
                             "/dev/nvme0n1p2 / ext4 rw 0 0\n"
                             "tmpfs /tmp tmpfs rw 0 0\n"
                             "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
                             "/dev/loop3 /snap/core/1 squashfs ro 0 0\n"
                             "/dev/sdb1 /mnt/My\\040Data ext4 rw 0 0\n"
                             "/dev/nvme0n1p2 /var/bind ext4 rw 0 0\n"
                             "/dev/mapper/vg-home /home ext4 rw 0 0\n"
                             "broken-line\n";
    const std::vector<QString> expected = { QStringLiteral("/"), QStringLiteral("/mnt/My Data"), QStringLiteral("/home") };
    EXPECT_EQ(FixedDiskMountPoints(table), expected);
}

TEST(SystemSnapshotTest, LiveSnapshotDescribesThisProcess)
{
    const TSystemSnapshot s = TakeSystemSnapshot();
    EXPECT_GT(s.NumberOfProcessors, 0u);
    EXPECT_GT(s.TotalPhys, 0u);
    EXPECT_GT(s.WorkingSetSize, 0u);
    EXPECT_EQ(s.ProcessId, int64_t(::getpid()));
    EXPECT_FALSE(s.OperatingSystem.isEmpty());
    EXPECT_FALSE(s.Disks.empty());
}

} // namespace
