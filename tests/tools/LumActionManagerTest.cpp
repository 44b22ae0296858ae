// The shortcut action manager: the command set, the two shortcut files, the
// hint texts and real key presses in an offscreen main window.
#include "ToolsFixture.h"

#include "platform/IniFile.h"
#include "tools/LumActionManager.h"

#include <QKeyEvent>
#include <QMainWindow>
#include <QTest>
#include <set>

namespace {

using lumora::test::ToolsFixture;

class ActionManager : public ToolsFixture {
protected:
    QString keyFile(const QString& name) const { return scratch.file(name + ".hkf"); }
    QString displayFile() const { return scratch.file("English.hdw"); }
};

TEST_F(ActionManager, CommandSetHas140ActionsIn17CategoriesInTableOrder)
{
    TLumActionManager manager(nullptr);
    const auto& actions = manager.Actions();
    ASSERT_EQ(int(actions.size()), TLumActionManager::ActionCount);

    // Category runs in order, with their sizes.
    const std::vector<std::pair<QString, int>> runs = { { "Main", 13 }, { "Normal", 5 }, { "MainMenu", 14 },
        { "WorkArea", 14 }, { "MoveCopy", 14 }, { "ColorChange", 7 }, { "Clear", 4 }, { "ColorGrouping", 5 },
        { "ManualRepeat", 6 }, { "AutoRepeat", 4 }, { "Draw", 7 }, { "Proportion", 4 }, { "Fill", 3 },
        { "Vector", 29 }, { "Etc", 3 }, { "Dezudez", 4 }, { "System", 4 } };
    ASSERT_EQ(int(runs.size()), TLumActionManager::CategoryCount);
    // The sizes add up to 140, so this index walks the whole list once. Main takes 0 to 12, Normal
    // 13 to 17 and Vector 100 to 128, which is why 128 below is the last of Vector. The order has
    // an effect beyond layout: of two commands on one key, the earlier one gets the press.
    size_t at = 0;
    for (const auto& [category, size] : runs) {
        for (int i = 0; i < size; ++i, ++at)
            ASSERT_EQ(actions[at]->Category, category) << at;
    }

    // Telling positions of the list.
    const std::vector<std::tuple<int, QString, QString>> spots = { { 0, "Main", "New256" },
        { 12, "Main", "MotifSave" }, { 16, "Normal", "Undo" }, { 25, "MainMenu", "BitmapReflection" },
        { 59, "MoveCopy", "MoveBend" }, { 75, "ColorGrouping", "FullColor" }, { 96, "Proportion", "PerspectiveByAxisY" },
        { 124, "Vector", "Undo" }, { 128, "Vector", "Cutting" }, { 131, "Etc", "DefaultSize2" },
        { 139, "System", "AltF4Exit" } };
    for (const auto& [index, category, caption] : spots) {
        EXPECT_EQ(actions[size_t(index)]->Category, category) << index;
        EXPECT_EQ(actions[size_t(index)]->Caption, caption) << index;
    }
    // Captions alone do repeat, as Undo does in Normal and Vector. The pair must not, because it
    // becomes section and key in the shortcut files and is what FindAction looks up.
    std::set<std::pair<QString, QString>> pairs;
    for (const TLumAction* a : actions)
        pairs.insert({ a->Category, a->Caption });
    EXPECT_EQ(pairs.size(), actions.size()) << "a category/caption pair repeats";
}

TEST_F(ActionManager, FreshManagerHasNoKeysNoTextsAndStaysSuspended)
{
    TLumActionManager manager(nullptr);
    EXPECT_EQ(manager.ShortcutHint("Normal", "ZoomIn"), "");
    for (const TLumAction* a : manager.Actions())
        ASSERT_EQ(a->ShortCut(), 0);
    // IsActive needs the set enabled as well: SetActive(true) alone leaves it false,
    // SetActive(false) suspends without disabling, and after SetEnabled(false) a further
    // SetActive(true) does not bring it back.
    manager.SetActive(true);
    EXPECT_FALSE(manager.IsActive());
    manager.SetEnabled(true);
    EXPECT_TRUE(manager.IsActive());
    manager.SetActive(false);
    EXPECT_TRUE(manager.IsEnabled());
    EXPECT_FALSE(manager.IsActive());
    manager.SetEnabled(false);
    manager.SetActive(true);
    EXPECT_FALSE(manager.IsActive());
}

TEST_F(ActionManager, ShortcutTextsReadModifiersThenLetterAndEscapeAlone)
{
    // The high bits are modifiers and the low byte is the key: 0xE041 is Alt 0x8000, Ctrl 0x4000,
    // Shift 0x2000 and A 0x41. Esc (27) is shown bare even with Shift or Ctrl set. Code 115 has no
    // text, so with Ctrl it leaves the prefix and its plus sign, and alone it gives an empty
    // string.
    const std::vector<std::pair<int, QString>> table = {
        { 0, "" }, { 0x4053, "Ctrl + S" }, { 0x6053, "Shift + Ctrl + S" }, { 0x6051, "Shift + Ctrl + Q" },
        { 0x8041, "Alt + A" }, { 0xE041, "Alt + Shift + Ctrl + A" }, { 27, "ESC" }, { 27 | 0x2000, "ESC" },
        { 27 | 0x4000, "ESC" }, { 0x4073, "Ctrl + " }, { 115, "" }, { 'Z', "Z" },
    };
    for (const auto& [value, text] : table)
        EXPECT_EQ(ShortcutToText(TShortCut(value)), text) << value;
}

TEST_F(ActionManager, LoadedSetGivesShortcutsHintsAndTheFilesFixedLists)
{
    writeText(keyFile("Mine"),
        "[Normal]\nUndo=16474\n[System]\nCtrlF4Close=16499\n[vector]\nundo=16473\n"
        "[ExcludedShortCuts]\nCount=2\n0=16499\n");
    writeText(displayFile(),
        "[Normal]\nUndo=Undo\n[System]\nCtrlF4Close=Close\n[DisplayOnly]\nCount=3\n0T=Overview zoom\n0V=Z\n1T=Other\n");
    TLumActionManager manager(nullptr);
    ASSERT_TRUE(manager.LoadShortcutFiles(keyFile("Mine"), displayFile()));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(manager.KeyFileName, keyFile("Mine"));
    EXPECT_EQ(manager.DisplayFileName, displayFile());

    EXPECT_EQ(manager.ShortcutHint("Normal", "Undo"), "Undo (Ctrl + Z)");
    EXPECT_EQ(manager.ShortcutHint("System", "CtrlF4Close"), "Close (Ctrl + )");
    EXPECT_EQ(manager.ShortcutHint("Normal", "Redo"), "");  // no key, no text
    // Files match sections and keys without regard to case; memory does not.
    EXPECT_EQ(manager.FindAction("Vector", "Undo", true)->ShortCut(), 16473);
    EXPECT_EQ(manager.FindAction("Vector", "undo", false), nullptr);
    EXPECT_EQ(manager.FindAction("", "Undo", false), nullptr);
    // With true as the last argument a command without a key is not found: Redo is in the set but
    // stands at 0, while Vector/Undo above is found with its 16473.
    EXPECT_EQ(manager.FindAction("Normal", "Redo", true), nullptr);
    EXPECT_EQ(manager.FindByShortcut(16474), manager.FindAction("Normal", "Undo", false));
    // 0 stands for no key. Looked up like any other value, it would match the first command that
    // has none.
    EXPECT_EQ(manager.FindByShortcut(0), nullptr);

    // Count 2 with one key present gives one excluded combination.
    ASSERT_EQ(manager.ExcludedShortcuts.size(), 1u);
    EXPECT_TRUE(manager.IsExcludedShortcut(16499));
    EXPECT_FALSE(manager.IsExcludedShortcut(0));
    // Count 3 with three keys gives three entries; the missing ones read empty.
    ASSERT_EQ(manager.DisplayOnlyEntries.size(), 3u);
    // In the display file the number picks the entry, T gives its hint and V its caption, so 0V=Z
    // ends up in Caption.
    EXPECT_EQ(manager.DisplayOnlyEntries[0]->Category, "DisplayOnly");
    EXPECT_EQ(manager.DisplayOnlyEntries[0]->Hint, "Overview zoom");
    EXPECT_EQ(manager.DisplayOnlyEntries[0]->Caption, "Z");
    EXPECT_EQ(manager.DisplayOnlyEntries[1]->Hint, "Other");
    EXPECT_EQ(manager.DisplayOnlyEntries[2]->Hint, "");
    // The load leaves the set's state alone.
    EXPECT_FALSE(manager.IsEnabled());
}

TEST_F(ActionManager, CountsAreCappedByTheKeysPresentAndBadValuesAreNoKeys)
{
    // Text that is no number, 70000 (more than 16 bits hold) and a negative number each give 0,
    // and the load still succeeds. The $ prefix marks hexadecimal, so $41 is 65. The huge Count is
    // cut to the two entries present, so it does not set the length of the loop.
    writeText(keyFile("Huge"),
        "[Normal]\nUndo=abc\nRedo=70000\nZoomIn=-5\nZoomOut=$41\n"
        "[ExcludedShortCuts]\nCount=2000000000\n0=65\n1=66\n");
    writeText(displayFile(), "[DisplayOnly]\nCount=x\n0T=Never read\n");
    TLumActionManager manager(nullptr);
    ASSERT_TRUE(manager.LoadShortcutFiles(keyFile("Huge"), displayFile()));
    EXPECT_EQ(manager.ExcludedShortcuts.size(), 2u);
    EXPECT_TRUE(manager.DisplayOnlyEntries.empty());
    EXPECT_EQ(manager.FindAction("Normal", "Undo", false)->ShortCut(), 0);
    EXPECT_EQ(manager.FindAction("Normal", "Redo", false)->ShortCut(), 0);
    EXPECT_EQ(manager.FindAction("Normal", "ZoomIn", false)->ShortCut(), 0);
    EXPECT_EQ(manager.FindAction("Normal", "ZoomOut", false)->ShortCut(), 0x41);
}

TEST_F(ActionManager, MissingOrUnreadableFilesShowTheirTextAndKeepTheSet)
{
    writeText(keyFile("Good"), "[Normal]\nUndo=16474\n");
    writeText(displayFile(), "[Normal]\nUndo=Undo\n");
    TLumActionManager manager(nullptr);
    ASSERT_TRUE(manager.LoadShortcutFiles(keyFile("Good"), displayFile()));

    writeText(keyFile("Other"), "[Normal]\nUndo=16473\n");
    // The key file here is valid and would give 16473, yet Undo keeps 16474 to the end of the
    // test: nothing is taken over unless both files can be read. The same goes for KeyFileName.
    EXPECT_FALSE(manager.LoadShortcutFiles(keyFile("Other"), scratch.file("Missing.hdw")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], manager.Strings.GetString(0));
    EXPECT_FALSE(messages[0].isEmpty());

    // A file too large to be a shortcut file cannot be read.
    QFile big(scratch.file("Big.hkf"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(platform::TIniFile::MaxFileSize + 1));
    big.close();
    EXPECT_FALSE(manager.LoadShortcutFiles(scratch.file("Big.hkf"), displayFile()));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], manager.Strings.GetString(1));

    EXPECT_EQ(manager.ShortcutHint("Normal", "Undo"), "Undo (Ctrl + Z)");
    EXPECT_EQ(manager.KeyFileName, keyFile("Good"));
}

TEST_F(ActionManager, SavedSetLoadsBackAndKeepsTheFilesOtherSections)
{
    TLumActionManager manager(nullptr);
    manager.FindAction("Normal", "Undo", false)->SetShortCut(16474);
    manager.FindAction("Vector", "Undo", false)->SetShortCut(0x6051);
    manager.FindAction("System", "AltF4Exit", false)->SetShortCut(0x8073);
    ASSERT_TRUE(manager.SaveShortcutFile(keyFile("Saved")));
    EXPECT_EQ(manager.KeyFileName, keyFile("Saved"));

    // The file is read as plain INI, apart from the manager's own loader. 17 sections with 140
    // keys in sum mean that commands without a key are written too, as 0; the default "?" tells a
    // missing entry from a written 0. Values are decimal: 0x6051 is 24657.
    const platform::TIniFile written(keyFile("Saved"));
    const QStringList sections = written.ReadSections();
    EXPECT_EQ(sections.size(), TLumActionManager::CategoryCount);
    EXPECT_FALSE(written.SectionExists("ExcludedShortCuts"));
    int keys = 0;
    for (const QString& section : sections)
        keys += written.ReadSection(section).size();
    EXPECT_EQ(keys, TLumActionManager::ActionCount);
    EXPECT_EQ(written.ReadString("Main", "New256", "?"), "0");
    EXPECT_EQ(written.ReadString("Vector", "Undo", "?"), "24657");

    writeText(displayFile(), "[Normal]\nUndo=Undo\n");
    TLumActionManager again(nullptr);
    ASSERT_TRUE(again.LoadShortcutFiles(keyFile("Saved"), displayFile()));
    for (size_t i = 0; i < manager.Actions().size(); ++i)
        EXPECT_EQ(again.Actions()[i]->ShortCut(), manager.Actions()[i]->ShortCut()) << i;
    EXPECT_TRUE(again.ExcludedShortcuts.empty());

    // Saving over a file with an excluded list keeps that list.
    writeText(keyFile("WithList"), "[ExcludedShortCuts]\nCount=1\n0=16499\n[Notes]\nA=b\n");
    // Saving updates an existing file and keeps the sections it does not write itself. Built from
    // nothing, the file would lose its reserved combinations, since a save adds no such section,
    // as the first file showed.
    ASSERT_TRUE(again.SaveShortcutFile(keyFile("WithList")));
    const platform::TIniFile kept(keyFile("WithList"));
    EXPECT_EQ(kept.ReadInteger("ExcludedShortCuts", "0", 0), 16499);
    EXPECT_EQ(kept.ReadString("Notes", "A", ""), "b");
    EXPECT_EQ(kept.ReadInteger("Normal", "Undo", 0), 16474);
}

TEST_F(ActionManager, ShippedSetDescribesEveryCommand)
{
    TLumActionManager manager(nullptr);
    ASSERT_TRUE(manager.LoadStartupSet());
    EXPECT_TRUE(messages.isEmpty());
    for (const TLumAction* a : manager.Actions())
        EXPECT_FALSE(a->Hint.isEmpty()) << a->Category.toStdString() << "/" << a->Caption.toStdString();
    // LoadStartupSet enables the set, which LoadShortcutFiles by itself does not.
    EXPECT_TRUE(manager.IsEnabled());
    EXPECT_EQ(manager.ShortcutHint("Main", "Save"), "Save the design (Ctrl + S)");
    EXPECT_FALSE(manager.ExcludedShortcuts.empty());
}

// ---- key presses -------------------------------------------------------------

class ActionKeys : public ActionManager {
protected:
    // Qt gives window shortcuts to the active window, so before activation a press would reach no
    // command. The fixture waits for it and fails the test if it does not come.
    void SetUp() override
    {
        ActionManager::SetUp();
        window = std::make_unique<QMainWindow>();
        window->resize(200, 100);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The manager is built on the window, so that a press sent to the window can trigger its
    // actions; each one that runs comes back through ExecuteShortcutAction and is noted as
    // category/caption. No keys are loaded yet, and the caller must keep the manager alive while
    // it sends presses.
    std::unique_ptr<TLumActionManager> start()
    {
        auto manager = std::make_unique<TLumActionManager>(window.get());
        manager->ExecuteShortcutAction = [this](TLumAction& a) { fired << a.Category + "/" + a.Caption; };
        return manager;
    }

    QStringList press(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        fired.clear();
        QTest::keyClick(window.get(), key, modifiers);
        return fired;
    }

    std::unique_ptr<QMainWindow> window;
    QStringList fired;
};

TEST_F(ActionKeys, KeyPressFiresTheFirstCommandBoundToIt)
{
    auto manager = start();
    ASSERT_TRUE(manager->LoadStartupSet());
    EXPECT_EQ(press(Qt::Key_Z, Qt::ControlModifier), QStringList { "Normal/Undo" });
    EXPECT_EQ(press(Qt::Key_BracketRight, Qt::NoModifier), QStringList { "Dezudez/RightBracketPenSizeIncrement" });
    EXPECT_EQ(press(Qt::Key_N, Qt::ShiftModifier | Qt::ControlModifier), QStringList { "Main/NewFull" });
    EXPECT_EQ(press(Qt::Key_Escape, Qt::NoModifier), QStringList { "Normal/Exit" });

    // A second command on the same keys: the first in list order wins,
    // and the second takes over once the first lets go.
    manager->FindAction("Vector", "Undo", false)->SetShortCut(0x4000 | 'Z');
    // Qt runs neither of two enabled actions that share a key sequence, so the manager has to
    // decide between them. Normal/Undo is at index 16 and Vector/Undo at 124, so the first gets
    // the press. Setting it to 0 hands the key on at once, without a reload.
    EXPECT_EQ(press(Qt::Key_Z, Qt::ControlModifier), QStringList { "Normal/Undo" });
    manager->FindAction("Normal", "Undo", false)->SetShortCut(0);
    EXPECT_EQ(press(Qt::Key_Z, Qt::ControlModifier), QStringList { "Vector/Undo" });

    manager->SetActive(false);
    EXPECT_TRUE(press(Qt::Key_Z, Qt::ControlModifier).isEmpty());
    manager->SetActive(true);
    manager->SetEnabled(false);
    EXPECT_TRUE(press(Qt::Key_Z, Qt::ControlModifier).isEmpty());
}

TEST_F(ActionKeys, ACommandThatCannotRunKeepsItsKeyButTakesNoPress)
{
    auto manager = start();
    ASSERT_TRUE(manager->LoadStartupSet());
    TLumAction* print = manager->FindAction("Main", "Print", false);
    // Being unavailable is kept apart from the key: the action is disabled, but ShortCut still
    // gives 16384 + 80 = 16464, so the binding is there when the command can run again.
    print->SetAvailable(false);
    EXPECT_FALSE(print->isEnabled());
    EXPECT_EQ(print->ShortCut(), 0x4000 | 'P');
    EXPECT_TRUE(press(Qt::Key_P, Qt::ControlModifier).isEmpty());
    // Suspending and resuming the set leaves it off.
    manager->SetActive(false);
    // Resuming must not simply enable the whole set, or Print would come back with it. Ctrl+S
    // firing afterwards shows that the other commands did resume.
    manager->SetActive(true);
    EXPECT_FALSE(print->isEnabled());
    EXPECT_TRUE(press(Qt::Key_P, Qt::ControlModifier).isEmpty());
    EXPECT_EQ(press(Qt::Key_S, Qt::ControlModifier), QStringList { "Main/Save" });
    print->SetAvailable(true);
    EXPECT_EQ(press(Qt::Key_P, Qt::ControlModifier), QStringList { "Main/Print" });
}

TEST_F(ActionKeys, TheSetChosenLastStillWorksAfterARestart)
{
    {
        // The inner block ends the first manager before the second is built on the same window, as
        // a restart would. What passes between them is the set file and the name in status.ini,
        // recorded without its ending.
        auto manager = start();
        ASSERT_TRUE(manager->LoadStartupSet());
        manager->FindAction("Normal", "ZoomIn", false)->SetShortCut(0x4000 | 'Q');
        QDir().mkpath(TLumActionManager::UserShortcutFolder());
        const QString path = TLumActionManager::UserShortcutFolder() + "/Mine.hkf";
        ASSERT_TRUE(manager->SaveShortcutFile(path));
        platform::TIniFile status(UserDezudezFolder + "/status.ini");
        status.WriteString("HotKey", "File", "Mine");
        ASSERT_TRUE(status.UpdateFile());
    }
    auto manager = start();
    EXPECT_TRUE(press(Qt::Key_Q, Qt::ControlModifier).isEmpty());  // nothing loaded yet
    ASSERT_TRUE(manager->LoadStartupSet());
    EXPECT_EQ(manager->KeyFileName, TLumActionManager::UserShortcutFolder() + "/Mine.hkf");
    EXPECT_EQ(press(Qt::Key_Q, Qt::ControlModifier), QStringList { "Normal/ZoomIn" });
    EXPECT_EQ(press(Qt::Key_Z, Qt::ControlModifier), QStringList { "Normal/Undo" });
}

TEST_F(ActionKeys, AnUnknownLastSetFallsBackToTheShippedOne)
{
    platform::TIniFile status(UserDezudezFolder + "/status.ini");
    status.WriteString("HotKey", "File", "Gone");
    ASSERT_TRUE(status.UpdateFile());
    auto manager = start();
    // The recorded name is well formed but there is no such set; the load then takes the shipped
    // one and still returns true.
    ASSERT_TRUE(manager->LoadStartupSet());
    EXPECT_EQ(manager->KeyFileName, TLumActionManager::ShippedShortcutFolder() + "/Dezudez.hkf");
    EXPECT_EQ(press(Qt::Key_S, Qt::ControlModifier), QStringList { "Main/Save" });
}

} // namespace

namespace {

// Values of the shortcut files and the key presses that make them.
TEST(ShortcutKeys, ValuesAndKeyPressesMeet)
{
    struct Row {
        int value;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // The low byte follows the Windows virtual-key codes, not character codes: 46 is Delete,
    // although it is the full stop in ASCII, and the full stop key is 190. Letters and digits are
    // the same in both, as 'Z' and '7' show.
    const Row table[] = {
        { 0x4000 | 'Z', Qt::Key_Z, Qt::ControlModifier },
        { 0x6000 | 'Q', Qt::Key_Q, Qt::ShiftModifier | Qt::ControlModifier },
        { 0x8000 | '7', Qt::Key_7, Qt::AltModifier },
        { 27, Qt::Key_Escape, Qt::NoModifier },
        { 46, Qt::Key_Delete, Qt::NoModifier },
        { 0x4000 | 115, Qt::Key_F4, Qt::ControlModifier },
        { 0x4000 | 9, Qt::Key_Tab, Qt::ControlModifier },
        { 219, Qt::Key_BracketLeft, Qt::NoModifier },
        { 221, Qt::Key_BracketRight, Qt::NoModifier },
        { 0x4000 | 187, Qt::Key_Equal, Qt::ControlModifier },
        { 0x4000 | 189, Qt::Key_Minus, Qt::ControlModifier },
        { 190, Qt::Key_Period, Qt::NoModifier },
    };
    for (const Row& row : table) {
        // Each row is checked in both directions, from value to sequence and from key press to
        // value, so that a stored shortcut and the press meant for it agree. The count is asserted
        // because sequence[0] needs an element.
        const QKeySequence sequence = KeySequenceOf(TShortCut(row.value));
        ASSERT_EQ(sequence.count(), 1) << row.value;
        EXPECT_EQ(sequence[0].key(), row.key) << row.value;
        EXPECT_EQ(sequence[0].keyboardModifiers(), row.modifiers) << row.value;
        const QKeyEvent press(QEvent::KeyPress, row.key, row.modifiers);
        EXPECT_EQ(ShortcutOfKeyEvent(press), row.value) << row.value;
    }
    // Shifted punctuation is the same physical key with Shift.
    EXPECT_EQ(ShortcutOfKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_Plus, Qt::ShiftModifier | Qt::ControlModifier)),
        0x6000 | 187);
    // Qt reports Shift+Tab as Backtab; it has to come back as Tab with Shift, 8192 + 9 = 8201. A
    // modifier pressed alone gives 0, the value for no key.
    EXPECT_EQ(ShortcutOfKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier)), 0x2000 | 9);
    EXPECT_EQ(ShortcutOfKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier)), 0);
    EXPECT_TRUE(KeySequenceOf(0).isEmpty());
    EXPECT_TRUE(KeySequenceOf(0x4000 | 255).isEmpty());
}

} // namespace

TEST(ActionManagerOwner, AMainWindowThatGoesFirstTakesTheActionsAndTheManagerStillEnds)
{
    // The window owns the actions and deletes them when it goes, so the manager must not touch or
    // delete them again. ClearActions and the destructor both have to cope with that, and the
    // manager no longer counts as active although nothing disabled it. The last reset puts the
    // destructor inside the test.
    auto window = std::make_unique<QMainWindow>();
    auto manager = std::make_unique<TLumActionManager>(window.get());
    manager->SetEnabled(true);
    ASSERT_TRUE(manager->IsActive());
    window.reset();
    manager->ClearActions();
    EXPECT_TRUE(manager->Actions().empty());
    EXPECT_FALSE(manager->IsActive());
    manager.reset();
}
