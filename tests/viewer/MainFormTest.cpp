/*
 * Builds the main frame on scratch user folders and checks what its construction leaves behind and
 * which handed-over paths it keeps. The fixture redirects the folders before the program paths and
 * the configuration are initialised, and it empties the global string tables after each test.
 */
#include "foundation/Configuration.h"
#include "foundation/LumoraApplication.h"
#include "foundation/StringTable.h"
#include "support/TestSupport.h"
#include "viewer/MainForm.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

struct MainFormTest : ::testing::Test {
    void SetUp() override
    {
        scratch.redirectUserFolders();
        ASSERT_NE(std::getenv("LUMORA_HOME"), nullptr);  // the shipped resources
        InitProgramPaths();
        LoadConfiguration();
    }
    void TearDown() override
    {
        MessageStrings.Clear();
        CommonStrings.Clear();
    }
    lumora::test::ScratchDir scratch;
};

void touch(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

} // namespace

TEST_F(MainFormTest, CreationTitlesTheFrameLoadsTextsAndClearsLeftovers)
{
    // Two leftovers to be cleared, and one ordinary file that shows the clean-up does not simply
    // empty the folder.
    touch(TempFolder + "/TU00001.tub");
    touch(TempFolder + "/TU00001.undo");
    touch(TempFolder + "/keep.txt");
    {
        TMainForm frame;
        EXPECT_EQ(MainForm, &frame);
        EXPECT_EQ(frame.windowTitle(), ApplicationTitle);
        EXPECT_EQ(frame.windowTitle(), "Lumora Design CAD System - Dezudez (Professional)");
        EXPECT_GT(MessageStrings.Count(), 101);
        EXPECT_EQ(CommonStrings.GetString(7), "OK");
        EXPECT_EQ(QDir(TempFolder).entryList(QDir::Files), QStringList({ "keep.txt" }));
    }
    EXPECT_EQ(MainForm, nullptr);
}

TEST_F(MainFormTest, KeepsHandedOverDesignsOnly)
{
    TMainForm frame;
    // The last extension decides, whatever its case: .TFC passes, while .vaz.bak is dropped like
    // the path with no extension and the empty one.
    const char* paths[] = { "/d/a.vaz", "/d/B.TFC", "/d/notes.txt", "/d/noext", "", "/d/x.vaz.bak" };
    for (const char* p : paths)
        frame.WMCopyData(1, p);
    EXPECT_EQ(frame.PendingFiles(), QStringList({ "/d/a.vaz", "/d/B.TFC" }));
}
