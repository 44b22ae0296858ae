// The close query of a document window: what it asks, when it saves, and
// that a refused, cancelled or failed save keeps the window and its design.
#include "viewer/MainImageTestSupport.h"

#include "files/Backup.h"
#include "files/DesignDocument.h"
#include "files/DesignSave.h"
#include "foundation/Configuration.h"
#include "foundation/StringTable.h"
#include "imaging/WorkArea.h"
#include "viewer/MainForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <optional>

namespace {

using namespace mainimagetest;

// Closes document windows in different states and checks the prompt, the Save dialog, the file on
// disk and whether the window survives. A table row sets up the design's naming, the user's answer
// and the fate of the save; the parameterised test plays it through the message and Save dialog
// handlers and then reads the file back. Pixel value 4 marks the design as first saved and 9 the
// later edit, so the file's content shows which one was kept. The edge tests reuse the same setup
// for situations the table cannot express.
constexpr int32_t W = 60, H = 40;

// The state a window starts the close in.
enum class Naming { NeverSaved, OnDisk, FileGone };
// How the Save dialog or the write goes.
enum class SaveGoes { Confirmed, DialogCancelled, IntoMissingFolder, TargetIsFolder };

struct CloseCase {
    const char* name;
    bool modified;
    // mrNone stands for no answer queued, for the row where no prompt may appear.
    int answer;  // to "save the changes?"
    Naming naming;
    SaveGoes save;
    bool closes;
    bool written;  // the design's file now holds the changed design
};

// As an example, "cancel" starts with a saved file of 4s and an edit to 9s; the window must stay
// open and the file must still hold 4s. Names must stay distinct once reduced to letters and
// digits, since they become test names.
const CloseCase closeCases[] = {
    { "unchanged", false, mrNone, Naming::NeverSaved, SaveGoes::Confirmed, true, false },
    { "no", true, mrNo, Naming::OnDisk, SaveGoes::Confirmed, true, false },
    { "cancel", true, mrCancel, Naming::OnDisk, SaveGoes::Confirmed, false, false },
    { "new, saved", true, mrYes, Naming::NeverSaved, SaveGoes::Confirmed, true, true },
    { "new, dialog cancelled", true, mrYes, Naming::NeverSaved, SaveGoes::DialogCancelled, false, false },
    { "new, save fails", true, mrYes, Naming::NeverSaved, SaveGoes::IntoMissingFolder, false, false },
    { "on disk, replaced", true, mrYes, Naming::OnDisk, SaveGoes::Confirmed, true, true },
    { "on disk, save fails", true, mrYes, Naming::OnDisk, SaveGoes::TargetIsFolder, false, false },
    { "file gone, saved at once", true, mrYes, Naming::FileGone, SaveGoes::Confirmed, true, true },
};

class CloseQueryTest : public WindowFixture, public ::testing::WithParamInterface<CloseCase> {
protected:
    void SetUp() override
    {
        // The base goes first because the scratch folder used below belongs to it.
        WindowFixture::SetUp();
        const char* home = std::getenv("LUMORA_HOME");
        // The texts must be loaded, as the test builds the expected prompt from string 11 and the
        // design's name.
        MessageStrings.LoadStrings(QString(home ? home : ".") + "/resources/Bin", "English", "Message");
        UserFolder = scratch.file(QStringLiteral("config/Lumora"));  // backups go below it
        folder = scratch.file(QStringLiteral("designs"));
        QDir().mkpath(folder);
        // Stands in for the Save dialog: it notes the request, then returns false as a cancelled
        // dialog would, or fills in the prepared path. The handler it replaces is kept for
        // TearDown.
        previousSaveDialog = SetSaveDialogHandler([this](TSaveDialogRequest& request) {
            saveDialogs.push_back(request);
            if (!saveDialogAnswer.has_value())
                return false;
            request.Path = *saveDialogAnswer;
            return true;
        });
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it has to be taken out before the fixture goes
        // away.
        SetSaveDialogHandler(previousSaveDialog);
        WindowFixture::TearDown();
        UserFolder.clear();
    }

    // Closes as the frame does; true when the window is gone.
    bool closeWindow()
    {
        form->close();
        // An accepted close only posts the deletion of the form. No event loop runs here, so the
        // posted deletion is carried out by hand; after a refused close the form is still there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return form.isNull();
    }

    // The design's pixels after an edit recorded as the tools record them.
    void edit(uint8_t value)
    {
        // The step is saved before painting, so it holds the old pixels; this is also what makes
        // the design count as modified.
        ASSERT_TRUE(form->SaveUndoAll(hkImage));
        paintAll(image(), value);
    }

    // The image of a design file, read back through a window of its own.
    Bytes readBack(const QString& name)
    {
        TMainImageForm reader;
        EXPECT_TRUE(reader.FormCreate());
        EXPECT_EQ(reader.OpenFile(folder, name, 1, 8), NoError);
        Bytes out = pixels(*reader.iMainImage->CurrentBitmap);
        // The reading window is a second form, so the global pointer is put back to the tested
        // one, or to null when that one has already closed.
        MainImageForm = form.data();
        return out;
    }

    QString folder;
    std::vector<TSaveDialogRequest> saveDialogs;
    // Empty means the dialog is cancelled.
    std::optional<QString> saveDialogAnswer;
    TSaveDialogHandler previousSaveDialog;
};

TEST_P(CloseQueryTest, ClosesOnlyWhenTheDesignIsSafe)
{
    const CloseCase c = GetParam();
    makeWindow(W, H);
    const QString defaultName = form->FileName;
    QString name = defaultName;
    if (c.naming != Naming::NeverSaved) {
        name = QStringLiteral("design.vaz");
        paintAll(image(), 4);
        ASSERT_EQ(SaveToFile(form->DesignRecord(), folder, name, 2, 1), NoError);
        // Takes the saved name back into the form. Without it the window would still carry its
        // default name and the close would go through the Save dialog.
        form->TakeDesignRecord();
        ASSERT_EQ(form->FileName, name);
        if (c.naming == Naming::FileGone) {
            ASSERT_TRUE(QFile::remove(folder + u'/' + name));
        }
    }
    if (c.modified)
        edit(9);
    // Guards the setup: saving must have left the design unmodified, and only the edit may mark
    // it.
    ASSERT_EQ(form->Modified, c.modified);

    DialogScript dialogs;
    if (c.answer != mrNone)
        dialogs.answers.push_back(c.answer);
    // The design's own file is replaced unasked.
    dialogs.answers.push_back(mrOk);  // a failure's message
    if (c.save == SaveGoes::Confirmed)
        saveDialogAnswer = folder + QStringLiteral("/fresh");
    if (c.save == SaveGoes::IntoMissingFolder)
        saveDialogAnswer = folder + QStringLiteral("/missing/fresh.vaz");
    if (c.save == SaveGoes::TargetIsFolder) {
        // A folder takes the place of the design's file under the same name, so writing to that
        // path must fail.
        ASSERT_TRUE(QFile::remove(folder + u'/' + name));
        ASSERT_TRUE(QDir(folder).mkdir(name));
    }

    EXPECT_EQ(closeWindow(), c.closes);
    if (!c.modified) {
        EXPECT_TRUE(dialogs.asked.empty());
    } else {
        ASSERT_FALSE(dialogs.asked.empty());
        EXPECT_EQ(dialogs.asked[0].Kind, mtWarning);
        EXPECT_EQ(dialogs.asked[0].Buttons, mbYes | mbNo | mbCancel);
        EXPECT_EQ(dialogs.asked[0].Text, MessageStrings.GetString(11) + u' ' + name);
    }
    const bool neverSaved = c.naming == Naming::NeverSaved;
    // The dialog is due only for a changed design that has no name yet and a Yes answer. A design
    // whose file has vanished still has its name and is written there without asking.
    EXPECT_EQ(saveDialogs.size(), size_t(c.modified && c.answer == mrYes && neverSaved ? 1 : 0));
    if (!saveDialogs.empty()) {
        EXPECT_EQ(saveDialogs[0].DefaultExtension, QStringLiteral(".vaz"));
        EXPECT_EQ(saveDialogs[0].Filter, QStringLiteral("Lumora Dezudez 256 Colors File (*.vaz)|*.vaz"));
    }
    if (!c.closes) {
        // Still open, still modified, still under its name.
        EXPECT_TRUE(form->Modified);
        EXPECT_EQ(form->FileName, name);
        // The flag must be cleared after a refusal, or later closes would be refused as well.
        EXPECT_FALSE(form->InCloseQuery);
    }
    const QString written = neverSaved ? QStringLiteral("fresh.vaz") : name;
    if (c.written) {
        // The file must hold the edit, 60 * 40 = 2400 bytes of 9.
        EXPECT_EQ(readBack(written), Bytes(size_t(W) * H, 9));
    } else if (c.naming == Naming::OnDisk && c.save != SaveGoes::TargetIsFolder) {
        // After No or Cancel the file still holds the 4s. The row with a folder in the file's
        // place is left out, having no file to read.
        EXPECT_EQ(readBack(name), Bytes(size_t(W) * H, 4));
    }
    if (neverSaved && !c.written) {
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/fresh.vaz")));
    }
    if (c.naming == Naming::OnDisk && c.written) {
        // Replacing an existing file leaves a backup of it.
        EXPECT_TRUE(QFileInfo::exists(BackupFilePath(folder, name)));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CloseQueryTest, ::testing::ValuesIn(closeCases),
    [](const ::testing::TestParamInfo<CloseCase>& info) {
        // Test names may hold only letters and digits here, so "new, saved" becomes "newsaved".
        // The cast keeps isalnum defined for negative char values.
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

// Shares the setup but has no parameter, so its tests must not call GetParam.
class CloseQueryEdgeTest : public CloseQueryTest {};

TEST_F(CloseQueryEdgeTest, ASecondCloseWhileThePromptIsUpIsRefused)
{
    makeWindow(W, H);
    edit(9);
    DialogScript dialogs;
    // Starts as true, so the check below also fails if the prompt never appears.
    bool secondClosed = true;
    // Set after the script so that it takes over the messages. It tries a second close from inside
    // the first prompt, which must return false without asking again, and then cancels the first.
    SetMessageDialogHandler([&](const TMessageRequest& request) {
        dialogs.asked.push_back(request);
        EXPECT_TRUE(form->InCloseQuery);
        secondClosed = form->FormCloseQuery();
        return mrCancel;
    });
    EXPECT_FALSE(closeWindow());
    EXPECT_FALSE(secondClosed);
    EXPECT_EQ(dialogs.asked.size(), 1u);
}

TEST_F(CloseQueryEdgeTest, AnActiveToolThatRefusesToCloseKeepsTheWindow)
{
    makeWindow(W, H);
    // The design is unmodified, so nothing but the tool's refusal can keep the window open.
    hooks.tools.refuseClose = true;
    DialogScript dialogs;
    EXPECT_FALSE(closeWindow());
    EXPECT_TRUE(dialogs.asked.empty());
}

// A work area alone is written only under a name of its own (Save As): the
// save at Close writes the whole design over its file.
TEST_F(CloseQueryEdgeTest, ASelectionDoesNotMakeCloseSaveItAlone)
{
    makeWindow(W, H);
    // Saved once under a name, so that the close writes straight to this file without a Save
    // dialog.
    ASSERT_EQ(SaveToFile(form->DesignRecord(), folder, QStringLiteral("part.vaz"), 2, 1), NoError);
    form->TakeDesignRecord();
    edit(9);
    form->WorkArea->SetRect(QRect(5, 5, 10, 10));
    DialogScript dialogs;
    dialogs.answers = { mrYes };
    EXPECT_TRUE(closeWindow());
    // The design's own file is replaced unasked, as Save replaces it.
    ASSERT_EQ(dialogs.asked.size(), 1u);
    QFile file(QDir(folder).filePath(QStringLiteral("part.vaz")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(16);
    ASSERT_EQ(head.size(), 16);
    // Reads four bytes, lowest first: 3C 00 00 00 is 60. The casts to uint8_t stop bytes above 127
    // from being sign-extended into the higher ones.
    auto i32 = [&head](int at) {
        return int32_t(uint8_t(head[at]) | uint8_t(head[at + 1]) << 8 | uint8_t(head[at + 2]) << 16
            | uint8_t(head[at + 3]) << 24);
    };
    // Had only the selection been written, width and height would both read 10.
    EXPECT_EQ(i32(8), W) << "the whole design's width";
    EXPECT_EQ(i32(12), H);
}

TEST_F(CloseQueryEdgeTest, TheLastWindowOfTheFrameDisablesTheToolWindowsAsItGoes)
{
    TMainForm frame;
    makeWindow(W, H);
    frame.ClientArea->addSubWindow(form.data());
    ASSERT_EQ(frame.MDIChildCount(), 1);
    EXPECT_TRUE(closeWindow());
    // The count of one shows that the tools were disabled once, not repeatedly, while the only
    // child window closed.
    EXPECT_EQ(hooks.tools.disabled, 1);
}

} // namespace
