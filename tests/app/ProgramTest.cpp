// The whole program's start on a fresh account: folders, wiring, the frame
// with its menus and tool windows, the shortcut set, second starts.
#include "app/Program.h"

#include "foundation/Configuration.h"
#include "foundation/FileHistory.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "palette/PaletteForm.h"
#include "pens/PenManager.h"
#include "platform/SingleInstance.h"
#include "support/TestSupport.h"
#include "tools/LumActionManager.h"
#include "viewer/FrameTools.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "viewer/NewCanvas.h"

#include <QDialog>
#include <QDir>
#include <QFile>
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

// An account that never ran the program: an empty home, no XDG variables.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : Names)
            saved_.push_back({ name, qgetenv(name), qEnvironmentVariableIsSet(name) });
        home = scratch.file("home");
        ASSERT_TRUE(QDir().mkpath(home));
        ASSERT_TRUE(QDir().mkpath(scratch.file("tmp")));
        setenv("HOME", QFile::encodeName(home).constData(), 1);
        setenv("TMPDIR", QFile::encodeName(scratch.file("tmp")).constData(), 1);
        for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
            unsetenv(name);
        previous_ = SetMessageDialogHandler([this](const TMessageRequest& request) {
            Messages << request.Text;
            return mrOk;
        });
    }
    void TearDown() override
    {
        if (MainForm) {
            delete MainForm;
        }
        FrameTools = TFrameTools {};
        SetMessageDialogHandler(previous_);
        for (const Saved& s : saved_) {
            if (s.set)
                setenv(s.name, s.value.constData(), 1);
            else
                unsetenv(s.name);
        }
    }

    // Closes the frame as the user does and lets it go; a report offer
    // (error logs of the run) is declined.
    static void closeFrame(TMainForm* frame)
    {
        frame->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
        frame->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    lumora::test::ScratchDir scratch;
    QString home;
    QStringList Messages;

private:
    static constexpr const char* Names[] = { "HOME", "TMPDIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" };
    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    std::vector<Saved> saved_;
    TMessageDialogHandler previous_;
};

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
    EXPECT_EQ(menus, QStringList({ "&File", "&Window", "&Help" }));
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
    // With no document open, Open is not one of the commands the set runs.
    LumActionManager->ActionExecute(LumActionManager->FindAction("Main", "Open", false));
    EXPECT_EQ(asked.size(), 1);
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
    // Later paths go straight to the frame; other kinds are not opened.
    emit instance.PathReceived(scratch.file("notes.txt"));
    EXPECT_TRUE(waiting.isEmpty());
    EXPECT_EQ(Messages.size(), 1);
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
