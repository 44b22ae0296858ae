// The whole program's start on a fresh account: folders, wiring, the frame
// with its menus and tool windows, the shortcut set, second starts.
#include "FreshAccount.h"

#include "foundation/Configuration.h"
#include "foundation/FileHistory.h"
#include "foundation/ProgramFont.h"
#include "palette/PaletteForm.h"
#include "pens/PenManager.h"
#include "platform/SingleInstance.h"
#include "tools/LumActionManager.h"
#include "viewer/MainImage.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using ProgramTest = lumora::test::FreshAccountTest;

// The offscreen screen with every window drawn at its place, top-levels in
// stacking order (the frame first, its tool windows above).
QImage screenShot(TMainForm& frame)
{
    const QRect screen = frame.screen()->geometry();
    QImage shot(screen.size(), QImage::Format_RGB32);
    shot.fill(Qt::black);
    QPainter painter(&shot);
    painter.drawPixmap(frame.geometry().topLeft(), frame.grab());
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != &frame && window->isVisible() && window->parentWidget() == &frame)
            painter.drawPixmap(window->geometry().topLeft(), window->grab());
    return shot;
}

} // namespace

TEST_F(ProgramTest, FreshAccountStartsTheFrameWithItsMenusAndToolWindows)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // The folders a new account lacked are there, private.
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(home + "/.config").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(QDir(home + "/.config/Haldmere/LumoraViewer11.0/Dezudez").exists());
    EXPECT_TRUE(QDir(home + "/.cache").exists());

    // Menus, tool windows and the shortcut set.
    QStringList menus;
    for (QAction* action : frame->menuBar()->actions())
        menus << action->text();
    EXPECT_EQ(menus, QStringList({ "&File", "&Edit", "&Capture", "&Image", "&View", "&Window", "&Help" }));
    ASSERT_NE(PenManagerForm, nullptr);
    EXPECT_EQ(frame->ToolWindows.PenManager.data(), PenManagerForm);
    EXPECT_TRUE(PenManagerForm->isVisible());
    EXPECT_FALSE(PenManagerForm->isEnabled());  // no design yet
    ASSERT_NE(PaletteForm, nullptr);
    EXPECT_TRUE(PaletteForm->isVisible());
    ASSERT_NE(LumActionManager, nullptr);
    EXPECT_TRUE(LumActionManager->IsEnabled());
    ASSERT_TRUE(ProgramFont);

    // File > New through its dialog: the design window joins the frame and
    // the tool windows take input.
    frame->ExecModal = [](QDialog& dialog) {
        auto* newCanvas = qobject_cast<TNewCanvasForm*>(&dialog);
        EXPECT_NE(newCanvas, nullptr);
        if (newCanvas)
            newCanvas->BtnOK->click();
        return dialog.result();
    };
    frame->FNewCanvas256ItemClick();
    EXPECT_EQ(frame->MDIChildCount(), 1);
    EXPECT_TRUE(PenManagerForm->isEnabled());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    QCoreApplication::processEvents();
    if (const QByteArray target = qgetenv("LUMORA_FRAME_SHOT"); !target.isEmpty()) {
        EXPECT_TRUE(screenShot(*frame).save(QString::fromLocal8Bit(target)));
    }

    closeFrame(frame);
    EXPECT_EQ(MainForm, nullptr);
    EXPECT_EQ(PenManagerForm, nullptr);
    EXPECT_EQ(PaletteForm, nullptr);
    EXPECT_EQ(LumActionManager, nullptr);
    EXPECT_FALSE(ProgramFont);
    EXPECT_TRUE(QFile::exists(UserDezudezFolder + "/Main.ini"));
}

TEST_F(ProgramTest, ShortcutNewOpensTheNewCanvasDialog)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    QStringList asked;
    frame->ExecModal = [&](QDialog& dialog) {
        asked << dialog.metaObject()->className();
        return int(QDialog::Rejected);
    };
    TLumAction* action = LumActionManager->FindAction("Main", "New256", false);
    ASSERT_NE(action, nullptr);
    LumActionManager->SetActive(true);
    LumActionManager->ActionExecute(action);
    EXPECT_EQ(asked, QStringList({ "TNewCanvasForm" }));
    // Open runs with no document open too: the file manager comes up.
    LumActionManager->ActionExecute(LumActionManager->FindAction("Main", "Open", false));
    EXPECT_EQ(asked, QStringList({ "TNewCanvasForm", "TFileManagerForm" }));
    // Save has nothing to save.
    LumActionManager->ActionExecute(LumActionManager->FindAction("Main", "Save", false));
    EXPECT_EQ(asked.size(), 2);
    closeFrame(frame);
}

TEST_F(ProgramTest, SecondStartPathsWaitForTheFrameAndReachTheOpenRoad)
{
    platform::SingleInstance instance(scratch.file("instance"));
    QStringList waiting;
    AcceptSecondStarts(instance, waiting);
    const QString design = scratch.file("flower.vaz");
    emit instance.PathReceived(design);
    EXPECT_EQ(waiting, QStringList({ design }));
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    OpenWaitingFiles(*frame, waiting);
    EXPECT_TRUE(waiting.isEmpty());
    // The file is not there: the loader's refusal is shown once, no window stays.
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_EQ(frame->MDIChildCount(), 0);
    // Later paths go straight to the frame; a file of no kind it reads is
    // not opened, and the running program says so.
    QFile notes(scratch.file("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("text");
    notes.close();
    emit instance.PathReceived(scratch.file("notes.txt"));
    EXPECT_TRUE(waiting.isEmpty());
    ASSERT_EQ(Messages.size(), 2);
    EXPECT_EQ(Messages.last(), GetMessageText(ErrNotAPicture) + "\nnotes.txt");
    EXPECT_EQ(frame->MDIChildCount(), 0);
    closeFrame(frame);
}

TEST_F(ProgramTest, CommandLineFileIsOpenedWhenTheFrameFirstBecomesActive)
{
    const QString design = scratch.file("missing.vaz");
    TMainForm* frame = StartFrame(design);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->CommandLineFile, design);
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->StartupState, 2);
    // The file is not there: the loader's refusal is shown, once.
    EXPECT_EQ(Messages.size(), 1);
    frame->activateWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(Messages.size(), 1);
    closeFrame(frame);
}
