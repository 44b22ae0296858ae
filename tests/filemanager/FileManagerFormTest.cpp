// The file manager window driven by clicks and keys: reading through the
// callbacks, refused view and filter combinations, the settings in Main.ini,
// find-next, and the file operations on the list.
#include "filemanager/FileManagerForm.h"
#include "filemanager/FileManagerDriver.h"

#include "colour/Palette.h"
#include "files/DesignFileHeader.h"
#include "files/SarvikFile.h"
#include "foundation/Configuration.h"
#include "foundation/StatusBar.h"
#include "platform/IniFile.h"
#include "imaging/CompressedBlock.h"
#include "imaging/UnionBitmap.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using lumora::test::readFile;
using lumora::test::ScratchDir;
using lumora::test::writeFile;

struct ReadCall {
    bool convert;
    TFMReadParameter parameter;
};

// Gives each test its own user folders, a designs folder set as the manager's start folder, and a
// handler that records message texts and returns Answer. Windows from open() call back into this
// object through a captured this, so they have to be gone before the fixture is.
class FileManagerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first, so that the paths and the configuration that follow are worked out in the
        // scratch folder and not in the real user's.
        scratch.redirectUserFolders();
        InitProgramPaths();
        LoadConfiguration();
        QDir().mkpath(UserDezudezFolder);
        CommonStrings.LoadStrings(BinFolder, LanguageName, "Common");
        MessageStrings.LoadStrings(BinFolder, LanguageName, "Message");
        // Answer is read when a message arrives, so a test can change it between two keys. The
        // handler captures this, and TearDown puts the former one back before the fixture is
        // destroyed.
        previous_ = SetMessageDialogHandler([this](const TMessageRequest& request) {
            Messages << request.Text;
            return Answer;
        });
        QDir().mkpath(designs());
        platform::TIniFile ini(UserDezudezFile("Main.ini"));
        // The window starts in this folder; tests that do not call choose() depend on it.
        ini.WriteString("FileManager", "DirectoryName", designs());
        ini.UpdateFile();
    }
    void TearDown() override { SetMessageDialogHandler(previous_); }

    QString designs() const { return scratch.file("designs"); }
    QString path(const QString& name) const { return designs() + "/" + name; }

    std::unique_ptr<TFileManagerForm> open(int kind = fkMain256)
    {
        auto form = std::make_unique<TFileManagerForm>();
        form->FileKind = kind;
        // No file is read here: the call is recorded and ReadResult returned, so a test can stage
        // a failure.
        form->OnRead = [this](bool convert, const TFMReadParameter& p) {
            reads.push_back({ convert, p });
            return ReadResult;
        };
        // "b" becomes "b.vaz", while "B.VAZ" is left as it is, the ending being compared without
        // regard to case.
        form->OnCheckName = [](const QString& name, uint8_t) {
            return name.endsWith(".vaz", Qt::CaseInsensitive) ? name : name + ".vaz";
        };
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QApplication::processEvents();
        return form;
    }

    ScratchDir scratch;
    QStringList Messages;
    int Answer = mrOk;
    TMessageCode ReadResult = NoError;
    std::vector<ReadCall> reads;
    TMessageDialogHandler previous_;
};

TEST_F(FileManagerWindow, DoubleClickAndPopupHandTheirDepthsToTheReader)
{
    QImage(8, 8, QImage::Format_RGB888).save(path("photo.bmp"));
    auto form = open();
    fmtest::choose(*form, designs(), 7);  // "*.bmp"
    form->miListView->trigger();
    ASSERT_EQ(form->ItemCount(), 1);
    fmtest::doubleClick(*form, "photo.bmp");
    ASSERT_EQ(reads.size(), 1u);
    // The double click asks for 24 bits without conversion, even though the window is of kind
    // fkMain256; the popup entry below asks for 8 bits with conversion.
    EXPECT_FALSE(reads[0].convert);
    EXPECT_EQ(reads[0].parameter.BitsPerPixel, 24);
    EXPECT_EQ(reads[0].parameter.FileType, 8);
    EXPECT_EQ(reads[0].parameter.Directory, designs());
    EXPECT_EQ(form->result(), QDialog::Accepted);

    // The second window is open before the assignment destroys the first. Reads go on being
    // collected in the same list, so its call is reads[1].
    form = open();
    fmtest::choose(*form, designs(), 7);
    fmtest::click(*form, "photo.bmp");
    form->PopupMenuVazFilePopup();
    ASSERT_TRUE(form->Load256Colors1->isEnabled());
    ReadResult = 0x40000104u;  // a failed read still closes the window
    form->Load256Colors1->trigger();
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_TRUE(reads[1].convert);
    EXPECT_EQ(reads[1].parameter.BitsPerPixel, 8);
    EXPECT_EQ(reads[1].parameter.FileType, 8);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // The one message belongs to the failed read; the successful double click gave none.
    EXPECT_EQ(Messages.size(), 1);
}

TEST_F(FileManagerWindow, AllFilesAndLargeViewAreRefusedBothWays)
{
    writeFile(path("a.vaz"), "x");
    auto form = open();
    ASSERT_TRUE(form->LargeView);
    // Changing the index runs the window's filter handler at once, inside this call, so the
    // refusal has already happened on the next line.
    form->FilterComboBox->setCurrentIndex(22);  // "ALL Files (*.*)"
    EXPECT_EQ(form->FilterComboBox->currentIndex(), DesignKindsFilter) << "back to the entry it opened on";
    EXPECT_EQ(form->CurrentMask, "*.vaz;*.tfc");
    ASSERT_EQ(Messages.size(), 1);

    // Leaving the large view first makes the same entry acceptable, and now it is the large view
    // that is refused.
    form->miSmallView->trigger();
    form->FilterComboBox->setCurrentIndex(22);
    EXPECT_EQ(form->CurrentFileType, 27);
    form->miLargeView->trigger();
    EXPECT_EQ(form->ViewType, 1);
    EXPECT_TRUE(form->miSmallView->isChecked());
    EXPECT_EQ(Messages.last(), MessageStrings.GetString(76));
}

TEST_F(FileManagerWindow, SettingsComeBackAndAVanishedFolderOpensHome)
{
    QDir().mkpath(scratch.file("gone"));
    {
        // The inner block destroys the window before Main.ini is read, so the values checked below
        // are those left behind by a closed window.
        auto form = open(24);
        fmtest::choose(*form, scratch.file("gone"), 1);
        form->miReportView->trigger();
        form->resize(700, 500);
    }
    QDir(scratch.file("gone")).removeRecursively();
    platform::TIniFile ini(UserDezudezFile("Main.ini"));
    EXPECT_EQ(ini.ReadInteger("FileManager", "ViewType", -1), 3);
    EXPECT_EQ(ini.ReadInteger("FileManager", "Filter", -1), 1);
    EXPECT_EQ(ini.ReadInteger("FileManager", "FormWidth", -1), 700);
    auto form = open(24);
    EXPECT_EQ(form->ViewType, 3);
    EXPECT_EQ(form->FilterComboBox->currentIndex(), 1);
    EXPECT_EQ(form->width(), 700);
    // QDir objects are compared rather than strings, so a different spelling of the same folder
    // does not matter.
    EXPECT_EQ(QDir(form->TreePath()), QDir(QDir::homePath()));
}

TEST_F(FileManagerWindow, RememberedAllFilesInTheListViewReopensWithoutAQuestion)
{
    writeFile(path("a.vaz"), "x");
    writeFile(path("b.png"), "x");
    {
        auto form = open(24);
        // The view has to change before the filter, as the large view a fresh window opens in
        // refuses ALL Files.
        form->miListView->trigger();
        fmtest::choose(*form, designs(), 22);  // "ALL Files (*.*)"
        ASSERT_EQ(form->ItemCount(), 2);
    }
    auto form = open(24);
    // Restoring must not pass through the large view together with ALL Files, or the refusal would
    // show up here as a message.
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(form->FilterComboBox->currentIndex(), 22);
    EXPECT_EQ(form->ViewType, 2);
    EXPECT_EQ(form->ItemCount(), 2);
}

TEST_F(FileManagerWindow, CountSortAndFindNext)
{
    for (const char* name : { "rose.vaz", "tulip.vaz", "rosebud.vaz", ".hidden.vaz", "primrose.vaz" })
        writeFile(path(name), name);
    auto form = open();
    form->miReportView->trigger();
    // Five files are on disk; ".hidden.vaz" is left out.
    EXPECT_EQ(form->StatusText(0), " 4  Patterns");
    const int scans = form->ScanCount;
    form->FormActivate();  // nothing changed: no rescan
    EXPECT_EQ(form->ScanCount, scans);

    form->ListViewColumnClick(0);  // first click ascending
    EXPECT_EQ(form->ItemCaption(0), "primrose.vaz");
    form->ListViewColumnClick(0);
    EXPECT_EQ(form->ItemCaption(0), "tulip.vaz");
    // The third click goes back to ascending, so the matches below come in the order primrose,
    // rose, rosebud.
    form->ListViewColumnClick(0);

    form->Input->setText("ROSE");
    QTest::keyClick(form->Input, Qt::Key_Return);
    EXPECT_EQ(form->StatusText(1), "1/3");
    fmtest::key(*form, Qt::Key_F3);
    EXPECT_EQ(form->StatusText(1), "2/3");
    fmtest::key(*form, Qt::Key_F3);
    EXPECT_EQ(form->StatusText(1), "3/3");
    fmtest::key(*form, Qt::Key_F3);
    // After the third match the search reports its end instead of starting again; comparing the
    // whole list also shows that no message came earlier.
    EXPECT_EQ(Messages, QStringList({ MessageStrings.GetString(74) }));
    form->Input->setText("daisy");
    QTest::keyClick(form->Input, Qt::Key_Return);
    EXPECT_EQ(Messages.last(), MessageStrings.GetString(73));

    // the Search button lists only the names containing the text
    form->Input->setText("BUD");
    QTest::mouseClick(form->SearchSpeedBtn, Qt::LeftButton);
    EXPECT_EQ(form->ItemCount(), 1);
    QTest::mouseClick(form->SearchSpeedBtn, Qt::LeftButton);
    EXPECT_EQ(form->ItemCount(), 4);
    EXPECT_TRUE(form->Input->text().isEmpty());
}

TEST_F(FileManagerWindow, CopyPasteDeleteAndRenameByKeys)
{
    writeFile(path("a.vaz"), "a");
    QDir().mkpath(scratch.file("other"));
    auto form = open();
    form->miListView->trigger();
    fmtest::click(*form, "a.vaz");
    fmtest::key(*form, Qt::Key_C, Qt::ControlModifier);
    fmtest::choose(*form, scratch.file("other"));
    fmtest::key(*form, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(readFile(scratch.file("other/a.vaz")), QByteArray("a"));
    fmtest::key(*form, Qt::Key_V, Qt::ControlModifier);  // a second paste does nothing
    // The file is already there at the second paste, and the empty list shows that no question
    // about it was asked.
    EXPECT_TRUE(Messages.isEmpty());

    // Delete asks first; only Yes moves the file to the trash
    fmtest::click(*form, "a.vaz");
    Answer = mrNo;
    fmtest::key(*form, Qt::Key_Delete);
    EXPECT_TRUE(QFileInfo::exists(scratch.file("other/a.vaz")));
    Answer = mrYes;
    fmtest::click(*form, "a.vaz");
    fmtest::key(*form, Qt::Key_Delete);
    EXPECT_FALSE(QFileInfo::exists(scratch.file("other/a.vaz")));
    EXPECT_TRUE(QFileInfo::exists(scratch.file("data/Trash/files/a.vaz")));

    // F2, a name without extension, Enter: the ".vaz" is added
    fmtest::choose(*form, designs());
    fmtest::click(*form, "a.vaz");
    fmtest::key(*form, Qt::Key_F2);
    EXPECT_EQ(form->Input->text(), "a.vaz");
    form->Input->setText("b");
    QTest::keyClick(form->Input, Qt::Key_Return);
    EXPECT_TRUE(QFileInfo::exists(path("b.vaz")));
    EXPECT_FALSE(QFileInfo::exists(path("a.vaz")));
    // an empty name renames nothing
    fmtest::click(*form, "b.vaz");
    fmtest::key(*form, Qt::Key_F2);
    form->Input->clear();
    QTest::keyClick(form->Input, Qt::Key_Return);
    EXPECT_EQ(Messages.last(), GetMessageText(0xC0000013u));
    EXPECT_TRUE(QFileInfo::exists(path("b.vaz")));
}

// F2 and a typed name: a name holding ".." is renamed to; a name that would
// take the file out of its folder is refused with a message that says so.
TEST_F(FileManagerWindow, RenamingKeepsTheFileInItsFolder)
{
    writeFile(path("a.vaz"), "a");
    auto form = open();
    // Each round selects the folder and the file anew, since an earlier rename has changed the
    // list.
    const auto rename = [&](const QString& from, const QString& typed) {
        fmtest::choose(*form, designs());
        fmtest::click(*form, from);
        fmtest::key(*form, Qt::Key_F2);
        form->Input->setText(typed);
        QTest::keyClick(form->Input, Qt::Key_Return);
    };
    // Two dots inside a name do not leave the folder; OnCheckName adds the ending, giving
    // "v1..2.vaz".
    rename("a.vaz", "v1..2");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(path("v1..2.vaz")));
    EXPECT_FALSE(QFileInfo::exists(path("a.vaz")));
    rename("v1..2.vaz", "../up");
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages.last(), GetMessageText(0x80000033u));
    // Rules out that both codes give the same text, in which case the line above would not tell
    // this refusal from the empty-name one.
    EXPECT_NE(Messages.last(), GetMessageText(0xC0000013u));
    EXPECT_TRUE(QFileInfo::exists(path("v1..2.vaz")));
    // "../up" from designs would land as up.vaz in the scratch folder itself.
    EXPECT_FALSE(QFileInfo::exists(scratch.file("up.vaz")));
}

TEST_F(FileManagerWindow, HoveringADesignShowsItsVersion)
{
    // 303 is the version whose product by 0.01 prints as 3.0300000000000002.
    const std::pair<uint16_t, const char*> cases[] = { { 304, " Version 3.04" }, { 303, " Version 3.03" },
        { 310, " Version 3.1" } };
    // The number divided by 100 is shown without trailing zeros: 310 gives 3.1.
    for (const auto& [version, shown] : cases) {
        // A whole design, as the program writes it, under that version.
        TUnionBitmap image;
        RGBQUAD colours[256] {};
        ASSERT_TRUE(image.Create(8, 8, colours, 8));
        TSarvikBitmap tag;
        ASSERT_TRUE(tag.Create(TagWidth, TagHeight, nullptr, 24));
        DesignFileHeader header;
        header.SetVersion(version);
        SetCanvasSize(header.CanvasSize, pkCustom, 8, 8);
        header.BitsPerPixel = 8;
        header.Storage = StorageModeZlib;
        TPalette palette;
        QFile file(path("new.vaz"));
        // Truncate makes each round replace the file, so the folder holds one item, as checked
        // below.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(SaveToSarvikFile(file, palette, header, nullptr, &image, tag));
        // Closed before the window opens, so that the scan meets a completely written file.
        file.close();
        auto form = open();
        ASSERT_TRUE(form->LargeView);
        ASSERT_EQ(form->ItemCount(), 1);
        // The first move puts the pointer at a known spot, so the next one is a real change of
        // position onto the item.
        QTest::mouseMove(fmtest::listOf(*form)->viewport(), QPoint(1, 1));
        QTest::mouseMove(fmtest::listOf(*form)->viewport(), fmtest::pointOf(*form, "new.vaz"));
        QApplication::processEvents();
        EXPECT_EQ(form->StatusText(3), shown) << version;
    }
}

} // namespace
