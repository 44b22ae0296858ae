// The save commands driven as the user drives them: File > Save through the
// real Save dialog, the "JPEG Option" dialog, and the autosave driver.
#include "files/DesignLoad.h"
#include "files/DesignSave.h"
#include "foundation/Dialog_F.h"
#include "files/FileType.h"
#include "files/SaveCommands.h"
#include "platform/IniFile.h"
#include "platform/kit/KitFile.h"

#include "DesignTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using designtest::Design;
using designtest::readAll;

// The fixture owns the file dialog and lends it to the save commands through the context, so
// choose() can work it while a command is waiting inside it. Messages the commands raise are
// collected in requests and answered with mrOk, which lets a test check what was shown without
// stopping on a message box.
class SaveCommands : public ::testing::Test, public designtest::Folders {
protected:
    void SetUp() override
    {
        const char* home = std::getenv("LUMORA_HOME");
        // ARefusalIsShownAndKeepsTheDocument compares a shown text with the loaded one, so the
        // real message file is needed. Without LUMORA_HOME the resources are looked for below the
        // current directory.
        MessageStrings.LoadStrings(QString(home ? home : ".") + "/resources/Bin", "English", "Message");
        platform::TIniFile ini(UserDezudezFolder + "/Main.ini");
        // This setting decides where the Save dialog opens; the first test checks it through
        // shownIn.
        ini.WriteString("FileManager", "DirectoryName", designs());
        // A native dialog has no Qt child widgets, and choose() has to find the name field by its
        // object name.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        context.SaveDialog = &dialog;
        previous = SetMessageDialogHandler([this](const TMessageRequest& request) {
            requests.push_back(request);
            return answer;
        });
    }
    // The installed handler captures the fixture, so it must be gone before the fixture is
    // destroyed.
    void TearDown() override { SetMessageDialogHandler(previous); }

    // The next Save dialog chooses name in the designs folder, or is cancelled.
    void choose(const QString& name)
    {
        // A zero timer fires only when an event loop runs. choose() is therefore called before the
        // command, and the lambda runs once the dialog's own loop has started. With the dialog as
        // its context, a timer that never fired dies with it.
        QTimer::singleShot(0, &dialog, [this, name] {
            shownIn = dialog.directory().absolutePath();
            if (auto* proposed = dialog.findChild<QLineEdit*>("fileNameEdit"))
                proposedName = proposed->text();
            if (name.isEmpty()) {
                dialog.reject();
                return;
            }
            // Typed into the name field, as the user does.
            auto* field = dialog.findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(field);
            field->setText(path(name));
            // QFileDialog declares its accept() protected, while the one in QDialog is a public
            // slot. The call through the base class is virtual, so the file dialog's own handling
            // of the typed name still runs.
            static_cast<QDialog&>(dialog).accept();
        });
    }

    QFileDialog dialog;
    TSaveContext context;
    std::vector<TMessageRequest> requests;
    int answer = mrOk;
    TMessageDialogHandler previous;
    QString shownIn;
    QString proposedName;  // what the name field held when the dialog showed
};

TEST_F(SaveCommands, ANewDesignIsNamedThroughTheSaveDialog)
{
    Design d;
    d.create(30, 20, 8);
    d.document.CanvasNo = 2;
    // Canvas numbers count from zero and the names from one, so canvas 2 becomes Noname3.
    d.document.FileName = DefaultDesignName(2, ".vaz");
    d.document.FileType = ftVaz;
    d.document.Modified = true;
    EXPECT_EQ(d.document.FileName, "Noname3.vaz");

    // Cancelling must leave the name and the Modified flag alone, or unsaved work would pass for
    // saved.
    choose("");
    SaveAsDialog(d.document, context);
    EXPECT_EQ(shownIn, designs());
    EXPECT_EQ(d.document.FileName, "Noname3.vaz");
    EXPECT_TRUE(d.document.Modified);

    // No extension is typed: the one of the document's type is added, and the document takes over
    // both the new name and the folder.
    choose("rose");
    SaveAsDialog(d.document, context);
    EXPECT_TRUE(QFile::exists(path("rose.vaz")));
    EXPECT_EQ(d.document.FileName, "rose.vaz");
    EXPECT_EQ(d.document.FileDir, designs());
    EXPECT_FALSE(d.document.Modified);
    EXPECT_TRUE(requests.empty());

    Design e;
    e.create(30, 20, 8);
    e.document.FileName = DefaultDesignName(0, ".vaz");
    e.document.FileType = ftVaz;
    choose("tulip.VAZ");  // the extension is compared exactly
    SaveAsDialog(e.document, context);
    // Since ".VAZ" does not count as ".vaz", the extension is added a second time.
    EXPECT_EQ(e.document.FileName, "tulip.VAZ.vaz");
}

TEST_F(SaveCommands, ASavedDesignIsBackedUpAndWrittenWithoutTheDialog)
{
    Design d;
    d.create(30, 20, 24);
    // This first save gives the document its folder and name. No choose() is queued in this test,
    // so nothing would answer a dialog if the later save opened one.
    ASSERT_EQ(SaveToFile(d.document, designs(), "lily.tfc", 2, ftTfc), 0u);
    const QByteArray first = readAll(path("lily.tfc"));
    // The pixels must change between the two saves; otherwise the new file could not be told from
    // the backup, which has to hold the bytes from before the second save.
    designtest::paint(*d.document.Image(), 8);
    d.document.Modified = true;
    SaveAsDialog(d.document, context);
    EXPECT_EQ(readAll(UserFolder + "/Backup/lily.tfc.bak"), first);
    EXPECT_NE(readAll(path("lily.tfc")), first);
    EXPECT_FALSE(d.document.Modified);
}

// A work area alone is an export (Save As): File > Save writes the whole
// design under its own name, and names a new design whole, without asking.
TEST_F(SaveCommands, SaveWithAWorkAreaWritesTheWholeDesign)
{
    // Reads width and height as little-endian 32-bit numbers at offsets 8 and 12, so the bytes 1E
    // 00 00 00 give 30. The casts to uint8_t keep bytes above 127 from being sign-extended. A file
    // shorter than 16 bytes gives an invalid QSize, which cannot equal the expected one.
    auto sizeInFile = [](const QByteArray& bytes) {
        auto i32 = [&bytes](int at) {
            return int32_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8 | uint8_t(bytes[at + 2]) << 16
                | uint8_t(bytes[at + 3]) << 24);
        };
        return bytes.size() < 16 ? QSize() : QSize(i32(8), i32(12));
    };
    Design d;
    d.create(30, 20, 8);
    ASSERT_EQ(SaveToFile(d.document, designs(), "whole.vaz", 2, ftVaz), 0u);
    const QByteArray first = readAll(path("whole.vaz"));
    designtest::paint(*d.document.Image(), 8);
    // The selection is smaller than the 30 x 20 design, so a save of the work area alone would
    // show up in the size stored in the file.
    d.selectRect(0, 0, 10, 10);
    d.document.Modified = true;
    SaveAsDialog(d.document, context);
    EXPECT_TRUE(requests.empty()) << "nothing to ask: the design is saved";
    const QByteArray saved = readAll(path("whole.vaz"));
    EXPECT_NE(saved, first);
    EXPECT_EQ(sizeInFile(saved), QSize(30, 20));
    EXPECT_EQ(readAll(UserFolder + "/Backup/whole.vaz.bak"), first);
    EXPECT_FALSE(d.document.Modified);
    EXPECT_EQ(d.document.FileName, "whole.vaz");
    ASSERT_TRUE(d.document.WorkArea && d.document.WorkArea->Mask) << "the work area stays drawn";

    // The same rule for a design without a file yet: the dialog asks only for the name, and the
    // selection still does not limit what is written.
    Design e;
    e.create(30, 20, 8);
    e.document.FileName = DefaultDesignName(0, ".vaz");
    e.document.FileType = ftVaz;
    e.selectRect(0, 0, 10, 10);
    e.document.Modified = true;
    choose("named.vaz");
    SaveAsDialog(e.document, context);
    EXPECT_EQ(sizeInFile(readAll(path("named.vaz"))), QSize(30, 20));
    EXPECT_EQ(e.document.FileName, "named.vaz");
    EXPECT_FALSE(e.document.Modified);
    EXPECT_TRUE(requests.empty());
}

// A picture of a kind no writer here takes becomes a new design of its
// depth, named through the dialog beside the picture: never the false "could
// not be written", never a backup or a change of the picture.
TEST_F(SaveCommands, APictureIsSavedAsANewDesignNamedThroughTheDialog)
{
    struct Case {
        const char* picture;
        uint8_t type;
        uint16_t depth;
        const char* proposed;
        const char* typed;
        const char* saved;
        uint8_t savedType;
    };
    // The depth picks the new type: 8 bits give .vaz and 24 bits .tfc, even when the picture's own
    // type is unknown. The typed names cover an extension that has to be added and one already
    // there, which must not be doubled.
    const Case cases[] = { { "rose.jpg", ftJpg, 8, "rose.vaz", "rosa", "rosa.vaz", ftVaz },
        { "sky.png", ftPng, 24, "sky.tfc", "sky", "sky.tfc", ftTfc },
        { "leaf.gif", ftUnknown, 8, "leaf.vaz", "leaf.vaz", "leaf.vaz", ftVaz } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        // The content is no real picture, so the test also shows that saving works from the
        // document in memory. Any write to the file would break the comparison at the end.
        ASSERT_TRUE(designtest::writeAll(path(c.picture), "the picture's own bytes"));
        Design d;
        d.create(30, 20, c.depth);
        d.document.FileDir = designs();
        d.document.FileName = c.picture;
        d.document.FileType = c.type;
        d.document.Modified = true;

        choose("");  // cancelled: nothing changes
        SaveAsDialog(d.document, context);
        // The lambda in choose() notes the proposed name before it cancels, so the proposal can be
        // checked without saving.
        EXPECT_EQ(proposedName, c.proposed);
        EXPECT_EQ(d.document.FileName, c.picture);
        EXPECT_TRUE(d.document.Modified);

        choose(c.typed);
        SaveAsDialog(d.document, context);
        // The streamed text is evaluated only when the check fails, and then requests has an
        // entry, so front() is not called on an empty list.
        EXPECT_TRUE(requests.empty()) << requests.front().Text.toStdString();
        EXPECT_TRUE(QFile::exists(path(c.saved)));
        EXPECT_EQ(d.document.FileName, c.saved);
        EXPECT_EQ(d.document.FileType, c.savedType);
        EXPECT_FALSE(d.document.Modified);
        EXPECT_EQ(readAll(path(c.picture)), "the picture's own bytes");
        EXPECT_FALSE(QFile::exists(UserFolder + "/Backup/" + c.picture + ".bak"));
    }
}

TEST_F(SaveCommands, ARefusalIsShownAndKeepsTheDocument)
{
    Design d;
    d.create(30, 20, 8);
    d.document.FileDir = designs();
    d.document.FileName = "rose.vaz";
    d.document.FileType = ftVazOlder;
    d.document.Modified = true;
    // A path too long for the older layout.
    designtest::addVectorPath(d.document, 0, 1025);
    SaveAsDialog(d.document, context);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Text, MessageStrings.GetString(102));
    // Without this check, a message file that failed to load would let two empty texts compare
    // equal above.
    EXPECT_FALSE(requests[0].Text.isEmpty());
    EXPECT_FALSE(QFile::exists(path("rose.vaz")));
    EXPECT_TRUE(d.document.Modified);
}

TEST(JpegOptions, ChoicesMapToTheKitFormats)
{
    // The first kind has a fixed quality of 2 whatever level is passed; the other two hand the
    // level through unchanged.
    EXPECT_EQ(JpegChoiceFor(0, 50).Format, kit::Jpeg);
    EXPECT_EQ(JpegChoiceFor(0, 50).Quality, 2);  // the level is not used
    EXPECT_EQ(JpegChoiceFor(1, 40).Format, kit::Jpeg422);
    EXPECT_EQ(JpegChoiceFor(1, 40).Quality, 40);
    EXPECT_EQ(JpegChoiceFor(2, 77).Format, kit::Jpeg411);
    EXPECT_EQ(JpegChoiceFor(2, 77).Quality, 77);

    TDialogForm form;
    form.ShowJpegPanel();
    EXPECT_EQ(form.cbComKind->currentText(), "Low (Lossless)");
    EXPECT_EQ(form.spQFactor->value(), 3);
    EXPECT_EQ(form.spQFactor->minimum(), 3);
    EXPECT_EQ(form.spQFactor->maximum(), 255);
    // The level has no effect on the first kind, so its field stays disabled until another kind is
    // chosen.
    EXPECT_FALSE(form.spQFactor->isEnabled());
    form.cbComKind->setCurrentIndex(2);
    EXPECT_TRUE(form.spQFactor->isEnabled());
}

TEST_F(SaveCommands, JpegWritesFullColourOrNothingWhenCancelled)
{
    Design d;
    d.create(40, 30, 8);
    // SaveToJPEG makes its option form itself, so the test can reach it only as the active modal
    // widget. The drive must be queued before the call, because the call does not return until the
    // form is closed.
    auto drive = [](bool ok) {
        QTimer::singleShot(0, [ok] {
            auto* form = qobject_cast<TDialogForm*>(QApplication::activeModalWidget());
            ASSERT_TRUE(form);
            EXPECT_EQ(form->windowTitle(), "JPEG Option");
            form->cbComKind->setCurrentIndex(1);
            form->spQFactor->setValue(40);
            ok ? form->accept() : form->reject();
        });
    };
    drive(false);
    EXPECT_EQ(SaveToJPEG(*d.document.Image(), path("x.jpg"), 160, nullptr), SaveCancelled);
    EXPECT_FALSE(QFile::exists(path("x.jpg")));

    drive(true);
    ASSERT_EQ(SaveToJPEG(*d.document.Image(), path("x.jpg"), 160, nullptr), 0u);
    kit::FileInfo info;
    ASSERT_EQ(kit::GetFileInfo(path("x.jpg"), info), kit::Success);
    // Index 1 asks for Jpeg422, yet the file is reported as plain Jpeg: the chosen kind does not
    // show in the format read back. The 8-bit design comes out with 24 bits.
    EXPECT_EQ(info.format, kit::Jpeg);
    EXPECT_EQ(info.bitsPerPixel, 24);
    EXPECT_EQ(info.width, 40);
}

TEST_F(SaveCommands, AutosaveNamesTheDesignOnceThenWritesInPlace)
{
    Design d;
    d.create(30, 20, 8);
    d.document.FileName = "Noname1.vaz";
    d.document.Modified = true;
    choose("");
    AutoSave(d.document, context);
    // A cancelled naming stays pending, so the next autosave opens the dialog again instead of
    // writing under the default name.
    EXPECT_TRUE(d.document.NamingPending);
    EXPECT_TRUE(QDir(designs()).isEmpty());

    choose("auto");
    AutoSave(d.document, context);
    EXPECT_FALSE(d.document.NamingPending);
    EXPECT_EQ(d.document.FileName, "auto.vaz");
    EXPECT_FALSE(d.document.Modified);
    const QByteArray first = readAll(path("auto.vaz"));
    ASSERT_FALSE(first.isEmpty());

    designtest::paint(*d.document.Image(), 11);
    d.document.Modified = true;
    AutoSave(d.document, context);  // no dialog this time
    EXPECT_NE(readAll(path("auto.vaz")), first);
    EXPECT_TRUE(requests.empty());
}

TEST_F(SaveCommands, AFailedAutosaveIsShownAndKeepsTheName)
{
    Design d;
    d.create(30, 20, 24);
    d.document.FileName = "Noname1.tfc";
    d.document.Modified = true;
    context.Tool3DActive = true;  // a 3D design, whose writer is not here yet
    choose("space");
    AutoSave(d.document, context);
    // The name was accepted in the dialog but the write failed, so the chosen name is not taken
    // over. Name, pending flag and Modified stay as they were, and a later autosave can try again.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Text, GetMessageText(ErrWriteFile));
    EXPECT_EQ(d.document.FileName, "Noname1.tfc");
    EXPECT_TRUE(d.document.NamingPending);
    EXPECT_TRUE(d.document.Modified);
    EXPECT_FALSE(QFile::exists(path("space.t3d")));
}

} // namespace
