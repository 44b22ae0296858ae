/*
 * Checks where the program keeps its per-user files and how it finds its install folder, by
 * changing environment variables and asking the platform functions again. The expected answers
 * change within one process, so those functions have to read the environment at the time of the
 * call. ScratchDir supplies the folders to work in, and modeOf reads back the permission bits left
 * on disk. A case that sets a variable itself also restores it, by hand or through FreshAccount,
 * because the cases share one environment.
 */
#include "platform/UserFolders.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, so a link reports its own mode and not that of its target. The result of the call is
// not checked: st starts zeroed, so a missing path gives 0, which no expectation here accepts.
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
    // mkpath is subject to the umask and chmod is not, so this call is what opens the folder to
    // others before tempFolder() is asked.
    chmod(QFile::encodeName(folder).constData(), 0777);
    EXPECT_EQ(platform::tempFolder(), folder);
    EXPECT_EQ(modeOf(folder), 0700u);
}

TEST(UserFolders, TempFolderThatIsALinkIsRefused)
{
    lumora::test::ScratchDir scratch;
    scratch.redirectUserFolders();
    ASSERT_TRUE(QDir().mkpath(scratch.file("elsewhere")));
    // The link points to a real folder of the same user, so a check that followed it would find
    // nothing wrong; the refusal has to come from looking at the link itself.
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
    // The XDG rules accept only absolute paths, so a relative value counts as unset and the answer
    // falls back to .config under the home folder.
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

TEST(UserFolders, WithoutLumoraHomeTheResourcesAreFoundFromAnyBuildFolder)
{
    // The test binary lies in a build folder below the source tree; the
    // folder found holds the shipped settings and language files.
    const QByteArray saved = qgetenv("LUMORA_HOME");
    unsetenv("LUMORA_HOME");
    const QString folder = platform::installFolder();
    EXPECT_TRUE(platform::installFolderFound()) << folder.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + "/resources/Registry.ini")) << folder.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + "/resources/Bin/English.duv")) << folder.toStdString();
    EXPECT_TRUE(platform::installFolderCandidates().contains(QCoreApplication::applicationDirPath()));

    // A LUMORA_HOME without resources is no install folder.
    lumora::test::ScratchDir empty;
    setenv("LUMORA_HOME", QFile::encodeName(empty.path()).constData(), 1);
    EXPECT_FALSE(platform::installFolderFound());
    setenv("LUMORA_HOME", saved.constData(), 1);
}

namespace {

// Points HOME at an empty folder and drops the XDG variables, as on an
// account that never ran a desktop program; puts everything back after.
class FreshAccount {
public:
    explicit FreshAccount(const QString& home)
    {
        // qgetenv gives an empty array both for an unset and for an empty variable, so the set
        // flag is what tells the destructor whether to set or to unset. The saving has to come
        // before the first setenv below.
        for (const char* name : Names)
            saved_.push_back({ name, qgetenv(name), qEnvironmentVariableIsSet(name) });
        setenv("HOME", QFile::encodeName(home).constData(), 1);
        for (const char* name : Names)
            if (std::strcmp(name, "HOME") != 0)
                unsetenv(name);
    }
    // An account declared after its ScratchDir is destroyed first, so HOME no longer names the
    // scratch folder when that object's own destructor runs.
    ~FreshAccount()
    {
        for (const Saved& s : saved_) {
            if (s.set)
                setenv(s.name, s.value.constData(), 1);
            else
                unsetenv(s.name);
        }
    }

private:
    // Only the names in this list are put back; a case that changes a further variable needs an
    // entry here.
    static constexpr const char* Names[] = { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" };
    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    std::vector<Saved> saved_;
};

} // namespace

TEST(UserFolders, FreshAccountGetsPrivateConfigDataAndCacheFolders)
{
    lumora::test::ScratchDir scratch;
    const QString home = scratch.file("home");
    ASSERT_TRUE(QDir().mkpath(home));
    FreshAccount account(home);
    EXPECT_EQ(platform::dataFolder(), home + "/.local/share");
    EXPECT_EQ(platform::cacheFolder(), home + "/.cache");
    QString failed;
    ASSERT_TRUE(platform::EnsureUserFolders(&failed)) << failed.toStdString();
    // The .local folder is only the parent of the data folder, yet it must be private too and not
    // get a mode that depends on the umask.
    for (const char* folder : { "/.config", "/.local", "/.local/share", "/.cache" })
        EXPECT_EQ(modeOf(home + folder), 0700u) << folder;
    // A second run changes nothing and succeeds.
    EXPECT_TRUE(platform::EnsureUserFolders());
}

TEST(UserFolders, ExistingFoldersKeepTheirModeAndABlockedPathIsNamed)
{
    lumora::test::ScratchDir scratch;
    const QString home = scratch.file("home");
    ASSERT_TRUE(QDir().mkpath(home + "/.config"));
    ASSERT_EQ(chmod(QFile::encodeName(home + "/.config").constData(), 0755), 0);
    FreshAccount account(home);
    ASSERT_TRUE(platform::EnsureUserFolders());
    EXPECT_EQ(modeOf(home + "/.config"), 0755u);

    // A file where the cache folder should be: named as the failure.
    setenv("XDG_CACHE_HOME", QFile::encodeName(scratch.file("blocked/cache")).constData(), 1);
    // The cache path runs through "blocked", which is a plain file here, so no folder can be made
    // below it. The config and data folders exist since the first call, which leaves the cache as
    // the only one to fail.
    QFile blocker(scratch.file("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString failed;
    EXPECT_FALSE(platform::EnsureUserFolders(&failed));
    EXPECT_EQ(failed, scratch.file("blocked/cache"));
}
