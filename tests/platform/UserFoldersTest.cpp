#include "platform/UserFolders.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t modeOf(const QString& path)
{
    struct stat st {};
    lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

} // namespace

TEST(UserFolders, TempFolderIsPrivateAndFollowsTmpdir)
{
    lumora::test::ScratchDir scratch;
    scratch.redirectUserFolders();
    const QString expected = scratch.path() + "/tmp/lumora-" + QString::number(geteuid());
    EXPECT_EQ(platform::tempFolderPath(), expected);
    EXPECT_EQ(platform::tempFolder(), expected);
    EXPECT_EQ(modeOf(expected), 0700u);
}

TEST(UserFolders, TempFolderOpenToOthersIsClosed)
{
    lumora::test::ScratchDir scratch;
    scratch.redirectUserFolders();
    const QString folder = platform::tempFolderPath();
    ASSERT_TRUE(QDir().mkpath(folder));
    chmod(QFile::encodeName(folder).constData(), 0777);
    EXPECT_EQ(platform::tempFolder(), folder);
    EXPECT_EQ(modeOf(folder), 0700u);
}

TEST(UserFolders, TempFolderThatIsALinkIsRefused)
{
    lumora::test::ScratchDir scratch;
    scratch.redirectUserFolders();
    ASSERT_TRUE(QDir().mkpath(scratch.file("elsewhere")));
    ASSERT_TRUE(QFile::link(scratch.file("elsewhere"), platform::tempFolderPath()));
    EXPECT_TRUE(platform::tempFolder().isEmpty());
}

TEST(UserFolders, TempFolderOwnedByAnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to hand a folder to another user";
    lumora::test::ScratchDir scratch;
    scratch.redirectUserFolders();
    const QString folder = platform::tempFolderPath();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(chown(QFile::encodeName(folder).constData(), 4242, 4242), 0);
    EXPECT_TRUE(platform::tempFolder().isEmpty());
}

TEST(UserFolders, ConfigFolderFromXdgOrHome)
{
    lumora::test::ScratchDir scratch;
    scratch.redirectUserFolders();
    EXPECT_EQ(platform::configFolder(), scratch.path() + "/config");
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(platform::configFolder(), QDir::homePath() + "/.config");
    setenv("XDG_CONFIG_HOME", "relative/path", 1);
    EXPECT_EQ(platform::configFolder(), QDir::homePath() + "/.config");
    setenv("XDG_CONFIG_HOME", saved.constData(), 1);
}

TEST(UserFolders, InstallFolderFromLumoraHome)
{
    const QByteArray saved = qgetenv("LUMORA_HOME");
    setenv("LUMORA_HOME", "/opt/lumora/", 1);
    EXPECT_EQ(platform::installFolder(), "/opt/lumora");
    setenv("LUMORA_HOME", saved.constData(), 1);
}
