/*
 * Gives tests files, folders and process state to work on. A scratch folder is made below the
 * temporary folder remembered at first use, and the process's user folders can then be pointed
 * into it. The memory readers take their figures from /proc, and the fake player leaves a record
 * file that the waiting function polls for. The two permission guards change file modes, then drop
 * capabilities from the calling thread, and undo both in their destructors, so a guard has to be
 * destroyed on the thread that made it.
 */
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <string>

namespace lumora::test {

namespace {

// The temporary folder the process started with. Tests redirect TMPDIR into
// a scratch folder that goes away with it, so later scratch folders must not
// follow TMPDIR.
const QString& startTempFolder()
{
    // Set once, at the first call. The ScratchDir constructor makes that call, so the value is
    // fixed before redirectUserFolders() of any object can change TMPDIR.
    static const QString folder = [] {
        // A TMPDIR that names no folder gives an empty path, which would put
        // the scratch folders in the root folder.
        const QString temp = QDir::tempPath();
        return temp.isEmpty() || temp == QLatin1String("/") ? QStringLiteral("/tmp") : temp;
    }();
    return folder;
}

} // namespace

// A failed ASSERT returns from this function only. The calling test is marked as failed but runs
// on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray le32(int32_t v)
{
    QByteArray b(4, '\0');
    // The cast to unsigned makes the shifts well defined for negative values: -2 gives FE FF FF
    // FF.
    for (int i = 0; i < 4; ++i)
        b[i] = char(uint32_t(v) >> (8 * i));
    return b;
}

ScratchDir::ScratchDir() : dir_(startTempFolder() + "/lumora-test-XXXXXX")
{
    // A constructor cannot use ASSERT, which returns from the function, so a missing folder ends
    // the whole process.
    if (!dir_.isValid())
        std::abort();
}

void ScratchDir::redirectUserFolders() const
{
    // Only config and tmp are made here. The data and cache folders are merely named in the
    // environment.
    QDir(path()).mkpath("config");
    QDir(path()).mkpath("tmp");
    setenv("XDG_CONFIG_HOME", QDir(path()).filePath("config").toLocal8Bit().constData(), 1);
    setenv("TMPDIR", QDir(path()).filePath("tmp").toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", QDir(path()).filePath("data").toLocal8Bit().constData(), 1);
    setenv("XDG_CACHE_HOME", QDir(path()).filePath("cache").toLocal8Bit().constData(), 1);
}

QString dataFile(const QString& name)
{
    const char* root = std::getenv("LUMORA_TEST_DATA");
    // Without the variable the path is relative, so the tests must then run from the folder that
    // holds tests/data.
    return QDir(root ? QString::fromLocal8Bit(root) : QStringLiteral("tests/data")).filePath(name);
}

namespace {

// The key must include its colon and start the line. strtoull skips the blanks after it and stops
// at the unit: "VmRSS:   5120 kB" gives 5120. A key that is not found gives 0.
uint64_t statusKibibytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::strtoull(line.c_str() + std::strlen(key), nullptr, 10);
    return 0;
}

} // namespace

void ResetPeakResident()
{
    // Writing 5 makes the kernel set VmHWM back to the present resident size.
    std::ofstream("/proc/self/clear_refs") << "5";
}

uint64_t PeakResidentBytes()
{
    return statusKibibytes("VmHWM:") * 1024;
}

uint64_t ResidentBytes()
{
    return statusKibibytes("VmRSS:") * 1024;
}

void writeFakeMoviePlayer(const QString& folder, const QString& record, const QStringList& movies)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString player = folder + QStringLiteral("/scplayer.exe");
    // The record path stands inside single quotes in the script, so it must hold none itself. It
    // should be absolute, since the script resolves it from its own working folder. Started in /x
    // with "a.avi", the script writes "/x|a.avi".
    writeFile(player, ("#!/bin/sh\nprintf '%s|%s' \"$PWD\" \"$1\" > '" + record + "'\n").toUtf8());
    QFile::setPermissions(player, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const QString& movie : movies) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(folder + u'/' + movie).path()));
        writeFile(folder + u'/' + movie, QByteArray());
    }
}

QString waitForPlayed(const QString& record)
{
    QElapsedTimer wait;
    wait.start();
    while (!QFile::exists(record) && wait.elapsed() < 5000)
        QThread::msleep(20);
    // The player may still be writing.
    QThread::msleep(50);
    return QString::fromUtf8(readFile(record));
}

namespace {

constexpr uint32_t ReadPastModes = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// Pid 0 in the header means the calling thread; other threads keep their own sets. Version 3
// splits each set into two 32-bit words, hence the array of two.
bool threadCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    return syscall(SYS_capget, &header, data) == 0;
}

bool setThreadCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    return syscall(SYS_capset, &header, data) == 0;
}

// Leaves bits out of the thread's effective capabilities, keeping the sets
// they were in; false when the thread had none of them.
bool dropCapabilities(uint32_t bits, uint32_t (&saved)[2])
{
    __user_cap_data_struct data[2] {};
    if (!threadCapabilities(data) || !(data[0].effective & bits))
        return false;
    saved[0] = data[0].effective;
    saved[1] = data[1].effective;
    // Only the effective set loses the bits. They stay in the permitted set, which is what lets
    // restoreCapabilities() raise them again. Both capabilities have numbers below 32, so the
    // first word is enough.
    data[0].effective &= ~bits;
    return setThreadCapabilities(data);
}

void restoreCapabilities(const uint32_t (&saved)[2])
{
    __user_cap_data_struct data[2] {};
    // Reads the sets afresh, so that only the effective words are replaced.
    if (!threadCapabilities(data))
        return;
    data[0].effective = saved[0];
    data[1].effective = saved[1];
    setThreadCapabilities(data);
}

} // namespace

ReadDenied::ReadDenied(const QString& path) : path_(path)
{
    QFile::setPermissions(path_, QFileDevice::Permissions());
    capsDropped_ = dropCapabilities(ReadPastModes, savedEffective_);
}

ReadDenied::~ReadDenied()
{
    if (capsDropped_)
        restoreCapabilities(savedEffective_);
    QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool ReadDenied::Denied() const
{
    // Tries a real open, because the mode alone does not tell what the thread's capabilities
    // allow.
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    return fd < 0;
}

WriteDenied::WriteDenied(const QString& folder) : folder_(folder)
{
    folders_ << folder;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        // Changing the mode of a link would change its target, which may lie outside the tree.
        if (entry.isSymLink())
            continue;
        (entry.isDir() ? folders_ : files_) << entry.filePath();
    }
    for (const QString& file : files_)
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // Deepest first, so that each is still reachable while it changes.
    for (auto at = folders_.crbegin(); at != folders_.crend(); ++at)
        QFile::setPermissions(*at,
            QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                | QFileDevice::ReadOther | QFileDevice::ExeOther);
    capsDropped_ = dropCapabilities(1u << CAP_DAC_OVERRIDE, savedEffective_);
}

WriteDenied::~WriteDenied()
{
    if (capsDropped_)
        restoreCapabilities(savedEffective_);
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    for (const QString& folder : folders_)
        QFile::setPermissions(folder, owner | QFileDevice::ExeOwner);
    for (const QString& file : files_)
        QFile::setPermissions(file, owner);
}

bool WriteDenied::Denied() const
{
    const QByteArray probe = QFile::encodeName(folder_ + QStringLiteral("/.write-probe"));
    // O_EXCL makes a leftover probe count as denied, so a probe that could be made is removed at
    // once.
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;
    ::close(fd);
    ::unlink(probe.constData());
    return false;
}

} // namespace lumora::test
