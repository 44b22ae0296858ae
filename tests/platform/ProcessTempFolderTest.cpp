#include "platform/ProcessTempFolder.h"
#include "platform/UserFolders.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A helper process that makes its own temporary folder with a page file in
// it and then waits; its folder, or empty when it did not start.
QString startHolder(QProcess& holder)
{
    holder.start(QStringLiteral(LUMORA_INSTANCE_HELPER), { "temp-hold", "-" });
    if (!holder.waitForReadyRead(10000))
        return QString();
    return QString::fromLocal8Bit(holder.readAllStandardOutput().trimmed());
}

// The output of a helper that makes its folder and exits normally.
QString runToExit()
{
    QProcess helper;
    helper.start(QStringLiteral(LUMORA_INSTANCE_HELPER), { "temp-exit", "-" });
    if (!helper.waitForFinished(10000) || helper.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(helper.readAllStandardOutput().trimmed());
}

} // namespace

TEST(ProcessTempFolder, IsPrivateInsideTheTempFolderAndStaysTheSame)
{
    lumora::test::ScratchDir scratch;
    scratch.redirectUserFolders();
    const QString folder = platform::processTempFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(QFileInfo(folder).path(), platform::tempFolder());
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith("run-"));
    struct stat st {};
    ASSERT_EQ(lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(platform::processTempFolder(), folder);
    // Our own folder is in use: a sweep leaves it.
    EXPECT_EQ(platform::RemoveDeadProcessFolders(), 0);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// A killed program's folder goes at the next start, a running one's stays,
// and a program that exits normally takes its own folder with it.
TEST(ProcessTempFolder, NextStartRemovesTheFolderOfAKilledProgramOnly)
{
    lumora::test::ScratchDir scratch;
    scratch.redirectUserFolders();
    QProcess killed, running;
    const QString killedFolder = startHolder(killed);
    const QString runningFolder = startHolder(running);
    ASSERT_FALSE(killedFolder.isEmpty());
    ASSERT_FALSE(runningFolder.isEmpty());
    ASSERT_NE(killedFolder, runningFolder);
    ASSERT_TRUE(QFile::exists(killedFolder + "/TU00001.tub"));
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(10000));
    ASSERT_TRUE(QFile::exists(killedFolder + "/TU00001.tub"));

    const QString next = runToExit();
    ASSERT_FALSE(next.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(killedFolder));
    EXPECT_FALSE(QFileInfo::exists(killedFolder + ".lock"));
    EXPECT_TRUE(QFile::exists(runningFolder + "/TU00001.tub"));
    EXPECT_FALSE(QFileInfo::exists(next)) << "a normal exit leaves its folder";
    EXPECT_FALSE(QFileInfo::exists(next + ".lock"));

    running.kill();
    ASSERT_TRUE(running.waitForFinished(10000));
    EXPECT_EQ(platform::RemoveDeadProcessFolders(), 1);
    EXPECT_FALSE(QFileInfo::exists(runningFolder));
    EXPECT_EQ(QDir(platform::tempFolder()).entryList({ "run-*" }, QDir::AllEntries | QDir::Hidden),
        QStringList({ QFileInfo(platform::processTempFolder()).fileName(),
            QFileInfo(platform::processTempFolder()).fileName() + ".lock" }));
}
