// The shortcut editor on the shipped set: keys pressed on a command row,
// the reserved and taken combinations, saving and deleting sets under safe
// names only, the set chosen last coming back at the next start, and
// broken or hostile set files refused as a whole.
#include "ToolsFixture.h"

#include "platform/IniFile.h"
#include "tools/HotKeyForm.h"
#include "tools/HotKeySets.h"
#include "tools/LumActionManager.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

using lumora::test::ToolsFixture;

class HotKeyEditor : public ToolsFixture {
protected:
    // The message handler goes in before the manager loads its set, so a message from loading is
    // recorded too. It reads answer when it is called, so a test may change answer up to the step
    // that asks; a box without a Yes button gets mrOk.
    void SetUp() override
    {
        ToolsFixture::SetUp();
        SetMessageDialogHandler([this](const TMessageRequest& request) {
            messages << request.Text;
            return (request.Buttons & mbYes) ? answer : mrOk;
        });
        manager = std::make_unique<TLumActionManager>(nullptr);
        // The form gets no manager as an argument and reaches it through this global, so both
        // pointers must name the same object: the tests read through manager what the form has
        // changed.
        LumActionManager = manager.get();
        ASSERT_TRUE(manager->LoadStartupSet());
        hotKeyTexts.LoadStrings(BinFolder, LanguageName, "HotKeyForm");
        loadTexts.LoadStrings(BinFolder, LanguageName, "HotKey");
    }
    void TearDown() override
    {
        // The form goes first because it works on the manager, and the global is cleared before
        // the manager is freed, so it does not keep a dead address.
        form.reset();
        LumActionManager = nullptr;
        manager.reset();
        ToolsFixture::TearDown();
    }

    void openForm()
    {
        // A later call replaces the form, and the new one starts from the manager's present keys
        // and the set files then on disk, so a test prepares both beforehand. Clearing after show
        // leaves just the messages that the test's own steps cause.
        form = std::make_unique<THotKeyForm>(nullptr);
        form->show();
        messages.clear();
    }
    TLumAction* action(const char* category, const char* caption) const
    {
        return manager->FindAction(category, caption, false);
    }
    // The row of a command on the page shown, focused for keys.
    int focusRow(const char* caption)
    {
        // RowActions runs parallel to the table's rows, so an index in it is a row number.
        // Captions repeat between categories (Normal and Vector both have Undo), so a match holds
        // for the page shown.
        for (size_t r = 0; r < form->RowActions.size(); ++r)
            if (form->RowActions[r]->Caption == QLatin1String(caption)) {
                form->vallstedHotKeyList->setCurrentCell(int(r), 0);
                form->vallstedHotKeyList->setFocus();
                return int(r);
            }
        ADD_FAILURE() << caption << " is not on the page";
        return -1;
    }
    QString cell(int row) const { return form->vallstedHotKeyList->item(row, 1)->text(); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(form->vallstedHotKeyList, key, modifiers);
    }
    // The save button, the name typed into its query.
    void saveAs(const QString& name)
    {
        // The query is answered here instead of in a modal loop, which would wait for a user. The
        // name is captured by value because the function stays in the form after saveAs returns. A
        // dialog of another kind is rejected.
        form->ExecModal = [name](QDialog& dialog) {
            auto* query = qobject_cast<QInputDialog*>(&dialog);
            if (!query)
                return int(QDialog::Rejected);
            query->setTextValue(name);
            return int(QDialog::Accepted);
        };
        QTest::mouseClick(form->spdbtnSaveHotKey, Qt::LeftButton);
    }
    void choose(const QString& name)
    {
        form->combobxHotKeyFileList->setCurrentIndex(form->combobxHotKeyFileList->findText(name));
        // Setting the index from code does not emit QComboBox's activated signal, so the change
        // handler is called by hand to act as a user's pick.
        form->combobxHotKeyFileListChange();
    }
    QString recordedSet() const
    {
        const platform::TIniFile status(UserDezudezFile("status.ini"));
        return status.ReadString("HotKey", "File", QString());
    }
    QStringList userSetFiles() const
    {
        return QDir(TLumActionManager::UserShortcutFolder()).entryList(QDir::Files);
    }

    std::unique_ptr<TLumActionManager> manager;
    std::unique_ptr<THotKeyForm> form;
    TStringTable hotKeyTexts;
    TStringTable loadTexts;
    int answer = mrYes;
};

TEST_F(HotKeyEditor, KeysPressedOnAFreeCommandRow)
{
    // A value is a key code plus modifier bits: Shift 8192, Ctrl 16384, Alt 32768. Shift+Ctrl+Q is
    // 8192 + 16384 + 81 = 24657 and Alt+A is 32768 + 65 = 32833. Ctrl held with Esc is dropped,
    // leaving 27, and F5 leaves the value at 0 without a message.
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int value;
        const char* text;
    } cases[] = {
        { "Shift+Ctrl+Q", Qt::Key_Q, Qt::ShiftModifier | Qt::ControlModifier, 24657, "Shift + Ctrl + Q" },
        { "Alt+A", Qt::Key_A, Qt::AltModifier, 32833, "Alt + A" },
        { "Ctrl+Esc drops Ctrl", Qt::Key_Escape, Qt::ControlModifier, 27, "ESC" },
        { "F5 is no key to give", Qt::Key_F5, Qt::NoModifier, 0, "" },
    };
    // The cases share one manager, so the key given by the case before is taken away first;
    // otherwise the F5 case would find the 27 of the Esc case instead of 0.
    for (const auto& c : cases) {
        // The command is free in the set in force when the editor opens.
        action("Main", "EnlargeCanvas")->SetShortCut(0);
        openForm();
        const int row = focusRow("EnlargeCanvas");
        press(c.key, c.modifiers);
        EXPECT_EQ(action("Main", "EnlargeCanvas")->ShortCut(), c.value) << c.name;
        EXPECT_EQ(cell(row), c.text) << c.name;
        EXPECT_TRUE(messages.isEmpty()) << c.name;
        // The dialog stays open: Esc is a key here.
        EXPECT_TRUE(form->isVisible()) << c.name;
    }
}

TEST_F(HotKeyEditor, DeleteClearsAndAReservedKeyOnlyWarns)
{
    openForm();
    const int save = focusRow("Save");
    ASSERT_EQ(cell(save), "Ctrl + S");
    press(Qt::Key_Delete);
    EXPECT_EQ(action("Main", "Save")->ShortCut(), 0);
    EXPECT_EQ(cell(save), "");

    // Ctrl+F4 is reserved by the set; the command holding it keeps it.
    const int row = focusRow("EnlargeCanvas");
    press(Qt::Key_F4, Qt::ControlModifier);
    // Ctrl+F4 is 16384 + 115 = 16499, both reserved and held by CtrlF4Close. The single message is
    // the warning, so the reserved list takes precedence over the question about moving a held
    // key.
    EXPECT_EQ(messages, QStringList { hotKeyTexts.GetString(2) });
    EXPECT_EQ(action("Main", "EnlargeCanvas")->ShortCut(), 0);
    EXPECT_EQ(action("System", "CtrlF4Close")->ShortCut(), 16499);
    EXPECT_EQ(cell(row), "");
}

TEST_F(HotKeyEditor, TheMoveQuestionWithALetterWithEscAndAnsweredNo)
{
    // Ctrl+S is 16384 + 83 = 16467. Yes moves it from Save to EnlargeCanvas, No leaves it with
    // Save. For Esc, Yes takes the key from Exit but does not give it to the edited command, so
    // both end at 0.
    const struct {
        const char* name;
        int answer;
        Qt::Key key;
        const char* holder[2];
        int holderAfter;
        int editedAfter;
    } cases[] = {
        { "letter, yes", mrYes, Qt::Key_S, { "Main", "Save" }, 0, 16467 },
        { "letter, no", mrNo, Qt::Key_S, { "Main", "Save" }, 16467, 0 },
        { "Esc, yes", mrYes, Qt::Key_Escape, { "Normal", "Exit" }, 0, 0 },
    };
    for (const auto& c : cases) {
        // The first case moves Ctrl+S away from Save, so the set is loaded again; without that the
        // second case would find the key already on EnlargeCanvas.
        ASSERT_TRUE(manager->LoadStartupSet());
        openForm();
        answer = c.answer;
        const int row = focusRow("EnlargeCanvas");
        press(c.key, c.key == Qt::Key_S ? Qt::ControlModifier : Qt::NoModifier);
        TLumAction* holder = action(c.holder[0], c.holder[1]);
        ASSERT_EQ(messages.size(), 1) << c.name;
        EXPECT_TRUE(messages[0].contains(holder->Hint)) << c.name << ": " << messages[0].toStdString();
        EXPECT_EQ(holder->ShortCut(), c.holderAfter) << c.name;
        EXPECT_EQ(action("Main", "EnlargeCanvas")->ShortCut(), c.editedAfter) << c.name;
        EXPECT_EQ(cell(row), c.editedAfter ? "Ctrl + S" : "") << c.name;
        EXPECT_EQ(form->vallstedHotKeyList->currentRow(), row) << c.name;
    }
}

TEST_F(HotKeyEditor, PagesListTheirCategoriesAndTheDisplayOnlyPageTakesNoKey)
{
    openForm();
    // Tabs are clicked by position: tab 1 of the first bar brings up the second bar, which starts
    // at MainMenu. Counted from MainMenu as 0, tab 10 of the second bar is Fill, whose three
    // commands give three rows.
    QTest::mouseClick(form->rztabctrlMenu, Qt::LeftButton, Qt::NoModifier, form->rztabctrlMenu->tabRect(1).center());
    EXPECT_EQ(form->CurrentCategory, "MainMenu");
    ASSERT_TRUE(form->rztabctrlMainMenu->isVisible());
    QTest::mouseClick(form->rztabctrlMainMenu, Qt::LeftButton, Qt::NoModifier, form->rztabctrlMainMenu->tabRect(10).center());
    EXPECT_EQ(form->CurrentCategory, "Fill");
    EXPECT_EQ(int(form->RowActions.size()), 3);
    QTest::mouseClick(form->rztabctrlMenu, Qt::LeftButton, Qt::NoModifier, form->rztabctrlMenu->tabRect(2).center());
    EXPECT_TRUE(form->RowActions.empty());
    form->vallstedHotKeyList->setCurrentCell(0, 0);
    form->vallstedHotKeyList->setFocus();
    // The keys of the whole set are copied, since a stray press could alter a command that is not
    // on the page. Ctrl+S is a telling key because Save holds it: handled as an edit, it would
    // bring up the move question.
    const std::vector<TShortCut> before = [this] {
        std::vector<TShortCut> keys;
        for (const TLumAction* a : manager->Actions())
            keys.push_back(a->ShortCut());
        return keys;
    }();
    press(Qt::Key_S, Qt::ControlModifier);
    press(Qt::Key_Delete);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(manager->Actions()[i]->ShortCut(), before[i]) << i;
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(HotKeyEditor, TheProgramsSetIsNeitherSavedOverNorDeletedWhateverItsSpelling)
{
    const QString shipped = TLumActionManager::ShippedShortcutFolder() + "/Dezudez.hkf";
    QFile original(shipped);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray shippedBytes = original.readAll();
    openForm();
    for (const char* name : { "DEZUDEZ", "Dezudez", "dezudez", " Dezudez " }) {
        messages.clear();
        saveAs(name);
        EXPECT_EQ(messages, QStringList { hotKeyTexts.GetString(7) }) << name;
    }
    EXPECT_TRUE(userSetFiles().isEmpty());
    for (const char* name : { "Dezudez", "DEZUDEZ" })
        EXPECT_TRUE(IsProtectedShortcutSet(name));
    EXPECT_FALSE(IsProtectedShortcutSet("Dezudez2"));

    choose("Dezudez");
    messages.clear();
    QTest::mouseClick(form->spdbtnDeleteHotKey, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList { hotKeyTexts.GetString(9) });
    QFile after(shipped);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), shippedBytes);
}

TEST_F(HotKeyEditor, NamesThatLeaveTheSetFolderAreRefused)
{
    openForm();
    // The names cover separators of both kinds, parent folders, a leading dot and an embedded NUL.
    // The NUL is joined in as a QChar because a plain literal would end at it.
    for (const QString& name : { QString("a/b"), QString("..\\up"), QString(".hidden"), QString(".."),
             QString("x") + QChar(0) + "y", QString("../../Dezudez") }) {
        messages.clear();
        saveAs(name);
        EXPECT_EQ(messages.size(), 1) << name.toStdString();
        EXPECT_FALSE(IsValidShortcutSetName(name)) << name.toStdString();
    }
    EXPECT_TRUE(userSetFiles().isEmpty());
    EXPECT_TRUE(QDir(scratch.path()).entryList({ "*.hkf" }, QDir::Files).isEmpty());
}

TEST_F(HotKeyEditor, ASecondSetIsSavedChosenAgainAtTheNextStartAndDeleted)
{
    openForm();
    action("Main", "EnlargeCanvas")->SetShortCut(0x4045);  // Ctrl+E
    saveAs("Dezudez2");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(userSetFiles(), QStringList { "Dezudez2.hkf" });
    EXPECT_EQ(form->combobxHotKeyFileList->currentText(), "Dezudez2");
    const QStringList listed = ShortcutSetNames();
    EXPECT_TRUE(listed.contains("Dezudez2") && listed.contains("Dezudez"));
    EXPECT_EQ(recordedSet(), "Dezudez2");

    // A start of the program takes the recorded set.
    form.reset();
    // The form was closed first because it works on the old manager. The assignment frees that
    // manager, and the global holds a plain address, so it must be pointed at the new one before
    // it is used again.
    manager = std::make_unique<TLumActionManager>(nullptr);
    LumActionManager = manager.get();
    ASSERT_TRUE(manager->LoadStartupSet());
    EXPECT_EQ(QFileInfo(manager->KeyFileName).fileName(), "Dezudez2.hkf");
    EXPECT_EQ(action("Main", "EnlargeCanvas")->ShortCut(), 0x4045);

    openForm();
    EXPECT_EQ(form->combobxHotKeyFileList->currentText(), "Dezudez2");
    answer = mrYes;
    QTest::mouseClick(form->spdbtnDeleteHotKey, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList { hotKeyTexts.GetString(10) });
    EXPECT_TRUE(userSetFiles().isEmpty());
    EXPECT_EQ(form->combobxHotKeyFileList->currentText(), "Dezudez");
    EXPECT_EQ(QFileInfo(manager->KeyFileName).fileName(), "Dezudez.hkf");
    EXPECT_EQ(recordedSet(), "Dezudez");
}

TEST_F(HotKeyEditor, ARecordedNameThatIsAPathStartsWithTheProgramsSet)
{
    const QString outside = scratch.file("Evil.hkf");
    writeText(outside, "[Main]\nSave=16449\n");
    platform::TIniFile status(UserDezudezFile("status.ini"));
    status.WriteString("HotKey", "File", "../../../" + QFileInfo(outside).completeBaseName());
    ASSERT_TRUE(status.UpdateFile());
    // A fresh manager is needed because the fixture's own one loaded its set before the name was
    // recorded. The load still returns true: the refused name leads to the shipped set, not to a
    // failure.
    TLumActionManager fresh(nullptr);
    ASSERT_TRUE(fresh.LoadStartupSet());
    EXPECT_EQ(QFileInfo(fresh.KeyFileName).fileName(), "Dezudez.hkf");
    EXPECT_EQ(fresh.FindAction("Main", "Save", false)->ShortCut(), 16467);
}

TEST_F(HotKeyEditor, BrokenOrHostileSetFilesAreRefusedAndChangeNothing)
{
    QFile shipped(TLumActionManager::ShippedShortcutFolder() + "/Dezudez.hkf");
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray whole = shipped.readAll();
    // Four characters from the start of the header cuts the file after "[Mai", inside a section
    // name with no closing bracket.
    const int header = whole.indexOf("[MainMenu]") + 4;
    // The binary case gives its length, 7 + 11 + 3 = 21 bytes, because the text alone would end at
    // the NUL. A valid Save=16449 stands ahead of its bad bytes, so Save staying at 16467 shows
    // that nothing is taken from the readable part.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        { "cut inside a section name", whole.left(header) },
        { "empty", QByteArray() },
        { "binary", QByteArray("[Main]\nSave=16449\n\0\x01\x02", 21) },
        { "not UTF-8", QByteArray("[Main]\nSave=\xff\xfe\n") },
        { "huge", QByteArray("[Main]\n") + QByteArray(2 * 1024 * 1024, ';') },
    };
    for (const auto& c : cases) {
        writeText(UserShortcutSetPath("Broken"), c.bytes);
        ASSERT_TRUE(manager->LoadStartupSet());
        openForm();
        const QString recorded = recordedSet();
        choose("Broken");
        EXPECT_EQ(messages, QStringList { loadTexts.GetString(1) }) << c.name;
        EXPECT_EQ(QFileInfo(manager->KeyFileName).fileName(), "Dezudez.hkf") << c.name;
        EXPECT_EQ(action("Main", "Save")->ShortCut(), 16467) << c.name;
        EXPECT_EQ(action("Normal", "Redo")->ShortCut(), 16473) << c.name;
        EXPECT_EQ(form->combobxHotKeyFileList->currentText(), "Dezudez") << c.name;
        EXPECT_EQ(recordedSet(), recorded) << c.name;
        form.reset();
    }
}

TEST_F(HotKeyEditor, TheSetListIsTheUnionOfTheUsersAndTheShippedSets)
{
    // Two of these four files count as sets: the ending matches in either letter case and is cut
    // from the name, while the hidden file and the other ending are passed over.
    writeText(UserShortcutSetPath("Mine"), "[Main]\nSave=16467\n");
    writeText(TLumActionManager::UserShortcutFolder() + "/.hidden.hkf", "[Main]\n");
    writeText(TLumActionManager::UserShortcutFolder() + "/notes.txt", "[Main]\n");
    writeText(TLumActionManager::UserShortcutFolder() + "/Upper.HKF", "[Main]\nSave=16467\n");
    openForm();
    QStringList shown;
    for (int i = 0; i < form->combobxHotKeyFileList->count(); ++i)
        shown << form->combobxHotKeyFileList->itemText(i);
    shown.sort();
    EXPECT_EQ(shown, (QStringList { "Dezudez", "Mine", "Upper" }));
    EXPECT_EQ(form->combobxHotKeyFileList->currentText(), "Dezudez");
}

} // namespace
