#include "viewer/MainForm.h"
#include "viewer/ToolWindowPlaces.h"

#include "viewer/MainFormDetail.h"
#include "viewer/AutosaveMinutes.h"
#include "viewer/CaptureData.h"

#include "colour/ColorBooks.h"
#include "colour_controls/DTPColorLibrary_F.h"
#include "colour_controls/UserColor_F.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/ExceptionReport.h"
#include "foundation/ExceptionReportForm.h"
#include "foundation/FileHistory.h"
#include "foundation/LumoraApplication.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "foundation/StatusBar.h"
#include "foundation/StatusProgress.h"
#include "foundation/Tablet.h"
#include "imaging/SarvikRandom.h"
#include "platform/IniFile.h"
#include "platform/NetworkAlive.h"
#include "viewer/FrameTools.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <ctime>
#include <new>
#include <stdexcept>

TMainForm* MainForm = nullptr;
TFrameTools FrameTools;

namespace {

constexpr int HistoryEntries = 8;
constexpr int ProgressPanel = 4;

// Raised by a start-up step that cannot make its object.
struct TStartupFailure {
    TMessageCode code;
    int line;
};

QString statusFile() { return UserDezudezFile(QStringLiteral("status.ini")); }

} // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    MainForm = this;
    ExecModal = [](QDialog& dialog) {
        const int result = dialog.exec();
        // A list the dialog left open (the name box's completions, when Enter
        // accepted the typed name) would take the next click anywhere.
        for (int guard = 0; guard < 8 && QApplication::activePopupWidget(); ++guard)
            QApplication::activePopupWidget()->close();
        return result;
    };
    NetworkAlive = platform::IsNetworkAlive;
    BuildControls();

    // A screen smaller than 1280 x 1024 scrolls the client area.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->size() : QSize(1280, 1024);
    const bool scroll = screenSize.width() < 1280 || screenSize.height() < 1024;
    const Qt::ScrollBarPolicy policy = scroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    ClientArea->setHorizontalScrollBarPolicy(policy);
    ClientArea->setVerticalScrollBarPolicy(policy);
    resize(screen ? screen->availableGeometry().size() : screenSize);
    setAcceptDrops(true);

    FormCreate();
}

TMainForm::~TMainForm()
{
    // Document windows still open go first: they call back into the frame.
    // Each leaves the workspace before it is freed, as a closed one does:
    // what its design's teardown runs (the tool palette's refresh) looks
    // through the frame's widgets, which must not hold a half-freed one.
    if (ClientArea) {
        const QList<QMdiSubWindow*> windows = ClientArea->subWindowList();
        for (QMdiSubWindow* window : windows) {
            ClientArea->removeSubWindow(window);
            delete window;
        }
    }
    FormDestroy();
    if (MainForm == this)
        MainForm = nullptr;
}

// ---- create handler ----------------------------------------------------------

void TMainForm::Created(std::function<void()> release) { releases_.push_back(std::move(release)); }

void TMainForm::ReleaseCreated()
{
    while (!releases_.empty()) {
        std::function<void()> release = std::move(releases_.back());
        releases_.pop_back();
        release();
    }
}

void TMainForm::FailStartup(TMessageCode code, int line) { throw TStartupFailure { code, line }; }

void TMainForm::FormCreate()
{
    // First: whatever escapes a handler from here on leaves its record.
    LumoraApplication::TExceptionReporter previous = LumoraApplication::SetExceptionReporter(ReportException);
    Created([previous] { LumoraApplication::SetExceptionReporter(previous); });
    try {
        DeleteTemporaryFiles();
        DeleteOldBackups();

        if (FrameTools.ActionManager) {
            ActionManager = FrameTools.ActionManager(*this);
            if (ActionManager)
                Created([this] {
                    ActionManager->SetEnabled(false);
                    ActionManager.reset();
                });
        }
        WireApplicationEvents();

        MessageStrings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Message"));
        CommonStrings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Common"));
        StringTable.LoadStrings(BinDezudezFolder, LanguageName, QStringLiteral("Main"));

        ProgramFont = std::make_unique<QFont>();
        Created([] { ProgramFont.reset(); });
        ReadStatusSettings();
        StartMemoryMonitor();

        Tablet = new TTablet();
        if (Tablet->Open(this, RegistryRoot)) {
            Created([] {
                delete Tablet;
                Tablet = nullptr;
            });
        } else {
            delete Tablet;
            Tablet = nullptr;
        }

        Created([] { FreeColorBooks(); });
        QStringList unopenedBooks;
        try {
            unopenedBooks = CreateColorBooks(ColorFolder);
        } catch (const std::exception&) {
            FailStartup(ErrNoMemory, __LINE__);
        }
        // The program starts without a book whose file cannot be opened.
        for (const QString& path : unopenedBooks)
            ShowMessageCode(WarnColourBookUnopened, mbOK, QDir::toNativeSeparators(path));

        ToolPlaces = new TToolWindowPlaces(*this, UserDezudezFile(QStringLiteral("Windows.ini")));
        CreateToolWindows();
        ToolPlaces->SetPalette(ToolWindows.MainMenu);

        StatusProgress = new TStatusProgress(StatusBar, ProgressPanel);
        Created([] {
            delete StatusProgress;
            StatusProgress = nullptr;
        });
        FileHistory = new TFileHistory(UserDezudezFile(QStringLiteral("Main.ini")), HistoryEntries,
            [this](const QString& dir, const QString& name, int32_t type, uint16_t bitsPerPixel) {
                OpenFile(dir, name, uint8_t(type), bitsPerPixel);
            },
            this, FReopenItem);
        Created([] {
            delete FileHistory;
            FileHistory = nullptr;
        });

        StartupState = 1;
        SaveMode = 2;
        ClipboardFormatName = QStringLiteral("application/x-lumora");
        ClipboardFormat = 1;  // the MIME type needs no registration
        TSarvikRandom::SetSeed(uint32_t(std::clock()));
        ApplyProgramFont(StatusBar);
        // The tab captions are shortened by their width in this font.
        ApplyProgramFont(rztabctrlCanvas);
        setWindowTitle(ApplicationTitle);
        SetMenuCaptions();

        FocusSink = new QWidget(this);
        FocusSink->setObjectName(QStringLiteral("FocusSink"));
        FocusSink->setFocusPolicy(Qt::StrongFocus);
        FocusSink->setGeometry(0, 0, 0, 0);
        releases_.clear();  // from here on FormDestroy releases
    } catch (const TStartupFailure& failure) {
        ReleaseCreated();
        startupFailed_ = true;
        StartupState = 0;
        WriteErrorLog(failure.code, FrameLogSource, QStringLiteral("TMainForm::FormCreate"), failure.line);
        ShowMessageCode(failure.code, mbOK);
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    } catch (const std::bad_alloc&) {
        ReleaseCreated();
        startupFailed_ = true;
        StartupState = 0;
        WriteErrorLog(ErrNoMemory, FrameLogSource, QStringLiteral("TMainForm::FormCreate"), __LINE__);
        ShowMessageCode(ErrNoMemory, mbOK);
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
}

void TMainForm::ReadStatusSettings()
{
    const QString path = statusFile();
    ReadDefaultFont(path, *ProgramFont, QStringLiteral("Font"));
    const platform::TIniFile status(path);
    AutoSave = status.ReadBool(QStringLiteral("AutoSave"), QStringLiteral("Check"), false);
    if (AutoSave)
        AutosaveTimer->setInterval(AutosaveMinutesOf(status) * 60000);
    AutoSaveJpeg = status.ReadBool(QStringLiteral("AutoSave"), QStringLiteral("JPG"), false);
    VectorMode = status.ReadInteger(QStringLiteral("VectorForm"), QStringLiteral("VectorMode"), 0);
    PenAndFullView = status.ReadBool(QStringLiteral("MenuView"), QStringLiteral("PenAndFullView"), false);
}

QWidget* TMainForm::CreateToolWindow(const std::function<QWidget*(TMainForm&)>& factory, QPointer<QWidget>& slot)
{
    if (!factory)
        return nullptr;
    QWidget* window = factory(*this);
    if (!window)
        FailStartup(ErrCreateWindow, __LINE__);
    slot = window;
    Created([&slot] {
        delete slot.data();
        slot = nullptr;
    });
    WatchClosing(window);
    return window;
}

void TMainForm::CreateToolWindows()
{
    CreateToolWindow(FrameTools.MainMenuForm, ToolWindows.MainMenu);
    CreateToolWindow(FrameTools.FullViewForm, ToolWindows.FullView);
    CreateToolWindow(FrameTools.PenManagerForm, ToolWindows.PenManager);
    if (PenAndFullView && FrameTools.PenAndNaviTabForm) {
        VPenandFullviewItem->setChecked(true);
        QWidget* host = FrameTools.PenAndNaviTabForm(*this, ToolWindows.PenManager, ToolWindows.FullView);
        if (!host)
            FailStartup(ErrCreateWindow, __LINE__);
        ToolWindows.PenAndNaviTab = host;
        Created([this] { delete ToolWindows.PenAndNaviTab.data(); });
        WatchClosing(host);
        host->setVisible(true);
    }
    CreateToolWindow(FrameTools.PaletteForm, ToolWindows.Palette);
    if (QWidget* layer = CreateToolWindow(FrameTools.LayerForm, ToolWindows.Layer))
        layer->hide();
    // Tool windows take input only while a document is open.
    for (QWidget* window : { ToolWindows.FullView.data(), ToolWindows.PenManager.data(), ToolWindows.Palette.data(),
             ToolWindows.Layer.data() })
        if (window)
            window->setEnabled(false);
}

void TMainForm::WatchClosing(QWidget* window) { window->installEventFilter(this); }

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shown_ || startupFailed_)
        return;
    shown_ = true;
    // The tool windows come up with the frame; the layer window waits to be
    // asked. They are mapped after the frame itself: a window manager takes a
    // window as transient for the frame only when the frame is already on
    // screen, and only a transient stays above the frame when it is raised.
    QMetaObject::invokeMethod(this, [this] {
        for (QWidget* window : { ToolWindows.MainMenu.data(), ToolWindows.FullView.data(),
                 ToolWindows.PenManager.data(), ToolWindows.Palette.data() })
            if (window && window->isWindow())
                window->show();
    }, Qt::QueuedConnection);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // A tool window that closes tells the frame, which refreshes its menus.
    if (event->type() == QEvent::Close && watched != this)
        QMetaObject::invokeMethod(this, [this] { UpdateMenuItems(); }, Qt::QueuedConnection);
    return QMainWindow::eventFilter(watched, event);
}

// ---- destruction -------------------------------------------------------------

void TMainForm::FormDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    if (startupFailed_)
        return;  // the failure path released everything already
    if (ToolPlaces)
        ToolPlaces->Save();
    CaptureList.clear();
    delete FileHistory;
    FileHistory = nullptr;
    delete StatusProgress;
    StatusProgress = nullptr;
    delete UserColorLibForm;
    UserColorLibForm = nullptr;
    for (QPointer<QWidget>* window : { &ToolWindows.Palette, &ToolWindows.PenManager, &ToolWindows.PenAndNaviTab }) {
        delete window->data();
        *window = nullptr;
    }
    FreeColorBooks();
    delete Tablet;
    Tablet = nullptr;
    ProgramFont.reset();
    disconnect(focusConnection_);
    disconnect(stateConnection_);
    if (ActionManager) {
        ActionManager->SetEnabled(false);
        ActionManager.reset();
    }
    delete FocusSink;
    FocusSink = nullptr;
    // The tool palette, the overview and the layer window go with the frame.
}

// ---- close query -------------------------------------------------------------

void TMainForm::FormCloseQuery()
{
    if (!TExceptionReportForm::ShouldOfferReport(NetworkAlive))
        return;
    TExceptionReportForm report(this);
    ExceptionReportForm = &report;
    ExecModal(report);
    ExceptionReportForm = nullptr;
}

namespace {

std::vector<TMainImageForm*> documentWindowsOf(const TMainForm& frame)
{
    std::vector<TMainImageForm*> windows;
    for (int i = 0; i < frame.MDIChildCount(); ++i)
        if (auto* window = qobject_cast<TMainImageForm*>(frame.MDIChildren(i)))
            windows.push_back(window);
    return windows;
}

void forgetSaveAnswers(const TMainForm& frame)
{
    for (TMainImageForm* window : documentWindowsOf(frame))
        window->SaveAnswered = false;
}

} // namespace

bool TMainForm::AskToSaveDocuments()
{
    if (Hooks::VectorEngine().ToolWindowExists() && !Hooks::VectorEngine().ApplyVectorsToImage())
        return false;
    if (!Hooks::ToolPalette().CloseActiveTool(true))
        return false;
    for (TMainImageForm* window : documentWindowsOf(*this)) {
        if (!window->Modified)
            continue;
        // The design asked about is the one in front.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
            ClientArea->setActiveSubWindow(sub);
        if (!window->AskToSave()) {
            forgetSaveAnswers(*this);
            return false;
        }
    }
    return true;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // A modified order sheet is asked about first; a save that did not
    // happen keeps the frame open.
    if (FrameTools.LumWorkCloseQuery && !FrameTools.LumWorkCloseQuery(*this)) {
        event->ignore();
        return;
    }
    // So are colour library entries and book edits not saved yet.
    if ((UserColorLibForm && !UserColorLibForm->MayDropEntries())
        || (DTPColorLibraryForm && !DTPColorLibraryForm->MayDropEdits())) {
        event->ignore();
        return;
    }
    // Every design is asked about first, so a Cancel closes none; one that
    // still stays open keeps the frame open with it.
    if (AskToSaveDocuments())
        ClientArea->closeAllSubWindows();
    forgetSaveAnswers(*this);
    if (MDIChildCount() > 0) {
        event->ignore();
        return;
    }
    FormCloseQuery();
    QMainWindow::closeEvent(event);
}

// ---- document windows --------------------------------------------------------

namespace {

// The widget a sub-window holds, or none. A sub-window that is being
// destroyed is still listed by the area but is no QMdiSubWindow any more.
QWidget* liveWidget(QMdiSubWindow* window)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(static_cast<QObject*>(window));
    return sub ? sub->widget() : nullptr;
}

} // namespace

int TMainForm::MDIChildCount() const
{
    int count = 0;
    for (QMdiSubWindow* window : ClientArea->subWindowList(QMdiArea::CreationOrder))
        if (liveWidget(window))
            ++count;
    return count;
}

QWidget* TMainForm::MDIChildren(int index) const
{
    int i = 0;
    for (QMdiSubWindow* window : ClientArea->subWindowList(QMdiArea::CreationOrder)) {
        QWidget* widget = liveWidget(window);
        if (!widget)
            continue;
        if (i++ == index)
            return widget;
    }
    return nullptr;
}

QWidget* TMainForm::ActiveMDIChild() const
{
    QMdiSubWindow* window = ClientArea->activeSubWindow();
    return window ? window->widget() : nullptr;
}

void TMainForm::AddDocumentWindow(QWidget* window)
{
    if (!window)
        return;
    QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (!sub || sub->mdiArea() != ClientArea) {
        sub = ClientArea->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // The window menu's own keys (Ctrl+F4, Ctrl+W) would clash with the
        // shortcut set, which closes a design by its own key.
        if (QMenu* menu = sub->systemMenu())
            for (QAction* action : menu->actions())
                action->setShortcuts({});
    }
    // Held as a plain object: the sub-window may itself be half destroyed
    // (it destroys the document window it holds) when this runs.
    QPointer<QObject> frameOfWindow(sub);
    connect(window, &QObject::destroyed, this, [this, window, frameOfWindow] {
        DeleteCanvasTab(window);
        auto* frame = qobject_cast<QMdiSubWindow*>(frameOfWindow.data());
        if (frame && !frame->widget())
            frame->deleteLater();
        QMetaObject::invokeMethod(this, &TMainForm::DocumentWindowDestroyed, Qt::QueuedConnection);
    });
    sub->show();
    ClientArea->setActiveSubWindow(sub);
}
