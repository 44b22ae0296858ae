/*
 * Checks the order in which TRegistryIniFile finds a value: what the user wrote, then the shipped
 * defaults, then the caller's default. The fixture first points the environment at a scratch
 * folder, so the test touches neither real settings nor the real install folder.
 */
#include "platform/RegistryIniFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <gtest/gtest.h>

using platform::TRegistryIniFile;

namespace {

// Points the install folder and the per-user folders into a scratch folder.
struct RegistryFixture : ::testing::Test {
    void SetUp() override
    {
        scratch.redirectUserFolders();
        const char* home = std::getenv("LUMORA_HOME");
        // Copied before setenv, which may invalidate the pointer getenv returned.
        oldHome = home ? QByteArray(home) : QByteArray();
        hadHome = home != nullptr;
        setenv("LUMORA_HOME", scratch.path().toLocal8Bit().constData(), 1);
        QDir(scratch.path()).mkpath("resources");
    }
    void TearDown() override
    {
        // An unset variable is kept apart from an empty one, so later tests see the environment as
        // it was.
        if (hadHome)
            setenv("LUMORA_HOME", oldHome.constData(), 1);
        else
            unsetenv("LUMORA_HOME");
    }
    void writeDefaults(const QByteArray& text)
    {
        QFile f(TRegistryIniFile::defaultsFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    lumora::test::ScratchDir scratch;
    QByteArray oldHome;
    bool hadHome = false;
};

} // namespace

TEST_F(RegistryFixture, UserValuesOverShippedDefaultsOverCallerDefaults)
{
    // Defaults are stored under the full key path, root and section joined by a backslash, without
    // the outer backslashes given to the constructor below.
    writeDefaults("[Software\\Haldmere\\LumoraViewer\\11.0\\Common]\nLanguage=English\nTUnits=uInch\n");
    TRegistryIniFile registry("\\Software\\Haldmere\\LumoraViewer\\11.0\\");
    EXPECT_EQ(registry.ReadString("Common", "Language", "x"), "English");
    EXPECT_EQ(registry.ReadString("Common", "Select", "READ"), "READ");

    registry.WriteString("Common", "Language", "Korean");
    EXPECT_EQ(registry.ReadString("Common", "language", "x"), "Korean");
    // Opened while the first object is still alive, so the write must already be visible without
    // its destructor. The root without outer backslashes names the same place.
    const TRegistryIniFile reopened("Software\\Haldmere\\LumoraViewer\\11.0");
    EXPECT_EQ(reopened.ReadString("common", "Language", "x"), "Korean");
    EXPECT_EQ(reopened.ReadString("Common", "TUnits", "x"), "uInch");
    EXPECT_TRUE(QFile::exists(scratch.path() + "/config/Haldmere/Registry.ini"));
}
