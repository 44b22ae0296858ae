// The frame window: the one main window holding the document windows, the
// menus, the status bar, the canvas tabs and the tool windows.
//
// Start-up runs in the create handler, one step after another; each object a
// step makes is recorded with its release, so a failing step releases what
// exists, last made first, and the program ends. StartupState gates the menu
// refresh (0 until the create handler finished) and the one open of the
// command-line file (1 until the first activation).
#pragma once

#include "filemanager/FileManagerForm.h"
#include "foundation/CanvasSize.h"
#include "foundation/FileHistory.h"
#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QMainWindow>
#include <QKeySequence>
#include <QMdiArea>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TToolWindowPlaces;
class IFrameShortcuts;
class QAction;
class QDate;
class QDialog;
class QFileDialog;
class QFrame;
class QLabel;
class QPainter;
class QMdiSubWindow;
class QMenu;
class QTabBar;
class QTimer;
class TMainImageForm;
class TStatusBar;


class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // ---- start-up and shutdown ----
    void FormActivate();
    void FormResize();
    // The frame never refuses to close; this asks the order sheet and offers
    // the error report.
    void FormCloseQuery();
    // The close question of every modified design, before any closes: false
    // (every design left open, the answers forgotten) when one is cancelled.
    bool AskToSaveDocuments();
    void FormDestroy();
    // True when the create handler failed: the frame is empty and the program ends.
    bool StartupFailed() const { return startupFailed_; }

    // ---- opening files ----
    void OpenFile(const QString& dir, const QString& name, uint8_t fileType, uint16_t bitsPerPixel);
    TMessageCode FMOnRead(bool convert, const TFMReadParameter& parameter);
    // The design window already showing the 3D design file dir/name
    // (".t3d") at the colour depth asked for (8, or full colour), made the
    // active one; false when no window shows it so, or for other files.
    bool ActivateOpenDesign(const QString& dir, const QString& name, uint16_t bitsPerPixel);
    QString TypeToExtension(const QString& name, uint8_t fileType) const;
    // A second start's copy-data record: opens the file as OpenPath does.
    void WMCopyData(uint32_t dwData, const QString& path);
    // The design's close was given up (Cancel, or its save failed): a second
    // start's file waiting for that close is not opened.
    void CloseQuestionGivenUp(const TMainImageForm* design);
    // A file named outside the program (command line, second start): opened
    // when the program opens its kind, else the user is told why not.
    void OpenPath(const QString& path);
    // Files dropped on the frame, full paths in the order given.
    void WMDropFiles(const QStringList& paths);
    // A document window is gone: refresh the menus and follow the active child.
    void DocumentWindowDestroyed();
    void UpdateMenuItems(QObject* sender = nullptr);
    // The status bar's hint panel tells what a command did.
    void ShowHint(const QString& text);
    // Bits per pixel the loader is asked for, by type code: 8 and 24 for the
    // program's own kinds, the container header's depth for ".pil" and the
    // version-240 layout (25, 26), otherwise what the imaging kit reports (0
    // when it cannot read the file, so nothing opens).
    static uint16_t BitsPerPixelOfFile(const QString& path, uint8_t fileType);
    // The first command-line argument, opened at the first activation.
    QString CommandLineFile;

    // ---- file commands ----
    void FNewCanvas256ItemClick();
    void FNewCanvasFullItemClick();
    // A new design of the size, resolution and depth, without the New
    // dialog (a library piece of its own); none, after the message, when
    // it cannot be made.
    TMainImageForm* NewDesignOfSize(int32_t width, int32_t height, int dpi, int bitsPerPixel);
    // A new design holding a raster library item at the depth asked for,
    // read into its tiles; none, after the message, when it cannot be made.
    TMainImageForm* OpenLibraryItem(const QString& path, int bitsPerPixel);
    // A new unnamed design of the size record and depth for a tool that hands
    // back its result: the active tool stays open. None when it cannot be
    // made, with the code that says why (nothing shown).
    TMainImageForm* NewResultCanvas(CanvasSizeInfo& size, int bitsPerPixel, TMessageCode& code);
    void VLibraryItemClick();
    void MotiveLoadClick();
    // View > WorkArea > Load: shows or hides the work-area list; the check
    // mark follows the window.
    void ReOpen1Click();
    void FManagerItemClick();
    // File > Save: the active design through the Save dialog when it has
    // no file yet, else backed up and written over.
    void FSaveItemClick();
    // File > Save As: the active design under a name chosen in the Save
    // dialog, in the program's own format for its depth.
    void FSaveAsItemClick();
    void FCloseItemClick();
    // Printing and scanning on the active design, and their set-ups.
    void FPrintingItemClick();
    void FPrinterSetupItemClick();
    void FScanningItemClick();
    void FScannerSetupItemClick();
    void FExitItemClick();
    // Help > Education: a training movie of the design, weave or knit folder.
    void education(const QString& movie);
    void educationweave(const QString& movie);
    void educationknit(const QString& movie);
    // The active design scaled to a new size and resolution / its canvas
    // extended or cut; either drops the history of every layer.
    void FResizeCanvasItemClick();
    void FEnlargeCanvasItemClick();
    // The active design's vector objects drawn into its current layer.
    void FRasterizeItemClick();
    // The program font, chosen, kept in "Configuration.ini" and applied to
    // the open windows.
    void FFontItemClick();
    // Window > Arrange Icons: the minimised document windows in rows along
    // the bottom of the client area.
    void ArrangeIcons();
    // The frame commands of the shortcut set; false for a command it does not run.
    bool ExecuteShortcut(const QString& category, const QString& caption);
    // The key the shortcut set gives a command (category, caption), empty
    // for none; the menus show it beside the items that run the command.
    std::function<QKeySequence(const QString& category, const QString& caption)> ShortcutKeyOf;
    void ShowMenuShortcuts();

    // ---- edit and view commands ----
    // One history step back / forward on the active design, after closing
    // the active tool.
    void EUndoItemClick();
    void ERedoItemClick();
    // Cut, copy and paste of the active design.
    void ECutItemClick();
    // Edit > HotKey: the shortcut editor.
    void miHotKeyClick();
    void ECopyItemClick();
    void EPasteItemClick();
    // The Capture menu on CaptureList: a new piece is the active design's
    // work area. Delete All first closes the active tool (which may hold a
    // piece), then frees every user piece.
    void COverwriteItemClick();
    void CInsertItemClick();
    void CDeleteAllItemClick();
    // Shows the captured pieces in the modal capture edit window.
    void CEditItemClick();
    void UpdateCaptureItems();
    // The Image menu: each filter runs on the work area's bounding rectangle
    // (or the whole image) of the active design through the filter dialog;
    // edge enhance runs without one. Oilify and Underlay stay disabled.
    void IIntensityDetectItemClick();
    void ISolarizeItemClick();
    void IEPosterizeItemClick();
    void IEMosaicItemClick();
    void IEAverageItemClick();
    void IEMedianItemClick();
    void IESharpenItemClick();
    void IEAddNoiseItemClick();
    void IEEmbossItemClick();
    void IEEdgeEnhanceItemClick();
    void ISGradientItemClick();
    void ISLaplacianItemClick();
    void ISSobelItemClick();
    void ISPrewittItemClick();
    void ISShiftandDifferenceItemClick();
    void ISLineSegmentItemClick();
    void GrayScaleItemClick();
    void IEOilifyItemClick() {}
    void IEUnderlayItemClick() {}
    void UpdateImageItems();
    // Each shows or hides its tool window as the item's check mark says.
    void VPenItemClick();
    void VFullViewItemClick();
    void VPaletteItemClick();
    void VMainMenuItemClick();
    void VLayerItemClick();
    // Builds the tab host of the pen window and the overview, or dissolves
    // it, leaving both as tool windows of their own, shown. While the host
    // exists the Pen and Full View items only show whether their tab is up.
    void VPenandFullviewItemClick();
    // Hides the canvas tab bar, or shows it rebuilt from the open designs.
    void VCanvasTabItemClick();
    void VLumWorkClick();
    // A change of the screens: the colour combo windows are arranged anew.
    void WMDisplayChange();
    // The mouse wheel over a document window: the active tool of the
    // grouping workspace or the colour combo takes it, else the active
    // design scrolls up by delta (120 a notch).
    void FormMouseWheel(Qt::KeyboardModifiers shift, int delta);

    // ---- canvas tabs ----
    void AddCanvasTab(QWidget* window, const QString& text);
    void UpdateCanvasTab(QWidget* window, const QString& text, bool modified);
    void SelectCanvasTab(QWidget* window);
    void DeleteCanvasTab(QWidget* window);
    static constexpr int CanvasTabWidth = 120;
    static constexpr uint32_t ModifiedTabColor = 0xFFE2C4;  // COLORREF
    // The caption a tab shows for text: cut with "..." when wider than 80 pixels.
    QString CanvasTabCaption(const QString& text) const;

    // ---- document windows ----
    int MDIChildCount() const;
    QWidget* MDIChildren(int index) const;
    QWidget* ActiveMDIChild() const;
    // Puts a new document window into the frame (when it is not there yet)
    // and makes it the active child.
    void AddDocumentWindow(QWidget* window);
    QMdiArea* ClientArea = nullptr;

    // Set while the selection tool runs.
    uint8_t SelectionToolRunning = 0;

    // ---- state ----
    // The program's file history, for the windows that reach it through the frame.
    static inline TFileHistory*& FileHistory = ::FileHistory;
    int32_t StartupState = 0;
    bool AutoSave = false;
    TStringTable StringTable;  // section "Main"
    int32_t BeepSetting = 0;
    uint32_t ClipboardFormat = 0;
    QString ClipboardFormatName;
    uint8_t SaveMode = 0;
    int32_t VectorMode = 0;
    bool AutoSaveJpeg = false;
    bool PenAndFullView = false;  // "status.ini" [MenuView] PenAndFullView at start-up

    // ---- controls ----
    QMenu* FileItem = nullptr;
    QMenu* EditItem = nullptr;
    QMenu* CaptureItem = nullptr;
    QMenu* ImageItem = nullptr;
    QMenu* ImageEffectsItem = nullptr;
    QMenu* ImageSpatialFiltersItem = nullptr;
    QAction* IIntensityDetectItem = nullptr;
    QAction* ISolarizeItem = nullptr;
    QAction* IEPosterizeItem = nullptr;
    QAction* IEMosaicItem = nullptr;
    QAction* IEAverageItem = nullptr;
    QAction* IEMedianItem = nullptr;
    QAction* IESharpenItem = nullptr;
    QAction* IEAddNoiseItem = nullptr;
    QAction* IEEmbossItem = nullptr;
    QAction* IEUnderlayItem = nullptr;
    QAction* IEEdgeEnhanceItem = nullptr;
    QAction* IEOilifyItem = nullptr;
    QAction* ISGradientItem = nullptr;
    QAction* ISLaplacianItem = nullptr;
    QAction* ISSobelItem = nullptr;
    QAction* ISPrewittItem = nullptr;
    QAction* ISShiftandDifferenceItem = nullptr;
    QAction* ISLineSegmentItem = nullptr;
    QAction* GrayScaleItem = nullptr;
    QMenu* ViewItem = nullptr;
    QMenu* WindowItem = nullptr;
    QMenu* HelpItem = nullptr;
    QAction* FNewCanvas256Item = nullptr;
    QAction* FNewCanvasFullItem = nullptr;
    QAction* FManagerItem = nullptr;
    QAction* FSaveItem = nullptr;
    QAction* FSaveAsItem = nullptr;
    QMenu* FReopenItem = nullptr;
    QAction* FCloseItem = nullptr;
    QAction* FScannerSetupItem = nullptr;
    QAction* FScanningItem = nullptr;
    QAction* FResizeCanvasItem = nullptr;
    QAction* FEnlargeCanvasItem = nullptr;
    QAction* FFontItem = nullptr;
    QAction* FRasterizeItem = nullptr;
    QAction* ImageVectorizer = nullptr;  // disabled in a build without the vectorizer
    QAction* VN3DItem = nullptr;  // the 3D manager is not in this version
    QAction* FPrinterSetupItem = nullptr;
    QAction* FPrintingItem = nullptr;
    QAction* FEnvironmentItem = nullptr;  // the environment preferences
    QAction* FExitItem = nullptr;
    QAction* EUndoItem = nullptr;
    QAction* miHotKey = nullptr;
    QAction* ERedoItem = nullptr;
    QAction* ECutItem = nullptr;
    QAction* ECopyItem = nullptr;
    QAction* EPasteItem = nullptr;
    QAction* COverwriteItem = nullptr;
    QAction* CInsertItem = nullptr;
    QAction* CDeleteAllItem = nullptr;
    QAction* CEditItem = nullptr;
    QAction* VPenItem = nullptr;
    QAction* VFullViewItem = nullptr;
    QAction* VPaletteItem = nullptr;
    QAction* VMainMenuItem = nullptr;
    QAction* VLayerItem = nullptr;
    QAction* VStatusBarItem = nullptr;
    QAction* VCanvasTabItem = nullptr;
    QAction* VPenandFullviewItem = nullptr;
    QAction* VLumWork = nullptr;
    // View > Library opens the item library. View > Motive > Load shows the
    // motif library while it is checked; meanwhile the mouse wheel leaves
    // the canvas where it is.
    QAction* VLibraryItem = nullptr;
    QMenu* WorkArea1 = nullptr;
    QAction* Save = nullptr;  // no behaviour: hidden
    QAction* DeleteAll1 = nullptr;  // no behaviour: hidden
    QAction* ReOpen1 = nullptr;
    QMenu* Motive1 = nullptr;
    QAction* MotiveLoad = nullptr;
    QAction* WCascadeItem = nullptr;
    QAction* WTileItem = nullptr;
    QAction* WArrangeItem = nullptr;
    QAction* WMinimizeItem = nullptr;
    QAction* HAboutItem = nullptr;
    QMenu* Screencam1 = nullptr;
    TStatusBar* StatusBar = nullptr;
    QTabBar* rztabctrlCanvas = nullptr;
    QMenu* pumnCanvasTab = nullptr;
    QAction* mnitmCloseTab = nullptr;
    QAction* mnitmPrintTab = nullptr;
    QFrame* MemPanel = nullptr;
    QLabel* MemLabel1 = nullptr;
    QLabel* MemLabel2 = nullptr;
    QLabel* MemLabel3 = nullptr;
    // The logo in the last status panel; a click on it opens the home page
    // named in the settings (Common, HomePage).
    QLabel* rzurllblHomePage = nullptr;
    QImage imgLogo;
    QRect LogoRect;
    void StatusBarDrawPanel(QPainter& painter, int panel, const QRect& rect);
    void StatusBarMouseDown(const QPoint& at);
    void StatusBarMouseMove(const QPoint& at);
    QTimer* Timer50ms = nullptr;
    QTimer* Timer200ms = nullptr;
    QTimer* Timer1000ms = nullptr;
    QTimer* AutosaveTimer = nullptr;
    QTimer* MemoryTimer = nullptr;
    // The one Save dialog the saves share; made on first use.
    QFileDialog* GetSaveDialog();
    QFileDialog* SaveDialog = nullptr;
    QWidget* FocusSink = nullptr;

    // The tool windows made at start-up (none when not in this build).
    struct TToolWindows {
        QPointer<QWidget> MainMenu;  // tool palette
        QPointer<QWidget> FullView;  // overview
        QPointer<QWidget> PenManager;
        QPointer<QWidget> PenAndNaviTab;
        QPointer<QWidget> Palette;
        QPointer<QWidget> Layer;
    } ToolWindows;
    // Keeps the tool windows on screen and their places per user.
    TToolWindowPlaces* ToolPlaces = nullptr;
    std::unique_ptr<IFrameShortcuts> ActionManager;

    // Runs a modal dialog of the frame and returns its result; tests answer
    // the dialogs here.
    std::function<int(QDialog&)> ExecModal;
    // Whether the network is reachable, asked before the error report is offered.
    std::function<bool()> NetworkAlive;

    // Memory monitor: the low-memory notice shows while less than a tenth
    // of the memory is available.
    void StartMemoryMonitor();
    void MemoryTimerTimer();
    // Total and available memory in bytes; false when they cannot be read.
    // Reads /proc/meminfo unless a test puts its own in.
    std::function<bool(double& total, double& available)> MemoryProbe;
    static bool ReadMemoryInfo(double& total, double& available);

    // Timer ticks.
    void Timer200msTimer();
    void Timer1000msTimer();
    void AutosaveTimerTimer();

    // A "*.bak" file last written on `written` is old on `today`.
    static bool IsOldBackup(const QDate& written, const QDate& today);


protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void BuildControls();
    void BuildMenus();
    void BuildStatusBar();
    void BuildEducationMenu();
    // The training movies' items and submenus as the language names them.
    void SetEducationCaptions();
    void BuildImageMenu();
    // One filter command of the Image menu: kind 0..15 through the dialog.
    void RunFilterCommand(int kind);
    void BuildLogo();
    void WireDisplayChange();
    void SetMenuCaptions();
    void ReadStatusSettings();
    void CreateToolWindows();
    QWidget* CreateToolWindow(const std::function<QWidget*(TMainForm&)>& factory, QPointer<QWidget>& slot);
    void WatchClosing(QWidget* window);
    void WireApplicationEvents();
    void ApplicationStateChanged(Qt::ApplicationState state);
    void FocusChanged(QWidget* old, QWidget* now);

    // Start-up bookkeeping: what exists, and how it goes.
    void Created(std::function<void()> release);
    void ReleaseCreated();
    [[noreturn]] void FailStartup(TMessageCode code, int line);

    // Leftover files of an earlier run.
    void DeleteTemporaryFiles();
    void DeleteOldBackups();

    // The steps every open path shares.
    TMainImageForm* CreateDocumentWindow();
    void ReleaseDocumentWindow(TMainImageForm* window);
    void DeactivateActiveDocument();
    // Undoes the above when nothing was opened after all.
    void ReactivateActiveDocument();
    void CloseActiveTool(bool flag);
    void NewCanvas(int bitsPerPixel);
    void RebuildWindowMenu();
    void WCascadeItemClick();
    // Menu states that follow the open documents and the tool windows,
    // brought up to date as a menu opens.
    void UpdateFileItems();
    // File > Environment: the active tool closes, the preferences show, and
    // the settings they keep are read again, whether O.K or Cancel closed them.
    void FEnvironmentItemClick();
    void ReadEnvironmentSettings();
    void UpdateEditItems();
    void UpdateViewItems();
    void ShowToolWindow(QWidget* window, bool shown);
    // The document panels of the status bar (size, resolution, zoom,
    // position) are emptied when the last design closes.
    void ClearDocumentStatus();
    int CanvasTabIndex(QWidget* window) const;
    void CanvasTabChanged(int index);
    void CanvasTabCloseRequested(int index);
    // The shortcut commands on the active design: undo, redo, keyboard zoom
    // and fitting the window and the zoom to the workspace.
    bool ExecuteViewShortcut(const QString& caption);

    std::vector<std::function<void()>> releases_;
    bool startupFailed_ = false;
    void showHintText(const QString& text);
    QString commandHint_;  // the last command's message, while it lasts
    QDeadlineTimer commandHintUntil_ { 0 };
    bool destroyed_ = false;
    bool shown_ = false;
    bool autosaving_ = false;
    bool autosaveWaiting_ = false;  // a look again in a second is due
    QPointer<QWidget> activatedDocument_;
    // The design active when a window for another was made: it is active
    // again when that window is let go unopened.
    QPointer<QMdiSubWindow> activeBeforeNew_;
    // Activates the window that shows the file (at a depth, or any for 0;
    // with askingOnly, only one asking whether to save its changes); false
    // when none does.
    TMainImageForm* activateShownDesign(const QString& path, int bitsPerPixel, bool askingOnly);
    // Second starts' files whose designs were asking about their changes:
    // each opens once its design has closed.
    std::vector<std::pair<const QObject*, QMetaObject::Connection>> opensAfterClose_;
    bool settleToolsFirst();
    QMetaObject::Connection focusConnection_;
    QMetaObject::Connection stateConnection_;
};

// The frame, once made.
extern TMainForm* MainForm;
