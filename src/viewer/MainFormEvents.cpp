// The frame's application-wide events, its timers and the clean-up of files
// an earlier run left behind.
#include "viewer/MainForm.h"

#include "foundation/Configuration.h"
#include "foundation/EditorHelpers.h"
#include "foundation/StatusBar.h"
#include "foundation/Tablet.h"
#include "platform/ProcessTempFolder.h"
#include "viewer/FrameTools.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QStatusTipEvent>
#include <QTimer>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr int HintPanel = 4;
constexpr int CommandHintMilliseconds = 8000;

// Open for reading and writing with nobody else holding it.
bool isFree(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

void deleteFiles(const QString& folder, const QString& pattern, const std::function<bool(const QFileInfo&)>& old)
{
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList({ pattern }, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries)
        if (!old || old(entry))
            QFile::remove(entry.absoluteFilePath());  // one in use stays
}

// The hint of the control under the mouse, in any window of the program,
// reaches the frame as a status tip: its status tip, else its tool tip.
class THintWatcher : public QObject {
public:
    explicit THintWatcher(QWidget& frame) : QObject(&frame), frame_(frame) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Enter && type != QEvent::Leave) || !watched->isWidgetType())
            return false;
        // Entering runs from the window down to the control under the
        // mouse, so the innermost control's hint is the one that stays.
        QString hint;
        if (type == QEvent::Enter) {
            const auto* widget = static_cast<QWidget*>(watched);
            hint = widget->statusTip().isEmpty() ? widget->toolTip() : widget->statusTip();
        }
        QStatusTipEvent tip(hint);
        QCoreApplication::sendEvent(&frame_, &tip);
        return false;
    }

private:
    QWidget& frame_;
};

} // namespace

// ---- leftover files ----------------------------------------------------------

bool TMainForm::IsOldBackup(const QDate& written, const QDate& today)
{
    if (written.month() == today.month())
        return written.day() + 7 < today.day();
    return today.day() > 6;
}

void TMainForm::DeleteTemporaryFiles()
{
    // Only ever inside our own private temporary folder: the folders of
    // instances that died, never those of a running one, and the files
    // versions before the per-process folders left loose in it.
    platform::RemoveDeadProcessFolders();
    deleteFiles(TempFolder, QStringLiteral("*.tub"), {});
    deleteFiles(TempFolder, QStringLiteral("*.undo"), {});
}

void TMainForm::DeleteOldBackups()
{
    if (UserFolder.isEmpty())
        return;
    const QDate today = QDate::currentDate();
    deleteFiles(UserFolder + QStringLiteral("/Backup"), QStringLiteral("*.bak"), [today](const QFileInfo& entry) {
        return isFree(entry.absoluteFilePath()) && IsOldBackup(entry.lastModified().date(), today);
    });
}

// ---- application events ------------------------------------------------------

void TMainForm::WireApplicationEvents()
{
    stateConnection_ = connect(qApp, &QGuiApplication::applicationStateChanged, this,
        &TMainForm::ApplicationStateChanged);
    focusConnection_ = connect(qApp, &QApplication::focusChanged, this, &TMainForm::FocusChanged);
    qApp->installEventFilter(new THintWatcher(*this));
}

void TMainForm::ApplicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive) {
        if (Tablet)
            Tablet->Overlap();
        if (auto* document = qobject_cast<TMainImageForm*>(ActiveMDIChild()))
            document->FormActivate();
        if (ActionManager)
            ActionManager->SetActive(!Hooks::ToolPalette().VectorEditMode());
    } else if (ActionManager) {
        ActionManager->SetActive(false);
    }
}

void TMainForm::FocusChanged(QWidget*, QWidget* now)
{
    if (!ActionManager || !now || !now->hasFocus())
        return;
    // Typed keys go to an edit field or to the text being edited on the
    // canvas, not to the shortcut set.
    const bool field = IsEditorFocused(now);
    ActionManager->SetFieldFocused(field);
    ActionManager->SetActive(!field && !Hooks::ToolPalette().VectorEditMode());
}

void TMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

// A command's message stays a few seconds: a control's tip shows over it
// meanwhile, and the empty tip of a menu or control the mouse leaves brings
// it back instead of a blank panel.
void TMainForm::ShowHint(const QString& text)
{
    commandHint_ = text;
    commandHintUntil_ = QDeadlineTimer(CommandHintMilliseconds);
    showHintText(text);
}

void TMainForm::showHintText(const QString& text)
{
    if (!StatusBar || StatusBar->Panels.size() <= size_t(HintPanel))
        return;
    StatusBar->Panels[HintPanel].Text = text;
    StatusBar->update();
}

bool TMainForm::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowBlocked:  // a modal dialog begins: no shortcuts meanwhile
        if (ActionManager)
            ActionManager->SetEnabled(false);
        break;
    case QEvent::WindowUnblocked:
        if (ActionManager) {
            ActionManager->SetEnabled(true);
            if (Hooks::ToolPalette().VectorEditMode())
                ActionManager->SetActive(false);
        }
        break;
    case QEvent::StatusTip: {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        showHintText(tip.isEmpty() && !commandHintUntil_.hasExpired() ? commandHint_ : tip);
        return true;
    }
    default:
        break;
    }
    return QMainWindow::event(event);
}

// ---- timers ------------------------------------------------------------------

void TMainForm::Timer200msTimer()
{
    if (MainImageForm)
        MainImageForm->ShowCursorPosition();
    if (FrameTools.TextCursorTimer)
        FrameTools.TextCursorTimer();
}

void TMainForm::Timer1000msTimer()
{
    if (MainImageForm)
        MainImageForm->UpdateWorkAreaOutline();
    // A page or undo copy can fail outside any command (a repaint pages a
    // tile in); it is told between strokes, never under a held button or
    // over another window's question.
    if (QApplication::mouseButtons() == Qt::NoButton && !QApplication::activeModalWidget())
        for (int i = 0; i < MDIChildCount(); ++i)
            if (auto* design = qobject_cast<TMainImageForm*>(MDIChildren(i)))
                design->ReportWorkFileError();
}

void TMainForm::AutosaveTimerTimer()
{
    // The timer goes on ticking while the autosave asks for a name: one
    // autosave at a time.
    if (!AutoSave || !MainImageForm || autosaving_)
        return;
    // A stroke or drag under way on the design, or another window's
    // question: the save (and any question of its own) waits until it is
    // over, looked at again every second.
    if (MainImageForm->ButtonHeldOnCanvas() || QApplication::activeModalWidget()) {
        if (!autosaveWaiting_) {
            autosaveWaiting_ = true;
            QTimer::singleShot(1000, this, [this] {
                autosaveWaiting_ = false;
                AutosaveTimerTimer();
            });
        }
        return;
    }
    const QScopedValueRollback<bool> running(autosaving_, true);
    MainImageForm->AutoSave();
}

// Keys nothing else took (the focus control's, the document windows') are
// the active canvas's.
void TMainForm::keyPressEvent(QKeyEvent* event)
{
    if (!MainImageForm) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    MainImageForm->CanvasKeyDown(event->key(), event->modifiers());
    event->accept();
}
