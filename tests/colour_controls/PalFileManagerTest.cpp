// The palette file manager driven headless: its modes read, merge, save,
// save as, rename and delete on real ".fcr" files of a scratch folder.
#include "ColourControlsFixture.h"

#include "colour/UserColorLibraryFile.h"
#include "colour_controls/PalFileManager.h"
#include "colour_controls/StatusPanels.h"
#include "colour_controls/FolderTree.h"

#include <QApplication>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QToolButton>

namespace {

// Works the palette file window through its own handlers and checks the outcome in the files on
// disk, the document's palette, the undo list and the recorded messages. A test writes palettes
// into the user's colour folder, then builds the form or refills its list so the rows match the
// disk. A tool button handler chooses the mode, and a double click on the list or Return in the
// name field carries it out. Afterwards the window falls back to reading, so a test clicks the
// button again before another save, rename or delete.
class PalFileManagerTest : public ColourControlsTest {
protected:
    // The base set-up and the document come first, because the form copies the design's palette
    // when it opens. An empty folder stops the test here: the paths are built as folder + "/" +
    // name, so they would otherwise point at the root of the file system.
    void SetUp() override
    {
        ColourControlsTest::SetUp();
        MakeDocument();
        OwnFolder = UserColorLibraryFile::UserColorFolder();
        ASSERT_FALSE(OwnFolder.isEmpty());
    }

    // The user's own colour folder, where the window opens.
    QString OwnFolder;

    // A palette whose entry i is (i, seed, 255 - i), with that colour count.
    QString WritePalette(const QString& name, uint8_t seed, uint16_t count = 256)
    {
        // The seed fills the green channel of the whole palette, so a single green value tells a
        // test which file an entry came from.
        TPalette palette;
        for (int i = 0; i < 256; ++i)
            palette.SetRGB(i, uint8_t(i), seed, uint8_t(255 - i));
        // The use colour is an index and ends at 255, while the count may be 256; a count of 10
        // gives use colour 10.
        palette.SetUseColor(uint16_t(std::min<int>(count, 255)));
        palette.SetColorCount(count);
        const QString path = OwnFolder + u'/' + name;
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and this
        // helper returns the path.
        EXPECT_TRUE(palette.SaveToFile(path));
        return path;
    }

    // Names come in row order, so a comparison also checks how the window sorted them.
    QStringList Listed(const TPFMForm& form) const
    {
        QStringList names;
        for (int i = 0; i < form.ListBox->count(); ++i)
            names << form.ListBox->item(i)->text();
        return names;
    }

    // Setting the current item from code emits no click signal, so the click handler is called by
    // hand. A failed ASSERT leaves only this helper; the calling test runs on.
    void Select(TPFMForm& form, const QString& name)
    {
        const auto found = form.ListBox->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        form.ListBox->setCurrentItem(found.first());
        form.ListBoxClick();
    }

    // Return in the name field carries out the current mode, so the mode button must have been
    // clicked before.
    void EnterName(TPFMForm& form, const QString& name)
    {
        form.FileEdit->setText(name);
        form.FileEditKeyDown(Qt::Key_Return);
    }

    // Reads the disk and not the window's list, so it also sees files that the list filters out,
    // such as "uno.pal".
    QStringList FilesInOwnFolder() const
    {
        return QDir(OwnFolder).entryList(QDir::Files, QDir::Name);
    }
};

TEST_F(PalFileManagerTest, OpensOnTheUsersColourFolderWithItsTexts)
{
    // Written in reverse order, so that "a.fcr" in the first row shows sorting and not the order
    // of creation.
    WritePalette(QStringLiteral("b.fcr"), 1);
    WritePalette(QStringLiteral("a.fcr"), 2);
    WriteFile(OwnFolder + QStringLiteral("/notes.txt"), "x");
    TPFMForm form;
    EXPECT_EQ(form.windowTitle(), "Palette Files");
    EXPECT_EQ(form.rztbRead->text(), CommonStrings.GetString(19));
    EXPECT_EQ(form.rztbMerge->text(), "Merge");
    EXPECT_EQ(form.rztbExit->text(), CommonStrings.GetString(24));
    EXPECT_EQ(form.Folder, OwnFolder);
    EXPECT_EQ(form.dirLabel->text(), OwnFolder);
    EXPECT_EQ(Listed(form), (QStringList { "a.fcr", "b.fcr" }));
    EXPECT_EQ(form.Mode, TPFMForm::ModeRead);
    EXPECT_TRUE(form.rztbRead->isChecked());
    EXPECT_EQ(form.StatusBar->PanelText(2).left(5), "Read:");
    EXPECT_EQ(form.FileEdit->text(), "*.fcr");
    // The preview starts as a copy of the design's palette.
    EXPECT_EQ(form.PreviewPalette->GetColorRef(7), designPalette().GetColorRef(7));
    EXPECT_EQ(form.PreviewPalette->GetUseColor(), designPalette().GetUseColor());
}

TEST_F(PalFileManagerTest, PaletteFilesAreListedWhateverTheCaseOfTheirExtension)
{
    WritePalette(QStringLiteral("UPPER.FCR"), 1);
    WritePalette(QStringLiteral("lower.fcr"), 1);
    WritePalette(QStringLiteral("Mixed.Fcr"), 1);
    WritePalette(QStringLiteral(".hidden.fcr"), 1);
    WritePalette(QStringLiteral("other.fcrx"), 1);
    TPFMForm form;
    // Sorted here because this test settles which files are listed, not their order. The dot file
    // and the longer extension "fcrx" must be missing.
    QStringList listed = Listed(form);
    listed.sort(Qt::CaseInsensitive);
    EXPECT_EQ(listed, (QStringList { "lower.fcr", "Mixed.Fcr", "UPPER.FCR" }));
}

TEST_F(PalFileManagerTest, ClickPreviewsAndDoubleClickReadsIntoTheDesign)
{
    // Entry 9 has green 77 in the file and 255 - 9 = 246 in the design, which tells the two
    // palettes apart.
    WritePalette(QStringLiteral("warm.fcr"), 77, 20);
    TPFMForm form;
    Select(form, QStringLiteral("warm.fcr"));
    EXPECT_EQ(form.FileEdit->text(), "warm.fcr");
    EXPECT_EQ(form.PreviewPalette->GetColorData(9).GetGreen(), 77);
    EXPECT_EQ(designPalette().GetColorData(9).GetGreen(), 255 - 9);  // the design is not touched yet

    form.ListBoxDblClick();
    EXPECT_EQ(designPalette().GetColorData(9).GetGreen(), 77);
    // The file is saved with count 20 and use colour 20, so index 20 lies just outside its count.
    // After reading, the count must reach at least one past the use colour.
    EXPECT_GE(designPalette().GetColorCount(), designPalette().GetUseColor() + 1);
    // ASSERT, because the next line indexes the first entry.
    ASSERT_EQ(document->Undo->Count(), 1);
    EXPECT_EQ(document->Undo->Entries[0]->Kind, 8);
}

TEST_F(PalFileManagerTest, DoubleClickWithoutSelectionDoesNothing)
{
    WritePalette(QStringLiteral("warm.fcr"), 77);
    TPFMForm form;
    form.ListBox->setCurrentRow(-1);
    form.ListBoxDblClick();
    EXPECT_EQ(document->Undo->Count(), 0);
    EXPECT_EQ(designPalette().GetColorData(9).GetGreen(), 255 - 9);
}

// The ten-colour file gives its entries 2 to 9, placed from one past the design's use colour. With
// use colour 30 they fill 31 to 38; with 250 only entry 2 fits, because the merge stops at index
// 251.
TEST_F(PalFileManagerTest, MergeFollowsTheUseColourAndReturnsToReading)
{
    struct Case {
        uint16_t use;
        int first, last;
    };
    for (const Case& c : { Case { 30, 31, 38 }, Case { 250, 251, 251 } }) {
        // A new document for each case, since the previous merge has changed the design.
        MakeDocument(40, 20, c.use);
        WritePalette(QStringLiteral("ten.fcr"), 99, 10);
        TPFMForm form;
        Select(form, QStringLiteral("ten.fcr"));
        form.rztbMergeClick();
        EXPECT_EQ(form.Mode, TPFMForm::ModeMerge);
        std::vector<uint32_t> before;
        for (int i = 0; i < 256; ++i)
            before.push_back(designPalette().GetColorRef(i));
        form.ListBoxDblClick();
        for (int i = 0; i <= 255; ++i) {
            const bool copied = i >= c.first && i <= c.last;
            if (!copied) {
                EXPECT_EQ(designPalette().GetColorRef(i), before[size_t(i)]) << c.use << " " << i;
                continue;
            }
            EXPECT_EQ(designPalette().GetColorData(i).GetGreen(), 99) << c.use << " " << i;
            if (copied) {
                // Red holds the source index: entry 31 with use colour 30 gives 31 - 30 + 1 = 2,
                // the first entry copied.
                EXPECT_EQ(designPalette().GetColorData(i).GetRed(), i - c.use + 1);
            }
        }
        EXPECT_EQ(designPalette().GetUseColor(), c.use);
        EXPECT_GE(designPalette().GetColorCount(), c.last + 1);
        EXPECT_EQ(form.Mode, TPFMForm::ModeRead);
        EXPECT_TRUE(form.rztbRead->isChecked());
    }
}

TEST_F(PalFileManagerTest, SaveAsGivesTheExtensionAndAsksBeforeReplacing)
{
    struct Case {
        const char* typed;
        const char* written;
    };
    TPFMForm form;
    for (const Case& c : { Case { "plain", "plain.fcr" }, Case { "done.fcr", "done.fcr" },
             Case { "other.pal", "other.pal.fcr" }, Case { "Shout.FCR", "Shout.FCR" } }) {
        // Clicked again in each pass, because the window is back in reading mode after a save. The
        // click also empties the name field.
        form.rztbSaveAsClick();
        EXPECT_EQ(form.FileEdit->text(), "");
        EnterName(form, QString::fromLatin1(c.typed));
        EXPECT_TRUE(QFileInfo::exists(OwnFolder + u'/' + QString::fromLatin1(c.written))) << c.typed;
        EXPECT_EQ(form.Mode, TPFMForm::ModeRead);
    }
    // None of the four names existed before, so no question may have been asked.
    EXPECT_TRUE(messages.Shown.empty());
    EXPECT_TRUE(Listed(form).contains("plain.fcr"));

    // An existing name: Cancel keeps the old file, OK replaces it.
    const QString path = WritePalette(QStringLiteral("keep.fcr"), 5);
    const QByteArray old = ReadFile(path);
    // The file was written behind the window's back, so the list is refilled before the name is
    // tried.
    form.FillFileList();
    messages.Answers = { mrCancel };
    form.rztbSaveAsClick();
    EnterName(form, QStringLiteral("KEEP"));  // compared without regard to case
    EXPECT_EQ(form.FileEdit->text(), "KEEP.fcr");
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Kind, mtWarning);
    EXPECT_EQ(messages.Shown[0].Buttons, mbOKCancel);
    EXPECT_TRUE(messages.Shown[0].Text.endsWith(MessageStrings.GetString(49)));
    messages.Shown.clear();
    form.rztbSaveAsClick();
    EnterName(form, QStringLiteral("keep"));
    ASSERT_EQ(messages.Shown.size(), 1u);
    // The old file has green 5 throughout and the design does not, so equal bytes would mean that
    // nothing was written.
    EXPECT_NE(ReadFile(path), old);

    // An empty name is refused with the name warning.
    messages.Shown.clear();
    form.rztbSaveAsClick();
    EnterName(form, QString());
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Text, MessageStrings.GetString(0));
}

TEST_F(PalFileManagerTest, SaveWritesTheDesignPaletteUnderTheTypedName)
{
    WritePalette(QStringLiteral("target.fcr"), 3);
    TPFMForm form;
    Select(form, QStringLiteral("target.fcr"));
    form.rztbSaveClick();
    // Typed after the row was selected: the name in the field decides the target, not the selected
    // row, even when a double click starts the save.
    form.FileEdit->setText(QStringLiteral("fresh"));
    form.ListBoxDblClick();
    TPalette back;
    ASSERT_TRUE(back.LoadFromFile(OwnFolder + QStringLiteral("/fresh.fcr")));
    EXPECT_EQ(back.GetColorRef(17), designPalette().GetColorRef(17));
    EXPECT_EQ(form.Mode, TPFMForm::ModeRead);
}

// The cases run in sequence on one folder, and each starts from what the one before left behind.
// Names with path parts are refused, since "../escape" would leave the folder and "sub/x.fcr"
// would enter another.
TEST_F(PalFileManagerTest, RenameTakesPlainNamesAndNeverReplacesAFile)
{
    WritePalette(QStringLiteral("one.fcr"), 1);
    const QString other = WritePalette(QStringLiteral("two.fcr"), 2);
    const QByteArray otherBytes = ReadFile(other);
    TPFMForm form;
    struct Case {
        const char* typed;
        QStringList after;
        bool message;
    };
    const Case cases[] = {
        { "../escape", { "one.fcr", "two.fcr" }, true },
        { "..", { "one.fcr", "two.fcr" }, true },
        { "sub/x.fcr", { "one.fcr", "two.fcr" }, true },
        { "two", { "one.fcr", "two.fcr" }, true },  // two.fcr exists
        { "uno", { "two.fcr", "uno.fcr" }, false },
        { "uno.pal", { "two.fcr", "uno.pal" }, false },  // an extension is kept
    };
    // The name the first file bears at the moment; it moves on only after a rename that succeeded.
    QString current = QStringLiteral("one.fcr");
    for (const Case& c : cases) {
        messages.Shown.clear();
        form.FillFileList();
        form.rztbRenameClick();
        if (form.ListBox->findItems(current, Qt::MatchExactly).size() == 1)
            Select(form, current);
        EnterName(form, QString::fromLatin1(c.typed));
        QStringList after = c.after;
        after.sort();
        EXPECT_EQ(FilesInOwnFolder(), after) << c.typed;
        EXPECT_EQ(!messages.Shown.empty(), c.message) << c.typed;
        EXPECT_EQ(form.Mode, TPFMForm::ModeRead);
        if (!c.message)
            current = after.contains("uno.fcr") ? QStringLiteral("uno.fcr") : QStringLiteral("uno.pal");
    }
    // The refused rename to "two" must have left the existing file's bytes alone.
    EXPECT_EQ(ReadFile(other), otherBytes);

    // Without a selected file the rename is refused with the window's text.
    messages.Shown.clear();
    form.FillFileList();
    // Row -1 clears the current item, so the rename has no source file.
    form.ListBox->setCurrentRow(-1);
    form.rztbRenameClick();
    EnterName(form, QStringLiteral("third"));
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Text, "Select the file to rename first.");
}

TEST_F(PalFileManagerTest, DeleteAsksAndMovesTheFileToTheTrash)
{
    const QString path = WritePalette(QStringLiteral("old.fcr"), 1);
    TPFMForm form;
    Select(form, QStringLiteral("old.fcr"));
    form.rztbDeleteClick();
    messages.Answers = { mrCancel };
    form.ListBoxDblClick();
    EXPECT_TRUE(QFileInfo::exists(path));
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Kind, mtConfirmation);
    EXPECT_TRUE(messages.Shown[0].Text.contains("old.fcr"));
    EXPECT_EQ(form.Mode, TPFMForm::ModeRead);

    Select(form, QStringLiteral("old.fcr"));
    // The cancelled attempt also ended delete mode, so the button is clicked once more.
    form.rztbDeleteClick();
    form.ListBoxDblClick();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(Listed(form).isEmpty());
    // The search goes through subfolders and accepts "old*.fcr", so neither the trash's layout nor
    // a suffix added to the name matters.
    QDirIterator trash(scratch.file(QStringLiteral("data")), { QStringLiteral("old*.fcr") }, QDir::Files,
        QDirIterator::Subdirectories);
    EXPECT_TRUE(trash.hasNext());
    // The preview is cleared.
    EXPECT_EQ(form.PreviewPalette->GetColorRef(40), 0xFFFFFFu);
}

TEST_F(PalFileManagerTest, MovingOverThePreviewShowsTheIndexAndInvertedColour)
{
    TPFMForm form;
    form.resize(640, 480);
    form.show();
    TDIB256Palette* preview = form.ReviewPalette;
    // Cells are counted from the first visible one, so the top index is taken off entry 5. The
    // rectangle is asked for after the window has its size.
    const QRect cell = preview->ColorRect(5 - preview->GetTopIndex());
    QMouseEvent move(QEvent::MouseMove, QPointF(cell.center()), preview->mapToGlobal(QPointF(cell.center())),
        Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(preview, &move);
    // The panel shows one less than the palette index: entry 5 reads "4".
    EXPECT_EQ(form.StatusBar->PanelText(0), "4");
    const TColorData& entry = designPalette().GetColorData(5);
    EXPECT_EQ(form.StatusBar->PanelText(1), QString::asprintf("%d - %d - %d", 255 - entry.GetRed(),
                                                255 - entry.GetGreen(), 255 - entry.GetBlue()));
}

} // namespace
