// Tools chosen by real key presses: the shortcut set in an offscreen main
// window fires its first command bound to the keys, and the tool palette
// opens, closes and drives the tool.
#include "MainMenuFixture.h"

#include "tools/LumActionManager.h"

#include <QTest>

namespace {

using lumora::test::MainMenuFixture;

// Fixture that joins a real shortcut set to the palette's main window, so a simulated key press
// travels through the manager to the palette as a user's would. Commands handed on to the main
// window are collected in frame.
class PaletteKeys : public MainMenuFixture {
protected:
    void SetUp() override
    {
        MainMenuFixture::SetUp();
        manager = std::make_unique<TLumActionManager>(main.get());
        LumActionManager = manager.get();
        ConnectShortcutActions(*manager);
        ASSERT_TRUE(manager->LoadStartupSet());
        // Records what the palette passes on instead of handling, written as category/caption, for
        // example Main/Open.
        palette->FrameShortcut = [this](const QString& category, const QString& caption) {
            frame << category + "/" + caption;
        };
        main->activateWindow();
        // Qt delivers shortcuts to the active window, so a key sent before activation could be
        // lost.
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    void TearDown() override
    {
        // The global goes first so that nothing finds the manager during teardown, and the manager
        // itself outlives the main window. The base class resets the main window again, which does
        // nothing on an empty pointer.
        LumActionManager = nullptr;
        main.reset();
        manager.reset();
        MainMenuFixture::TearDown();
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(main.get(), key, modifiers);
    }

    std::unique_ptr<TLumActionManager> manager;
    QStringList frame;
};

// No recording forms are registered, so the keys open the palette's placeholder windows.
TEST_F(PaletteKeys, AToolsKeyOpensItAndPressedAgainClosesIt)
{
    makeCanvas(8);
    press(Qt::Key_D);
    ASSERT_EQ(palette->ActiveToolId, tiDraw);
    EXPECT_EQ(ToolFormOf(tiDraw)->Form()->windowTitle(), "Draw");
    EXPECT_EQ(downButtons(), QStringList { "sbDraw" });
    press(Qt::Key_F);
    EXPECT_EQ(palette->ActiveToolId, tiFill);
    EXPECT_EQ(openForms(), std::vector<int> { tiFill });
    press(Qt::Key_F);
    EXPECT_EQ(palette->ActiveToolId, tiNone);
    EXPECT_TRUE(downButtons().isEmpty());

    press(Qt::Key_T);
    EXPECT_EQ(palette->ActiveToolId, tiText);
    press(Qt::Key_Escape);  // Normal / Exit
    EXPECT_EQ(palette->ActiveToolId, tiNone);
    EXPECT_TRUE(openForms().empty());
}

TEST_F(PaletteKeys, TheFirstCommandOnAKeyWinsAndDisabledToolsStayShut)
{
    makeCanvas(8);
    // Binds Fill to D as well, giving the key two commands and making their order in the set
    // decide.
    manager->FindAction("MainMenu", "Fill", false)->SetShortCut('D');
    press(Qt::Key_D);
    EXPECT_EQ(palette->ActiveToolId, tiDraw) << "Draw comes before Fill in the set";
    palette->CloseActiveTool(true);

    // Auto repeat needs a work area on a 256-colour canvas.
    press(Qt::Key_R, Qt::ShiftModifier);
    EXPECT_EQ(palette->ActiveToolId, tiNone);
    makeCanvas(8, 1, true);
    // Refreshes the states for the new canvas, whose work area is what allows auto repeat.
    palette->UpdateToolButtons();
    press(Qt::Key_R, Qt::ShiftModifier);
    EXPECT_EQ(palette->ActiveToolId, tiAutoRepeat);
}

TEST_F(PaletteKeys, AToolsOwnCommandOpensTheToolAndReachesIt)
{
    registerTools();
    makeCanvas(8);
    // 0x4000 is the Ctrl bit of the key code, combined here with the letter's character code.
    manager->FindAction("Draw", "Curve", false)->SetShortCut(0x4000 | 'K');
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(palette->ActiveToolId, tiDraw);
    EXPECT_EQ(log.last(), "9:Command(Curve)");
    log.clear();
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(log, QStringList { "9:Command(Curve)" }) << "an open tool is not opened again";
}

TEST_F(PaletteKeys, WithoutACanvasOnlyNewAndOpenGoOnAndEditingTextSuspendsTheKeys)
{
    press(Qt::Key_D);
    EXPECT_EQ(palette->ActiveToolId, tiNone);
    // Ctrl+S comes first and must leave no entry, which the exact comparison of frame confirms.
    press(Qt::Key_S, Qt::ControlModifier);
    press(Qt::Key_N, Qt::ControlModifier);
    press(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(frame, (QStringList { "Main/New256", "Main/Open" }));

    makeCanvas(8);
    palette->SetVectorEditMode(true);
    EXPECT_FALSE(manager->IsActive());
    press(Qt::Key_D);
    EXPECT_EQ(palette->ActiveToolId, tiNone);
    // Leaving edit mode makes the manager active again without reloading the set.
    palette->SetVectorEditMode(false);
    press(Qt::Key_D);
    EXPECT_EQ(palette->ActiveToolId, tiDraw);
}

} // namespace
