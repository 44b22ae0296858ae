// The File menu as a user finds it with the tool palette up: the two New
// items, Save, Save As, Reopen and Close are shown, enabled when they can
// act, and clicking them makes, names, writes, reopens and closes designs.
#include "FrameInput.h"
#include "FreshAccount.h"

#include "files/AtomicFile.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

namespace {

using namespace lumora::test;

class FileMenuTest : public FreshAccountTest {
protected:
    void SetUp() override
    {
        FreshAccountTest::SetUp();
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        designs = scratch.file("designs");
        ASSERT_TRUE(QDir().mkpath(designs));
        file = frameMenu(*frame, "FileItem");
        ASSERT_NE(file, nullptr);
    }

    void clickFile(const char* name)
    {
        QAction* item = frameItem(*frame, name);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(clickMenuItem(*frame, file, item)) << name << " is not shown in the File menu";
    }

    // A click on an item that runs the Save dialog, answered with a name
    // typed into it; the dialogs the click ran are listed.
    QStringList clickSavingAs(const char* name, const QString& typed)
    {
        QStringList dialogs;
        answerSaveDialogs(dialogs, typed);
        clickFile(name);
        frame->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
        return dialogs;
    }

    // The frame's Save dialogs answered with a name typed into them; every
    // dialog run is listed.
    void answerSaveDialogs(QStringList& dialogs, const QString& typed)
    {
        frame->ExecModal = [&dialogs, typed](QDialog& dialog) {
            dialogs << QString::fromLatin1(dialog.metaObject()->className());
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            if (!files)
                return int(QDialog::Rejected);
            QTimer::singleShot(0, files, [files, typed] {
                if (auto* field = files->findChild<QLineEdit*>("fileNameEdit"))
                    field->setText(typed);
                static_cast<QDialog*>(files)->accept();
            });
            return dialog.exec();
        };
    }

    static QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TMainForm* frame = nullptr;
    QMenu* file = nullptr;
    QString designs;
};

TEST_F(FileMenuTest, NewItemsMakeDesignsOfBothDepths)
{
    acceptNewCanvasDialogs(*frame);
    clickFile("FNewCanvas256Item");
    ASSERT_NE(MainImageForm, nullptr);
    EXPECT_EQ(MainImageForm->iMainImage->CurrentBitmap->BitsPerPixel, 8);
    clickFile("FNewCanvasFullItem");
    ASSERT_NE(MainImageForm, nullptr);
    EXPECT_EQ(MainImageForm->iMainImage->CurrentBitmap->BitsPerPixel, 24);
    EXPECT_EQ(frame->MDIChildCount(), 2);
}

TEST_F(FileMenuTest, SaveAndCloseWaitForADesign)
{
    for (const char* name : { "FSaveItem", "FSaveAsItem", "FCloseItem" }) {
        QAction* item = frameItem(*frame, name);
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(enabledInMenu(*frame, file, item)) << name;
    }
    newDesign(*frame, 8);
    for (const char* name : { "FSaveItem", "FSaveAsItem", "FCloseItem" })
        EXPECT_TRUE(enabledInMenu(*frame, file, frameItem(*frame, name))) << name;
}

TEST_F(FileMenuTest, SaveAsNamesTheDesignEveryTimeAndSaveWritesInPlace)
{
    newDesign(*frame, 8);
    ASSERT_NE(MainImageForm, nullptr);
    TMainImageForm& window = *MainImageForm;
    penStroke(window, { { 10, 10 }, { 80, 60 } });

    EXPECT_EQ(clickSavingAs("FSaveAsItem", designs + "/first").size(), 1);
    ASSERT_TRUE(QFileInfo::exists(designs + "/first.vaz"));
    EXPECT_EQ(window.FileName, QStringLiteral("first.vaz"));
    EXPECT_FALSE(window.Modified);
    const QByteArray first = bytesOf(designs + "/first.vaz");

    // A design that has a name is still asked for a new one.
    penStroke(window, { { 90, 20 }, { 20, 90 } });
    EXPECT_EQ(clickSavingAs("FSaveAsItem", designs + "/second.vaz").size(), 1);
    ASSERT_TRUE(QFileInfo::exists(designs + "/second.vaz"));
    EXPECT_EQ(window.FileName, QStringLiteral("second.vaz"));
    EXPECT_TRUE(bytesOf(designs + "/first.vaz") == first);
    const QByteArray second = bytesOf(designs + "/second.vaz");
    EXPECT_NE(second, first);

    // Save writes over the file it has, without a dialog.
    penStroke(window, { { 50, 5 }, { 50, 95 } });
    ASSERT_TRUE(window.Modified);
    EXPECT_TRUE(clickSavingAs("FSaveItem", QString()).isEmpty());
    EXPECT_FALSE(window.Modified);
    EXPECT_NE(bytesOf(designs + "/second.vaz"), second);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A Save As that cannot be written (the disk fills half way) gives the
// design no name: the next autosave asks for one.
TEST_F(FileMenuTest, AFailedSaveAsLeavesTheNamingToTheNextAutosave)
{
    newDesign(*frame, 8);
    ASSERT_NE(MainImageForm, nullptr);
    TMainImageForm& window = *MainImageForm;
    penStroke(window, { { 10, 10 }, { 80, 60 } });
    ASSERT_TRUE(window.Created);

    SetAtomicWriteBudget(100);
    const QStringList failed = clickSavingAs("FSaveAsItem", designs + "/first");
    SetAtomicWriteBudget(-1);
    EXPECT_EQ(failed.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(designs + "/first.vaz"));
    EXPECT_EQ(Messages.size(), 1) << "the failure is shown";
    EXPECT_TRUE(window.Created);

    frame->AutoSave = true;
    QStringList asked;
    answerSaveDialogs(asked, designs + "/kept");
    frame->AutosaveTimerTimer();
    frame->AutoSave = false;
    frame->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
    EXPECT_EQ(asked.size(), 1) << "the autosave asks for the name";
    EXPECT_TRUE(QFileInfo::exists(designs + "/kept.vaz"));
    EXPECT_EQ(window.FileName, QStringLiteral("kept.vaz"));
    EXPECT_FALSE(window.Created);
}

TEST_F(FileMenuTest, ReopenListsClosedDesignsAndOpensThem)
{
    QMenu* reopen = frameMenu(*frame, "FReopenItem");
    ASSERT_NE(reopen, nullptr);
    // Nothing to reopen yet: the submenu is there but offers nothing.
    EXPECT_FALSE(enabledInMenu(*frame, file, reopen->menuAction()));

    newDesign(*frame, 24);
    ASSERT_NE(MainImageForm, nullptr);
    penStroke(*MainImageForm, { { 10, 10 }, { 60, 60 } });
    clickSavingAs("FSaveAsItem", designs + "/tulip");
    ASSERT_TRUE(QFileInfo::exists(designs + "/tulip.tfc"));
    clickFile("FCloseItem");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_EQ(frame->MDIChildCount(), 0);

    ASSERT_TRUE(openMenu(*frame, file));
    ASSERT_TRUE(reopen->menuAction()->isEnabled());
    ASSERT_TRUE(clickItem(file, reopen->menuAction()));
    ASSERT_TRUE(QTest::qWaitFor([reopen] { return reopen->isVisible(); }, 2000));
    ASSERT_FALSE(reopen->actions().isEmpty());
    QAction* newest = reopen->actions().front();
    EXPECT_TRUE(newest->text().contains("tulip.tfc")) << newest->text().toStdString();
    ASSERT_TRUE(clickItem(reopen, newest));
    closeMenus();
    QCoreApplication::processEvents();
    ASSERT_EQ(frame->MDIChildCount(), 1);
    ASSERT_NE(MainImageForm, nullptr);
    EXPECT_EQ(MainImageForm->FileName, QStringLiteral("tulip.tfc"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
