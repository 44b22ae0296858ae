// The frame's start-up, its failure path, its shutdown and its timers.
#include "viewer/MainFormTestSupport.h"

#include "colour/ColorBooks.h"
#include "colour/Pantone1000.h"
#include "colour/StandardColor.h"
#include "foundation/MessageCode.h"
#include "foundation/FileHistory.h"
#include "foundation/LumoraApplication.h"
#include "foundation/ProgramFont.h"
#include "foundation/StatusBar.h"
#include "foundation/StatusProgress.h"
#include "foundation/Tablet.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QtTest/QTest>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utime.h>

using namespace frametest;

namespace {

// A tool window that notes when it goes.
class FakeTool : public QWidget {
public:
    // The owner is the Qt parent, so a tool still alive when the frame goes is freed with it. The
    // body uses name_, because the parameter has been moved from by then.
    FakeTool(QWidget* owner, QString name, QStringList& log) : QWidget(owner, Qt::Tool), name_(std::move(name)), log_(log)
    {
        setObjectName(name_);
        log_ << "make " + name_;
    }
    // The entry is written at destruction, whoever deletes the tool, so the log shows the real
    // order of release.
    ~FakeTool() override { log_ << "free " + name_; }

private:
    QString name_;
    // Refers to the fixture's log, which must outlive the tool; frames are locals of the test body
    // and therefore go first.
    QStringList& log_;
};

// Stands in for the frame's shortcuts and keeps the last state it was given, so tests can read it.
// Creation and release go into the same log as the tool windows, which puts both in one sequence.
class FakeShortcuts : public IFrameShortcuts {
public:
    explicit FakeShortcuts(QStringList& log) : log_(log) { log_ << "make shortcuts"; }
    ~FakeShortcuts() override { log_ << "free shortcuts"; }
    void SetActive(bool active) override { Active = active; }
    void SetEnabled(bool enabled) override
    {
        // Enabling or disabling also sets Active, whereas SetActive leaves Enabled alone.
        Enabled = enabled;
        Active = enabled;
    }
    bool Active = false;
    bool Enabled = true;

private:
    QStringList& log_;
};

// Gives the tests fake tool windows and a log of their making and release. The fakes must be
// installed before a TMainForm is constructed, because the constructor already calls the
// factories.
class FrameStartupTest : public FrameTest {
protected:
    // Every factory makes a fake; `failing` answers none.
    void installFakes(const QString& failing = QString())
    {
        // Each call returns a factory with its own copy of the name. A factory told to fail
        // returns null before a tool is made, so the log has no entry for it.
        auto factory = [this, failing](const char* name) {
            return [this, failing, name = QString::fromLatin1(name)](TMainForm& frame) -> QWidget* {
                if (name == failing)
                    return nullptr;
                return new FakeTool(&frame, name, Log);
            };
        };
        // The frame receives ownership; the fixture keeps a plain pointer to look at the state. No
        // factory for the combined pen and overview host is set here, so a test that wants one
        // adds it.
        FrameTools.ActionManager = [this](TMainForm&) -> std::unique_ptr<IFrameShortcuts> {
            auto fake = std::make_unique<FakeShortcuts>(Log);
            Shortcuts = fake.get();
            return fake;
        };
        FrameTools.MainMenuForm = factory("menu");
        FrameTools.FullViewForm = factory("overview");
        FrameTools.PenManagerForm = factory("pen");
        FrameTools.PaletteForm = factory("palette");
        FrameTools.LayerForm = factory("layer");
    }

    QStringList Log;
    // Not owned: valid only while the frame that took the fake is alive.
    FakeShortcuts* Shortcuts = nullptr;
};

} // namespace

TEST_F(FrameStartupTest, EmptySettingsFolderGivesTheDefaults)
{
    // The defaults below mean something only if no settings file is there beforehand.
    ASSERT_FALSE(QFile::exists(statusFile()));
    {
        // The inner block ends the frame's life early, so that the checks after it see what
        // shutdown leaves behind.
        TMainForm frame;
        ASSERT_FALSE(frame.StartupFailed());
        EXPECT_EQ(MainForm, &frame);
        EXPECT_EQ(frame.StartupState, 1);
        EXPECT_EQ(frame.windowTitle(), ApplicationTitle);
        EXPECT_EQ(frame.SaveMode, 2);
        EXPECT_FALSE(frame.AutoSave);
        EXPECT_FALSE(frame.AutoSaveJpeg);
        EXPECT_EQ(frame.VectorMode, 0);
        EXPECT_FALSE(frame.PenAndFullView);
        // The autosave timer keeps ticking every second, without effect.
        EXPECT_TRUE(frame.AutosaveTimer->isActive());
        EXPECT_EQ(frame.AutosaveTimer->interval(), 1000);
        for (QTimer* timer : { frame.Timer50ms, frame.Timer200ms, frame.Timer1000ms })
            EXPECT_FALSE(timer->isActive()) << timer->objectName();
        EXPECT_TRUE(frame.MemoryTimer->isActive());

        ASSERT_TRUE(ProgramFont);
        EXPECT_EQ(ProgramFont->family(), DefaultProgramFontName());
        EXPECT_EQ(frame.StatusBar->font().family(), ProgramFont->family());
        EXPECT_EQ(frame.StatusBar->font().pointSize(), 8);
        ASSERT_NE(StatusProgress, nullptr);
        // The progress area starts after the first four panels: 4 + 160 + 80 + 100 + 100 = 444.
        // Changing a panel width moves it.
        EXPECT_EQ(StatusProgress->AreaLeft(), 4 + 160 + 80 + 100 + 100);
        ASSERT_NE(FileHistory, nullptr);
        EXPECT_TRUE(FileHistory->Entries().empty());
        EXPECT_EQ(FileHistory->Maximum(), 8);
        EXPECT_EQ(Tablet, nullptr);  // no tablet offscreen: painting works without pressure
        EXPECT_NE(PrinterColorBook, nullptr);
        EXPECT_NE(PantoneDezudezBook, nullptr);

        ASSERT_EQ(frame.StatusBar->Panels.size(), 6u);
        // Six panels exist, but a width is expected only of the first four.
        const int widths[] = { 160, 80, 100, 100 };
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(frame.StatusBar->Panels[size_t(i)].Width, widths[i]);
        EXPECT_FALSE(frame.FCloseItem->isEnabled());
        EXPECT_TRUE(frame.FNewCanvas256Item->isVisible());  // no tool palette in this build
        EXPECT_EQ(frame.FileItem->title(), frame.StringTable.GetString(2));
        EXPECT_FALSE(frame.FileItem->title().isEmpty());
        EXPECT_EQ(frame.FExitItem->text(), frame.StringTable.GetString(15));
        EXPECT_NE(frame.FocusSink, nullptr);
        EXPECT_EQ(frame.FocusSink->parentWidget(), &frame);
        EXPECT_EQ(frame.ClipboardFormatName, "application/x-lumora");
    }
    // Shutdown releases every global it made and stores the history.
    EXPECT_EQ(MainForm, nullptr);
    EXPECT_FALSE(ProgramFont);
    EXPECT_EQ(StatusProgress, nullptr);
    EXPECT_EQ(FileHistory, nullptr);
    EXPECT_EQ(PrinterColorBook, nullptr);
    EXPECT_EQ(PantoneDezudezBook, nullptr);
    // Read after the frame is gone, as the history is stored during shutdown. The fallback of -1
    // tells a missing key from a stored count of 0.
    const platform::TIniFile main(UserDezudezFolder + "/Main.ini");
    EXPECT_TRUE(main.Loaded());
    EXPECT_EQ(main.ReadInteger("History", "Count", -1), 0);
}

TEST_F(FrameStartupTest, StatusIniSettingsAreRead)
{
    struct Case {
        const char* check;
        const char* minutes;
        bool autosave;
        int interval;  // 0: the timer stands
    };
    // Intervals are in milliseconds: 3 minutes give 3 * 60000 = 180000, and the fallback of 5
    // minutes gives 300000. With Check off the interval stays at the default 1000.
    const Case cases[] = {
        { "1", "3", true, 180000 },
        // Minutes the Environment dialog does not offer read as its 5.
        { "1", "0", true, 300000 },
        { "1", "-4", true, 300000 },
        { "1", "90", true, 300000 },
        { "0", "3", false, 1000 },  // minutes are read only with Check set
    };
    // Settings are written before the frame is constructed, since it reads them while starting.
    // Each round overwrites the same keys, and its frame is gone before the next round writes.
    for (const Case& c : cases) {
        writeStatus("AutoSave", "Check", c.check);
        writeStatus("AutoSave", "Min", c.minutes);
        writeStatus("AutoSave", "JPG", "1");
        writeStatus("VectorForm", "VectorMode", "1");
        writeStatus("Font", "Name", "Lumora Test Face");
        TMainForm frame;
        SCOPED_TRACE(std::string(c.check) + " " + c.minutes);
        EXPECT_EQ(frame.AutoSave, c.autosave);
        if (c.interval > 0) {
            EXPECT_TRUE(frame.AutosaveTimer->isActive());
            EXPECT_EQ(frame.AutosaveTimer->interval(), c.interval);
        } else {
            EXPECT_FALSE(frame.AutosaveTimer->isActive());
        }
        EXPECT_TRUE(frame.AutoSaveJpeg);
        EXPECT_EQ(frame.VectorMode, 1);
        EXPECT_EQ(ProgramFont->family(), "Lumora Test Face");
    }
    // Configuration.ini's font, when the file exists, wins over status.ini.
    platform::TIniFile config(ConfigurationFileName());
    // status.ini still names Lumora Test Face from the loop above, so both files now give a font
    // and the result shows which one counts.
    config.WriteString("Common", "DefaultFontName", "Configured Face");
    ASSERT_TRUE(config.UpdateFile());
    TMainForm frame;
    EXPECT_EQ(ProgramFont->family(), "Configured Face");
}

TEST_F(FrameStartupTest, ToolWindowsAreMadeInOrderAndWaitForADocument)
{
    writeStatus("MenuView", "PenAndFullView", "1");
    QWidget* hostPen = nullptr;
    QWidget* hostOverview = nullptr;
    installFakes();
    // Added after installFakes, which leaves this factory alone. It notes the two windows it is
    // given, for comparison with the frame's own.
    FrameTools.PenAndNaviTabForm = [&](TMainForm& frame, QWidget* pen, QWidget* overview) -> QWidget* {
        hostPen = pen;
        hostOverview = overview;
        return new FakeTool(&frame, "host", Log);
    };
    TMainForm frame;
    ASSERT_FALSE(frame.StartupFailed());
    // The host comes after the overview and the pen because it is handed both of them as finished
    // windows.
    EXPECT_EQ(Log, QStringList({ "make shortcuts", "make menu", "make overview", "make pen", "make host",
                       "make palette", "make layer" }));
    EXPECT_EQ(hostPen, frame.ToolWindows.PenManager.data());
    EXPECT_EQ(hostOverview, frame.ToolWindows.FullView.data());
    EXPECT_TRUE(frame.VPenandFullviewItem->isChecked());
    EXPECT_TRUE(frame.ToolWindows.PenAndNaviTab->isVisible());
    EXPECT_FALSE(frame.ToolWindows.Layer->isVisible());
    // Without a document the pen, overview and palette windows take no input.
    EXPECT_FALSE(frame.ToolWindows.PenManager->isEnabled());
    EXPECT_FALSE(frame.ToolWindows.FullView->isEnabled());
    EXPECT_FALSE(frame.ToolWindows.Palette->isEnabled());
    EXPECT_TRUE(frame.ToolWindows.MainMenu->isEnabled());
    // The File menu offers new designs, saving and the history beside the
    // tool palette.
    for (QAction* item : { frame.FNewCanvas256Item, frame.FNewCanvasFullItem, frame.FSaveItem, frame.FSaveAsItem,
             frame.FReopenItem->menuAction(), frame.FManagerItem, frame.FCloseItem })
        EXPECT_TRUE(item->isVisible()) << item->objectName().toStdString();

    // A tool window that closes refreshes the menus.
    int refreshed = 0;
    // No document is open, so the refresh is expected to pass a null palette.
    FakePaletteHook paletteWindow([&](TPalette* palette) {
        EXPECT_EQ(palette, nullptr);
        ++refreshed;
    });
    frame.ToolWindows.Palette->close();
    // The count is read after pending events have run, so a refresh that was posted is included,
    // and a second one would show up as well.
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshed, 1);
}

TEST_F(FrameStartupTest, FailingCreationReleasesInReverseOrderAndReports0x40000200)
{
    // The layer window is the last one made, so a failure there leaves the longest list to
    // release. Its own name appears nowhere in the log, as nothing was created.
    installFakes("layer");
    TMainForm frame;
    EXPECT_TRUE(frame.StartupFailed());
    EXPECT_EQ(frame.StartupState, 0);
    // Checked while the frame still exists: the release belongs to the failed start and does not
    // wait for the destructor. No host appears, because PenAndFullView is not set here.
    EXPECT_EQ(Log, QStringList({ "make shortcuts", "make menu", "make overview", "make pen", "make palette",
                       "free palette", "free pen", "free overview", "free menu", "free shortcuts" }));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages.first(), GetMessageText(0x40000200u));
    EXPECT_FALSE(ProgramFont);
    EXPECT_EQ(PrinterColorBook, nullptr);
    EXPECT_EQ(StatusProgress, nullptr);
    EXPECT_EQ(FileHistory, nullptr);
    // The frame's reference to a released window must read as null, or later code would reach a
    // deleted widget.
    EXPECT_TRUE(frame.ToolWindows.Palette.isNull());
    EXPECT_FALSE(frame.ActionManager);
    // The menus stay as they were: nothing refreshes a frame that did not start.
    frame.UpdateMenuItems();
    EXPECT_FALSE(frame.FCloseItem->isEnabled());
}

TEST_F(FrameStartupTest, ABookFileThatCannotBeOpenedIsNamedAndTheProgramStartsWithoutIt)
{
    // Folders where two books' files should be: they exist, but no book can
    // be opened from them.
    for (const char* name : { "/Standard.vqc", "/Thousand.ptc" })
        ASSERT_TRUE(QDir().mkpath(ColorFolder + name));
    installFakes();
    TMainForm frame;
    EXPECT_FALSE(frame.StartupFailed());
    const QString said = GetMessageText(WarnColourBookUnopened);
    // Exactly two messages are asserted before they are read by index: the standard book is
    // reported before the other one.
    ASSERT_EQ(Messages.size(), 2) << Messages.join('|').toStdString();
    EXPECT_EQ(Messages[0], said + u'\n' + QDir::toNativeSeparators(ColorFolder + "/Standard.vqc"));
    EXPECT_EQ(Messages[1], said + u'\n' + QDir::toNativeSeparators(ColorFolder + "/Thousand.ptc"));
    // The book object exists even though its file failed to open; it just has no pages. Code using
    // the books may rely on the pointer but has to expect an empty book.
    ASSERT_NE(StandardColorBook, nullptr);
    EXPECT_EQ(StandardColorBook->GetPageCount(), 0) << "started without that book";
    ASSERT_NE(Pantone1000Book, nullptr);
    EXPECT_EQ(Pantone1000Book->GetPageCount(), 0);
    EXPECT_NE(PrinterColorBook, nullptr);
    EXPECT_NE(DezudezColorBook, nullptr);
    EXPECT_FALSE(QDir(UserFolder + "/Exception").exists("NotMainForm.log")) << "not an error of the program";
}

TEST_F(FrameStartupTest, AThrowingFactoryCountsAsAFailedWindow)
{
    installFakes();
    // Replaces one fake after installFakes. The exception must not leave the constructor; it has
    // to end in the same release and single message as a factory that returns null.
    FrameTools.PaletteForm = [](TMainForm&) -> QWidget* { throw std::bad_alloc(); };
    TMainForm frame;
    EXPECT_TRUE(frame.StartupFailed());
    // The shortcuts are made first and so are released last; finding them at the end of the log
    // shows that the release ran to completion.
    EXPECT_EQ(Log.last(), "free shortcuts");
    EXPECT_EQ(Messages.size(), 1);
}

TEST_F(FrameStartupTest, ShortcutsFollowTheApplicationAndStopDuringModalDialogs)
{
    installFakes();
    TMainForm frame;
    ASSERT_NE(Shortcuts, nullptr);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // Sets a known starting state, so that the change seen during the dialog and the return
    // afterwards are due to the dialog alone.
    Shortcuts->SetEnabled(true);
    bool enabledDuringDialog = true;
    QDialog dialog(&frame);
    dialog.setModal(true);
    // The timer fires once exec runs its event loop, so the state is sampled while the dialog is
    // modal. Accepting it there ends exec; without that the test would hang.
    QTimer::singleShot(0, &dialog, [&] {
        enabledDuringDialog = Shortcuts->Enabled;
        dialog.accept();
    });
    dialog.exec();
    EXPECT_FALSE(enabledDuringDialog);
    EXPECT_TRUE(Shortcuts->Enabled);
}

TEST_F(FrameStartupTest, LeftoverPagesAndOldBackupsAreDeleted)
{
    touch(TempFolder + "/TU00001.tub");
    touch(TempFolder + "/TU00001.undo");
    touch(TempFolder + "/keep.txt");
    // The folder of an instance that died (nobody holds its lock file) and
    // one of an instance still running (its lock file is held).
    ASSERT_TRUE(QDir().mkpath(TempFolder + "/run-dead"));
    touch(TempFolder + "/run-dead/TU00002.tub");
    touch(TempFolder + "/run-dead.lock");
    ASSERT_TRUE(QDir().mkpath(TempFolder + "/run-alive"));
    touch(TempFolder + "/run-alive/TU00003.tub");
    touch(TempFolder + "/run-alive.lock");
    // flock ties the lock to this open descriptor. The frame opens the file anew, so it finds the
    // lock taken even though both are in the same process.
    const int aliveLock = ::open(QFile::encodeName(TempFolder + "/run-alive.lock").constData(), O_RDWR);
    ASSERT_GE(aliveLock, 0);
    ASSERT_EQ(flock(aliveLock, LOCK_EX), 0);
    const QString backups = UserFolder + "/Backup";
    ASSERT_TRUE(QDir().mkpath(backups));
    const QDate today = QDate::currentDate();
    // Creates a backup and sets its file time back, since touch leaves it at the present. Noon
    // keeps the time well away from a change of date.
    auto backup = [&](const QString& name, const QDate& written) {
        const QString path = backups + "/" + name;
        touch(path);
        const QDateTime when(written, QTime(12, 0));
        utimbuf times { when.toSecsSinceEpoch(), when.toSecsSinceEpoch() };
        EXPECT_EQ(utime(QFile::encodeName(path).constData(), &times), 0);
        return path;
    };
    // Forty days back is never in the current month. It falls in the previous month only from the
    // 10th on, past the 7th from which last month's backups count as old, so the result does not
    // depend on the day the test runs.
    const QDate old = today.addDays(-40);
    backup("old.vaz.bak", old);
    backup("fresh.vaz.bak", today);
    const QString held = backup("held.vaz.bak", old);
    // As old as the others but without the .bak ending, so it has to stay.
    backup("other.txt", old);
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);  // another program holds it
    {
        // Making and ending one frame is the whole action under test. Both descriptors are closed
        // only after this block, because closing them would give up the locks.
        TMainForm frame;
    }
    ::close(fd);
    ::close(aliveLock);
    // The dead instance's lock file goes along with its folder, while the live one's remains.
    EXPECT_EQ(QDir(TempFolder).entryList(QDir::Files), QStringList({ "keep.txt", "run-alive.lock" }));
    EXPECT_FALSE(QFileInfo::exists(TempFolder + "/run-dead"));
    EXPECT_TRUE(QFileInfo::exists(TempFolder + "/run-alive/TU00003.tub"));
    // Three files stay, each for its own reason: too fresh, held by a lock, or not a backup.
    QStringList left = QDir(backups).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, QStringList({ "fresh.vaz.bak", "held.vaz.bak", "other.txt" }));
}

TEST(FrameBackupAge, OldByDayOfMonthWithoutTheYear)
{
    struct Case {
        QDate written;
        QDate today;
        bool old;
    };
    // Only month and day count. 3 June 2025 against 5 June 2026 is the same month and 5 - 3 = 2
    // days, short of 8, so it is kept; 20 June against 3 June gives -17 and is kept too.
    const Case cases[] = {
        { QDate(2026, 5, 25), QDate(2026, 6, 7), true },  // last month: from the 7th on
        { QDate(2026, 5, 25), QDate(2026, 6, 6), false },
        { QDate(2026, 5, 25), QDate(2026, 6, 1), false },
        { QDate(2026, 6, 3), QDate(2026, 6, 11), true },  // this month: 8 days later
        { QDate(2026, 6, 3), QDate(2026, 6, 10), false },
        { QDate(2025, 6, 3), QDate(2026, 6, 5), false },  // a year ago, same month
        { QDate(2026, 6, 20), QDate(2026, 6, 3), false },  // "from the future"
    };
    for (const Case& c : cases)
        EXPECT_EQ(TMainForm::IsOldBackup(c.written, c.today), c.old)
            << c.written.toString(Qt::ISODate).toStdString() << " " << c.today.toString(Qt::ISODate).toStdString();
}

TEST_F(FrameStartupTest, CloseQueryOffersTheErrorReportOnlyWithLogsReportingOnAndANetwork)
{
    struct Case {
        bool log;
        const char* setting;  // null: no Configuration.ini
        bool network;
        bool offered;
    };
    // The first row meets all three conditions with no setting at all, so reporting is on by
    // default. The rows with nothing offered each take away a single condition.
    const Case cases[] = {
        { true, nullptr, true, true },
        { true, "TRUE", true, true },
        { true, "false", true, false },
        { true, "no", true, false },
        { true, nullptr, false, false },
        { false, nullptr, true, false },
    };
    for (const Case& c : cases) {
        // Log folder and configuration are removed at the start of each round, or the previous
        // case would decide this one.
        QDir(UserFolder + "/Exception").removeRecursively();
        QFile::remove(ConfigurationFileName());
        if (c.log) {
            ASSERT_TRUE(QDir().mkpath(UserFolder + "/Exception"));
            touch(UserFolder + "/Exception/NotMainForm.log");
        }
        // With a null setting the file is not written at all, which is a different case from a
        // file that says TRUE.
        if (c.setting) {
            platform::TIniFile config(ConfigurationFileName());
            config.WriteString("Common", "ErrorReport", c.setting);
            ASSERT_TRUE(config.UpdateFile());
        }
        TMainForm frame;
        QString shown;
        // Notes the class of the dialog the frame wants to show and declines it, so nothing waits
        // for a user.
        frame.ExecModal = [&](QDialog& dialog) {
            shown = dialog.metaObject()->className();
            return int(QDialog::Rejected);
        };
        // Replaces the network check, so the outcome does not depend on the machine running the
        // test.
        frame.NetworkAlive = [&] { return c.network; };
        frame.FormCloseQuery();
        // If no dialog came up, the name is still empty and the comparison is false, which is what
        // the rows without an offer expect.
        EXPECT_EQ(shown == "TExceptionReportForm", c.offered) << (c.setting ? c.setting : "none") << c.log
                                                            << c.network;
    }
}
