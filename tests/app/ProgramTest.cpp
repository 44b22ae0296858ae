// The whole program's start on a fresh account: folders, wiring, the frame
// with its menus and tool windows, the shortcut set, second starts.
#include "FreshAccount.h"

#include "files/DesignSave.h"
#include "files/FileType.h"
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
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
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

// A start-up file that cannot be opened is reported by its cause: not
// there, not readable by this user, not a picture, or damaged.
TEST_F(ProgramTest, AStartUpFileThatCannotBeOpenedIsReportedByItsCause)
{
    const QString folder = scratch.file("designs");
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        TMainForm* frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        newDesign(*frame, 8);
        ASSERT_NE(MainImageForm, nullptr);
        ASSERT_EQ(SaveToFile(MainImageForm->DesignRecord(), folder, "good.vaz", 2, ftVaz), NoError);
        MainImageForm->TakeDesignRecord();
        closeFrame(frame);
    }
    const QByteArray design = lumora::test::readFile(folder + "/good.vaz");
    ASSERT_GT(design.size(), 400);
    lumora::test::writeFile(folder + "/locked.vaz", design);
    lumora::test::writeFile(folder + "/cut.vaz", design.left(300));
    lumora::test::writeFile(folder + "/notes.png", "plain text, no picture");

    struct Case {
        const char* name;
        TMessageCode code;
        bool named;  // the message ends with the file's name
    };
    const Case cases[] = { { "gone.vaz", ErrFileMissing, true }, { "locked.vaz", ErrFileNoPermission, true },
        { "notes.png", ErrNotAPicture, true }, { "cut.vaz", ErrReadFile, true }, { "good.vaz", NoError, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + "/" + c.name;
        std::unique_ptr<lumora::test::ReadDenied> denied;
        if (c.code == ErrFileNoPermission) {
            denied = std::make_unique<lumora::test::ReadDenied>(path);
            ASSERT_TRUE(denied->Denied());
        }
        Messages.clear();
        TMainForm* frame = StartFrame(path);
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        QCoreApplication::processEvents();
        if (c.code == NoError) {
            EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
            EXPECT_EQ(frame->MDIChildCount(), 1);
        } else {
            const QString text = GetMessageText(c.code) + (c.named ? "\n" + QString::fromLatin1(c.name) : QString());
            EXPECT_EQ(Messages, QStringList({ text }));
            EXPECT_EQ(frame->MDIChildCount(), 0);
        }
        closeFrame(frame);
    }
}

// A second start naming a file that is not there: the running program says
// it cannot find it, and the second start hears the path was refused.
TEST_F(ProgramTest, ASecondStartWithAMissingFileIsToldToTheUser)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    ASSERT_TRUE(QDir().mkpath(scratch.file("instance")));
    platform::SingleInstance instance(scratch.file("instance"));
    ASSERT_EQ(instance.Acquire(), platform::SingleInstance::Role::First);
    ASSERT_TRUE(instance.Listen());
    QStringList waiting;
    AcceptSecondStarts(instance, waiting);
    const QString missing = scratch.file("gone.vaz");
    std::atomic<bool> done { false };
    bool sent = true;
    std::thread second([&] {
        sent = platform::SingleInstance::SendPath(instance.SocketPath(), missing);
        done = true;
    });
    const bool told = QTest::qWaitFor([&] { return done && !Messages.isEmpty(); }, 20000);
    second.join();
    EXPECT_TRUE(told);
    EXPECT_FALSE(sent);
    EXPECT_EQ(Messages, QStringList({ GetMessageText(ErrFileMissing) + "\ngone.vaz" }));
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
