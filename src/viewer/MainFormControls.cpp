// The frame's menus, status bar, canvas tab bar, timers and low-memory
// notice, and the captions they take from the "Main" texts.
#include "viewer/MainForm.h"

#include "foundation/AboutBox.h"
#include "foundation/Configuration.h"
#include "foundation/StatusBar.h"
#include "foundation/StatusProgress.h"
#include "platform/FontPreload.h"
#include "viewer/FrameTools.h"
#include "viewer/MainImage.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

// The tab bar that tints a modified design's tab.
QTabBar* MakeCanvasTabBar(QWidget* parent);

namespace {

// Builds the frame's permanent controls and keeps their texts, states and places current.
// BuildControls makes the document area and tab bar first, then the menus, the status bar and the
// timers, since later parts use earlier ones. Every entry made through the small helpers gets an
// object name, and SetMenuCaptions and ShowMenuShortcuts find entries by that name alone, so names
// and tables must agree. The Window menu is rebuilt each time it opens, while other menus refresh
// their item states. The memory timer reads the free memory and shows or hides a notice that is
// placed again on resize.
template <class T> T* named(T* object, const char* name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

// The menu owns the new action. The caption is the built-in text, shown until SetMenuCaptions
// finds a replacement under the same name.
QAction* item(QMenu* menu, const char* name, const char* caption)
{
    return named(menu->addAction(QString::fromLatin1(caption)), name);
}

// The owner deletes the timer. With enabled false it is only prepared, and someone has to call
// start later.
QTimer* timer(QObject* owner, const char* name, int interval, bool enabled)
{
    auto* t = named(new QTimer(owner), name);
    t->setInterval(interval);
    if (enabled)
        t->start();
    return t;
}

// Items of "Main" by the object names of the menu entries (a name may take
// several entries). Items 80 to 83 of "Common" are the four that follow.
struct TCaption {
    // Must equal the object name given when the entry is built; a name that matches nothing is
    // passed over without notice.
    const char* name;
    // Index handed to GetString of the text table that goes with the list.
    int item;
};
// Entries left out of both lists, such as CaptureItem or VLibraryItem, keep their built-in caption
// in every language. Two names may share one text, as ReOpen1 and MotiveLoad do with 160.
constexpr TCaption MainCaptions[] = {
    { "FileItem", 2 },
    { "FNewCanvas256Item", 3 },
    { "FNewCanvasFullItem", 4 },
    { "FManagerItem", 5 },
    { "FSaveItem", 158 },
    { "FSaveAsItem", 181 },
    { "FReopenItem", 6 },
    { "FCloseItem", 7 },
    { "FExitItem", 15 },
    { "EditItem", 16 },
    { "EUndoItem", 182 },
    { "ERedoItem", 183 },
    { "ViewItem", 46 },
    { "VPenItem", 47 },
    { "VFullViewItem", 48 },
    { "VPaletteItem", 49 },
    { "VMainMenuItem", 50 },
    { "VLayerItem", 59 },
    { "VStatusBarItem", 51 },
    { "WindowItem", 52 },
    { "WCascadeItem", 53 },
    { "WTileItem", 54 },
    { "WArrangeItem", 55 },
    { "WMinimizeItem", 56 },
    { "HelpItem", 57 },
    { "HAboutItem", 58 },
    { "VPenandFullviewItem", 179 },
    { "VCanvasTabItem", 180 },
    { "miHotKey", 167 },
    { "Motive1", 157 },
    { "WorkArea1", 156 },
    { "ReOpen1", 160 },
    { "FScannerSetupItem", 10 },
    { "FScanningItem", 11 },
    { "MotiveLoad", 160 },
    { "ImageItem", 25 },
    { "IIntensityDetectItem", 26 },
    { "ISolarizeItem", 27 },
    { "ImageEffectsItem", 28 },
    { "IEPosterizeItem", 29 },
    { "IEMosaicItem", 30 },
    { "IEAverageItem", 31 },
    { "IEMedianItem", 32 },
    { "IESharpenItem", 33 },
    { "IEAddNoiseItem", 34 },
    { "IEEmbossItem", 35 },
    { "IEUnderlayItem", 36 },
    { "IEEdgeEnhanceItem", 37 },
    { "IEOilifyItem", 38 },
    { "ImageSpatialFiltersItem", 39 },
    { "ISGradientItem", 40 },
    { "ISLaplacianItem", 41 },
    { "ISSobelItem", 42 },
    { "ISPrewittItem", 43 },
    { "ISShiftandDifferenceItem", 44 },
    { "ISLineSegmentItem", 45 },
    { "GrayScaleItem", 175 },
};
// Looked up in CommonStrings, not StringTable; the numbers of the two lists are separate.
constexpr TCaption CommonCaptions[] = {
    { "FPrinterSetupItem", 80 },
    { "FPrintingItem", 81 },
    { "FFontItem", 82 },
    { "FEnvironmentItem", 83 },
};

// Starting widths; FormResize recomputes the one at index 4 from the bar's width.
constexpr int PanelWidths[] = { 160, 80, 100, 100, 150, 150 };
// Read with the same index as PanelWidths, so a panel added there needs its entry here too.
constexpr bool PanelCentred[] = { false, true, true, true, false, true };
// First of three consecutive texts: the labels of the notice take 164, 165 and 166.
constexpr int MemoryLabelItem = 164;

} // namespace

// The order matters: RebuildWindowMenu, reached through BuildMenus, already reads ClientArea, and
// the tab bar's menu is wired to a bar that must exist.
void TMainForm::BuildControls()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ClientArea = named(new QMdiArea(central), "ClientArea");
    ClientArea->setBackground(palette().brush(QPalette::Dark));
    // The stretch of 1 gives spare height to the document area; the tab bar below keeps its own
    // height, and its tabs are shaped to hang from the area above.
    layout->addWidget(ClientArea, 1);
    rztabctrlCanvas = named(MakeCanvasTabBar(central), "rztabctrlCanvas");
    rztabctrlCanvas->setShape(QTabBar::RoundedSouth);
    rztabctrlCanvas->setTabsClosable(true);
    rztabctrlCanvas->setMovable(true);
    rztabctrlCanvas->setExpanding(false);
    rztabctrlCanvas->setDrawBase(true);
    layout->addWidget(rztabctrlCanvas);
    setCentralWidget(central);
    connect(rztabctrlCanvas, &QTabBar::currentChanged, this, &TMainForm::CanvasTabChanged);
    connect(rztabctrlCanvas, &QTabBar::tabCloseRequested, this, &TMainForm::CanvasTabCloseRequested);
    // The document window of the active sub window becomes the active
    // document; its tab follows.
    connect(ClientArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        // Qt sends null when no sub window is active. The remembered document stays, so coming
        // back to the same window is not taken for a change.
        if (!window || !window->widget())
            return;
        // Once per change of the active sub window.
        if (window->widget() == activatedDocument_)
            return;
        // Recorded before FormActivate, so a repeated signal for the same window during activation
        // returns at the test above.
        activatedDocument_ = window->widget();
        if (auto* document = qobject_cast<TMainImageForm*>(window->widget()))
            document->FormActivate();
        // Runs for any kind of document widget, while FormActivate is kept to designs.
        SelectCanvasTab(window->widget());
    });

    pumnCanvasTab = named(new QMenu(this), "pumnCanvasTab");
    mnitmCloseTab = item(pumnCanvasTab, "mnitmCloseTab", "Close");
    mnitmPrintTab = item(pumnCanvasTab, "mnitmPrintTab", "Print");
    // Acts on the current tab, which need not be the one under the pointer when the menu was
    // opened.
    connect(mnitmCloseTab, &QAction::triggered, this,
        [this] { CanvasTabCloseRequested(rztabctrlCanvas->currentIndex()); });
    connect(mnitmPrintTab, &QAction::triggered, this, [this] {
        if (rztabctrlCanvas->count() > 0)
            FPrintingItemClick();
    });
    rztabctrlCanvas->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(rztabctrlCanvas, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Set at the moment of opening, since tabs come and go between two uses of this menu.
        mnitmCloseTab->setEnabled(rztabctrlCanvas->count() > 0);
        mnitmPrintTab->setEnabled(rztabctrlCanvas->count() > 0 && bool(FrameTools.Printing));
        // The signal gives a point relative to the bar, while popup expects screen coordinates.
        pumnCanvasTab->popup(rztabctrlCanvas->mapToGlobal(at));
    });

    BuildMenus();
    // The status line is the first text laid out: the font configuration
    // that started loading with the program must be there.
    platform::AwaitFontConfigurationLoad();
    BuildStatusBar();

    Timer50ms = timer(this, "Timer50ms", 50, false);
    Timer200ms = timer(this, "Timer200ms", 200, false);
    Timer1000ms = timer(this, "Timer1000ms", 1000, false);
    // The only timer started here. MemoryTimer waits for StartMemoryMonitor.
    AutosaveTimer = timer(this, "AutosaveTimer", 1000, true);
    MemoryTimer = timer(this, "MemoryTimer", 5000, false);
    connect(Timer200ms, &QTimer::timeout, this, &TMainForm::Timer200msTimer);
    connect(Timer1000ms, &QTimer::timeout, this, &TMainForm::Timer1000msTimer);
    connect(AutosaveTimer, &QTimer::timeout, this, &TMainForm::AutosaveTimerTimer);
    connect(MemoryTimer, &QTimer::timeout, this, &TMainForm::MemoryTimerTimer);
    WireDisplayChange();
}

QFileDialog* TMainForm::GetSaveDialog()
{
    // Made when first needed: a file dialog is costly to build at start-up.
    if (!SaveDialog) {
        SaveDialog = named(new QFileDialog(this), "SaveDialog");
        SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
        SaveDialog->setOption(QFileDialog::DontUseNativeDialog);
    }
    // The frame owns the dialog and each call returns the same one, so settings left by one use
    // are still there at the next.
    return SaveDialog;
}

// Reads several FrameTools callbacks once, for the state of Environment, HotKey, LumWork and the
// vectorizer's connection. They must be filled in before this runs; setting one later does not
// update what was decided here.
void TMainForm::BuildMenus()
{
    QMenuBar* bar = named(menuBar(), "MainMenu1");
    FileItem = named(bar->addMenu(QStringLiteral("&File")), "FileItem");
    FNewCanvas256Item = item(FileItem, "FNewCanvas256Item", "&New Canvas (256 Colors)...");
    FNewCanvasFullItem = item(FileItem, "FNewCanvasFullItem", "New Canvas (&Full Colors)...");
    FSaveItem = item(FileItem, "FSaveItem", "&Save");
    FSaveAsItem = item(FileItem, "FSaveAsItem", "Save &As...");
    FManagerItem = item(FileItem, "FManagerItem", "&File Manager...");
    FReopenItem = named(FileItem->addMenu(QStringLiteral("Reopen")), "FReopenItem");
    FCloseItem = item(FileItem, "FCloseItem", "&Close");
    FScannerSetupItem = item(FileItem, "FScannerSetupItem", "Scanner Setup...");
    FScanningItem = item(FileItem, "FScanningItem", "&Scanning...");
    FPrinterSetupItem = item(FileItem, "FPrinterSetupItem", "Printer Setup...");
    FPrintingItem = item(FileItem, "FPrintingItem", "&Printing...");
    connect(FScannerSetupItem, &QAction::triggered, this, &TMainForm::FScannerSetupItemClick);
    connect(FScanningItem, &QAction::triggered, this, &TMainForm::FScanningItemClick);
    connect(FPrinterSetupItem, &QAction::triggered, this, &TMainForm::FPrinterSetupItemClick);
    connect(FPrintingItem, &QAction::triggered, this, &TMainForm::FPrintingItemClick);
    FEnvironmentItem = item(FileItem, "FEnvironmentItem", "&Environment...");
    // Decided here alone; UpdateFileItems does not look at this item again.
    FEnvironmentItem->setEnabled(bool(FrameTools.EnvironmentForm));
    connect(FEnvironmentItem, &QAction::triggered, this, &TMainForm::FEnvironmentItemClick);
    FileItem->addSeparator();
    FResizeCanvasItem = item(FileItem, "FResizeCanvasItem", "&Resize Canvas...");
    FEnlargeCanvasItem = item(FileItem, "FEnlargeCanvasItem", "&Enlarge Canvas...");
    FRasterizeItem = item(FileItem, "FRasterizeItem", "Rasterize Vector Objects");
    ImageVectorizer = item(FileItem, "ImageVectorizer", "Image Vectorizer");
    FFontItem = item(FileItem, "FFontItem", "Font...");
    // Without the callback no handler is connected, and UpdateFileItems keeps the item off by
    // testing the same callback.
    if (FrameTools.ImageVectorizer) {
        connect(ImageVectorizer, &QAction::triggered, this, [this] {
            if (MainImageForm && FrameTools.ImageVectorizer)
                FrameTools.ImageVectorizer(*this);
        });
    } else {
        for (QAction* unbuilt : { ImageVectorizer }) {
            unbuilt->setEnabled(false);
            unbuilt->setToolTip(QStringLiteral("Not in this version"));
            // Qt menus do not show tool tips by default, so the text is given as a status tip too.
            unbuilt->setStatusTip(unbuilt->toolTip());
        }
    }
    connect(FResizeCanvasItem, &QAction::triggered, this, &TMainForm::FResizeCanvasItemClick);
    connect(FEnlargeCanvasItem, &QAction::triggered, this, &TMainForm::FEnlargeCanvasItemClick);
    connect(FRasterizeItem, &QAction::triggered, this, &TMainForm::FRasterizeItemClick);
    connect(FFontItem, &QAction::triggered, this, &TMainForm::FFontItemClick);
    FileItem->addSeparator();
    FExitItem = item(FileItem, "FExitItem", "E&xit");
    connect(FNewCanvas256Item, &QAction::triggered, this, &TMainForm::FNewCanvas256ItemClick);
    connect(FNewCanvasFullItem, &QAction::triggered, this, &TMainForm::FNewCanvasFullItemClick);
    connect(FManagerItem, &QAction::triggered, this, &TMainForm::FManagerItemClick);
    connect(FSaveItem, &QAction::triggered, this, &TMainForm::FSaveItemClick);
    connect(FSaveAsItem, &QAction::triggered, this, &TMainForm::FSaveAsItemClick);
    connect(FCloseItem, &QAction::triggered, this, &TMainForm::FCloseItemClick);
    connect(FExitItem, &QAction::triggered, this, &TMainForm::FExitItemClick);
    // States are worked out as the menu opens, so they reflect the design that is active at that
    // moment.
    connect(FileItem, &QMenu::aboutToShow, this, &TMainForm::UpdateFileItems);

    EditItem = named(bar->addMenu(QStringLiteral("&Edit")), "EditItem");
    EUndoItem = item(EditItem, "EUndoItem", "&Undo");
    ERedoItem = item(EditItem, "ERedoItem", "&Redo");
    EditItem->addSeparator();
    ECutItem = item(EditItem, "ECutItem", "Cu&t");
    ECopyItem = item(EditItem, "ECopyItem", "&Copy");
    EPasteItem = item(EditItem, "EPasteItem", "&Paste");
    connect(EUndoItem, &QAction::triggered, this, &TMainForm::EUndoItemClick);
    connect(ERedoItem, &QAction::triggered, this, &TMainForm::ERedoItemClick);
    connect(ECutItem, &QAction::triggered, this, &TMainForm::ECutItemClick);
    connect(ECopyItem, &QAction::triggered, this, &TMainForm::ECopyItemClick);
    connect(EPasteItem, &QAction::triggered, this, &TMainForm::EPasteItemClick);
    connect(EditItem, &QMenu::aboutToShow, this, &TMainForm::UpdateEditItems);
    EditItem->addSeparator();
    miHotKey = item(EditItem, "miHotKey", "HotKey");
    // Hidden, not greyed, when there is no editor to open.
    miHotKey->setVisible(bool(FrameTools.HotKeyEditor));
    connect(miHotKey, &QAction::triggered, this, &TMainForm::miHotKeyClick);

    CaptureItem = named(bar->addMenu(QStringLiteral("&Capture")), "CaptureItem");
    COverwriteItem = item(CaptureItem, "COverwriteItem", "Overwrite");
    CInsertItem = item(CaptureItem, "CInsertItem", "Insert");
    CDeleteAllItem = item(CaptureItem, "CDeleteAllItem", "Delete All");
    CEditItem = item(CaptureItem, "CEditItem", "Edit...");
    connect(COverwriteItem, &QAction::triggered, this, &TMainForm::COverwriteItemClick);
    connect(CInsertItem, &QAction::triggered, this, &TMainForm::CInsertItemClick);
    connect(CDeleteAllItem, &QAction::triggered, this, &TMainForm::CDeleteAllItemClick);
    connect(CEditItem, &QAction::triggered, this, &TMainForm::CEditItemClick);
    connect(CaptureItem, &QMenu::aboutToShow, this, &TMainForm::UpdateCaptureItems);

    BuildImageMenu();

    ViewItem = named(bar->addMenu(QStringLiteral("&View")), "ViewItem");
    VPenItem = item(ViewItem, "VPenItem", "Pen");
    VFullViewItem = item(ViewItem, "VFullViewItem", "Full View");
    VPaletteItem = item(ViewItem, "VPaletteItem", "Palette");
    VMainMenuItem = item(ViewItem, "VMainMenuItem", "Main Menu");
    VLayerItem = item(ViewItem, "VLayerItem", "Layer");
    // Their click handlers take isChecked as the wanted state, which only works for checkable
    // items.
    for (QAction* window : { VPenItem, VFullViewItem, VPaletteItem, VMainMenuItem, VLayerItem })
        window->setCheckable(true);
    connect(VPenItem, &QAction::triggered, this, &TMainForm::VPenItemClick);
    connect(VFullViewItem, &QAction::triggered, this, &TMainForm::VFullViewItemClick);
    connect(VPaletteItem, &QAction::triggered, this, &TMainForm::VPaletteItemClick);
    connect(VMainMenuItem, &QAction::triggered, this, &TMainForm::VMainMenuItemClick);
    connect(VLayerItem, &QAction::triggered, this, &TMainForm::VLayerItemClick);
    ViewItem->addSeparator();
    VStatusBarItem = item(ViewItem, "VStatusBarItem", "Status Bar");
    VStatusBarItem->setCheckable(true);
    // Checked before the handler is connected: StatusBar is built after the menus, and toggled
    // would otherwise use it too early.
    VStatusBarItem->setChecked(true);
    // Bound to toggled, so a setChecked from code moves the bar too, not just a click.
    connect(VStatusBarItem, &QAction::toggled, this, [this](bool on) { StatusBar->setVisible(on); });
    VPenandFullviewItem = item(ViewItem, "VPenandFullviewItem", "Pen and Fullview");
    VPenandFullviewItem->setCheckable(true);
    // UpdateViewItems looks at this again each time the menu opens and also keeps the item while a
    // host exists.
    VPenandFullviewItem->setVisible(bool(FrameTools.PenAndNaviTabForm));
    connect(VPenandFullviewItem, &QAction::triggered, this, &TMainForm::VPenandFullviewItemClick);
    VCanvasTabItem = item(ViewItem, "VCanvasTabItem", "Canvas Tab");
    VCanvasTabItem->setCheckable(true);
    VCanvasTabItem->setChecked(true);
    connect(VCanvasTabItem, &QAction::triggered, this, &TMainForm::VCanvasTabItemClick);
    VLumWork = item(ViewItem, "VLumWork", "LumWork");
    VLumWork->setEnabled(bool(FrameTools.LumWork));
    connect(VLumWork, &QAction::triggered, this, &TMainForm::VLumWorkClick);
    // On a click Qt emits toggled before triggered: the bar changes visibility here first, then
    // VCanvasTabItemClick refills its tabs. A setChecked from code runs this part alone.
    connect(VCanvasTabItem, &QAction::toggled, this, [this](bool on) { rztabctrlCanvas->setVisible(on); });
    VN3DItem = item(ViewItem, "VN3DItem", "N3D Manager");
    VN3DItem->setCheckable(true);
    VN3DItem->setEnabled(false);
    VN3DItem->setToolTip(QStringLiteral("Not in this version"));
    VN3DItem->setStatusTip(VN3DItem->toolTip());
    VLibraryItem = item(ViewItem, "VLibraryItem", "Library");
    connect(VLibraryItem, &QAction::triggered, this, &TMainForm::VLibraryItemClick);
    WorkArea1 = named(ViewItem->addMenu(QStringLiteral("WorkArea")), "WorkArea1");
    Save = item(WorkArea1, "Save", "Save");
    Save->setVisible(false);
    DeleteAll1 = item(WorkArea1, "DeleteAll1", "DeleteAll");
    DeleteAll1->setVisible(false);
    ReOpen1 = item(WorkArea1, "ReOpen1", "Load");
    ReOpen1->setCheckable(true);
    connect(ReOpen1, &QAction::triggered, this, &TMainForm::ReOpen1Click);
    Motive1 = named(ViewItem->addMenu(QStringLiteral("Motive")), "Motive1");
    MotiveLoad = item(Motive1, "MotiveLoad", "Load");
    MotiveLoad->setCheckable(true);
    connect(MotiveLoad, &QAction::triggered, this, &TMainForm::MotiveLoadClick);
    connect(ViewItem, &QMenu::aboutToShow, this, &TMainForm::UpdateViewItems);

    WindowItem = named(bar->addMenu(QStringLiteral("&Window")), "WindowItem");
    connect(WindowItem, &QMenu::aboutToShow, this, &TMainForm::RebuildWindowMenu);
    // Built once now, so the window commands exist before the menu is first opened.
    RebuildWindowMenu();

    HelpItem = named(bar->addMenu(QStringLiteral("&Help")), "HelpItem");
    // Called before About is added, so whatever it puts in the Help menu comes above that item.
    BuildEducationMenu();
    HAboutItem = item(HelpItem, "HAboutItem", "&About");
    connect(HAboutItem, &QAction::triggered, this, [this] {
        TAboutBox box(this);
        // The box lives on the stack for this call. The shared pointer lets FFontItemClick reach
        // it while it is open and must be cleared before the box is destroyed.
        AboutBox = &box;
        ExecModal(box);
        AboutBox = nullptr;
    });
    // First states, set once all the items exist. UpdateViewItems must not join them: with no
    // status bar built yet it would uncheck that item, and the toggled handler would then use the
    // missing bar.
    UpdateFileItems();
    UpdateEditItems();
    UpdateCaptureItems();
    UpdateImageItems();
}

void TMainForm::RebuildWindowMenu()
{
    // Deletes the actions the menu owns, along with their connections. The four members below
    // point at deleted actions until they are assigned again, so nothing may use them in between.
    WindowItem->clear();
    WCascadeItem = item(WindowItem, "WCascadeItem", "&Cascade");
    WTileItem = item(WindowItem, "WTileItem", "&Tile");
    WArrangeItem = item(WindowItem, "WArrangeItem", "&Arrange Icons");
    WMinimizeItem = item(WindowItem, "WMinimizeItem", "&Minimize All");
    auto restoreAll = [this] {
        for (QMdiSubWindow* window : ClientArea->subWindowList())
            if (window->isMinimized())
                window->showNormal();
    };
    connect(WCascadeItem, &QAction::triggered, this, &TMainForm::WCascadeItemClick);
    // Takes restoreAll by copy, because the local is gone when the item is clicked. Minimised
    // windows are restored first so that they get a tile as well.
    connect(WTileItem, &QAction::triggered, this, [this, restoreAll] {
        restoreAll();
        ClientArea->tileSubWindows();
    });
    connect(WArrangeItem, &QAction::triggered, this, &TMainForm::ArrangeIcons);
    connect(WMinimizeItem, &QAction::triggered, this, [this] {
        // Kept in a local because the reverse walk needs both ends from the same list; the window
        // opened last is minimised first.
        const QList<QMdiSubWindow*> windows = ClientArea->subWindowList(QMdiArea::CreationOrder);
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            (*it)->showMinimized();
    });
    // The actions were just made with built-in texts and need their captions again. While
    // StartupState is 0 the built-in ones stay.
    if (StartupState != 0)
        SetMenuCaptions();
    const QList<QMdiSubWindow*> all = ClientArea->subWindowList();
    // Only minimised windows are arranged, so without one the command has nothing to do.
    WArrangeItem->setEnabled(std::any_of(all.begin(), all.end(), [](QMdiSubWindow* w) { return w->isMinimized(); }));
    // The open documents follow the commands.
    const QList<QMdiSubWindow*> windows = ClientArea->subWindowList(QMdiArea::CreationOrder);
    if (!windows.isEmpty())
        WindowItem->addSeparator();
    int number = 0;
    for (QMdiSubWindow* window : windows) {
        if (!window->widget())
            continue;
        // The number counts only windows with a widget and becomes the access key: the first entry
        // gets 1, and the tenth, \"&10\", shares it. The title is filled in last, so a \"%1\"
        // inside it stays as written.
        QAction* entry = WindowItem->addAction(QStringLiteral("&%1 %2").arg(++number).arg(window->windowTitle()));
        entry->setCheckable(true);
        entry->setChecked(window == ClientArea->activeSubWindow());
        // The window can be gone by the time the entry is clicked; the guarded pointer is null
        // then and the click does nothing.
        QPointer<QMdiSubWindow> target(window);
        connect(entry, &QAction::triggered, this, [this, target] {
            if (target)
                ClientArea->setActiveSubWindow(target);
        });
    }
}

void TMainForm::ArrangeIcons()
{
    // Minimised windows in a row along the bottom, left to right, in the
    // order they were opened; a full row goes on above.
    const QSize area = ClientArea->viewport()->size();
    int x = 0;
    // The bottom edge of the current row; icons of different heights stand on it.
    int y = area.height();
    int rowHeight = 0;
    for (QMdiSubWindow* window : ClientArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!window->isMinimized())
            continue;
        const QSize size = window->size();
        // Wraps only after something stands in the row, so an icon wider than the area does not
        // leave an empty one. With an area of 500 by 400 and icons of 160 by 30, three fit (480);
        // the fourth moves y from 400 to 370 and has its top at 340.
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y -= rowHeight;
            rowHeight = 0;
        }
        // Held at 0 when the rows outgrow the area, so the top of an icon is not pushed out of
        // view.
        window->move(x, std::max(0, y - size.height()));
        x += size.width();
        // The tallest icon so far decides how far the next row moves up.
        rowHeight = std::max(rowHeight, size.height());
    }
}

void TMainForm::BuildStatusBar()
{
    StatusBar = named(new TStatusBar(this), "StatusBar");
    // The panels are appended in table order, and other methods address them by that index.
    for (size_t i = 0; i < std::size(PanelWidths); ++i)
        StatusBar->Panels.push_back(
            TStatusPanel { PanelWidths[i], QString(), PanelCentred[i] ? Qt::AlignHCenter : Qt::AlignLeft });
    StatusBar->setMinimumHeight(21);
    setStatusBar(StatusBar);

    // A child of the frame, outside any layout, so it can float over the document area;
    // placeMemoryNotice gives it its position.
    MemPanel = named(new QFrame(this), "MemPanel");
    MemPanel->setFrameShape(QFrame::Panel);
    // A child widget does not paint its background by itself, and the windows behind would show
    // through the texts.
    MemPanel->setAutoFillBackground(true);
    auto* memLayout = new QVBoxLayout(MemPanel);
    memLayout->setContentsMargins(2, 2, 2, 2);
    MemLabel1 = named(new QLabel(MemPanel), "MemLabel1");
    // A copy of the label's palette with the text colour changed, so the other two labels keep the
    // normal colour.
    QPalette warning = MemLabel1->palette();
    warning.setColor(QPalette::WindowText, Qt::red);
    MemLabel1->setPalette(warning);
    MemLabel2 = named(new QLabel(MemPanel), "MemLabel2");
    MemLabel3 = named(new QLabel(MemPanel), "MemLabel3");
    for (QLabel* label : { MemLabel1, MemLabel2, MemLabel3 })
        memLayout->addWidget(label);
    // Hidden explicitly, or it would appear together with the frame when that is first shown.
    MemPanel->hide();
    BuildLogo();
}

namespace {

// The key is kept on the action itself, so a later change of caption can add it again without
// asking the shortcut set.
constexpr char MenuKeyProperty[] = "MenuKey";

// The caption of an item with the key it shows after a tab, the column the
// menu draws keys in; the item itself holds no shortcut.
void setCaptionAndKey(QAction* action, const QString& caption)
{
    // An action without the property gives an empty sequence and shows its caption alone.
    const QKeySequence key = action->property(MenuKeyProperty).value<QKeySequence>();
    // Cuts off a key already in the text, which lets callers pass the action's current text.
    // \"&Save\", a tab and \"Ctrl+S\" come down to \"&Save\" before the present key is added.
    const QString bare = caption.section(u'\t', 0, 0);
    action->setText(key.isEmpty() ? bare : bare + u'\t' + key.toString(QKeySequence::NativeText));
}

} // namespace

// May run any number of times, as RebuildWindowMenu does: it replaces captions and keeps the
// displayed keys.
void TMainForm::SetMenuCaptions()
{
    for (const TCaption& caption : MainCaptions) {
        const QString text = StringTable.GetString(caption.item);
        if (text.isEmpty())
            continue;  // a language without the item keeps the built-in caption
        // Searches the frame's whole object tree, and every match is changed. An entry may be an
        // action or a submenu, which take their text through different calls, hence the two casts.
        for (QObject* object : findChildren<QObject*>(QLatin1String(caption.name))) {
            if (auto* action = qobject_cast<QAction*>(object))
                setCaptionAndKey(action, text);
            else if (auto* menu = qobject_cast<QMenu*>(object))
                menu->setTitle(text);
        }
    }
    // These names all belong to actions, so the search is narrowed to that type and no menu title
    // is handled.
    for (const TCaption& caption : CommonCaptions) {
        const QString text = CommonStrings.GetString(caption.item);
        if (text.isEmpty())
            continue;
        for (QAction* action : findChildren<QAction*>(QLatin1String(caption.name)))
            setCaptionAndKey(action, text);
    }
    SetEducationCaptions();
}

namespace {

// The menu items that run a command of the shortcut set.
struct TMenuShortcut {
    // Together with caption this is the key for ShortcutKeyOf.
    const char* category;
    // The command's name in the lookup, not the text the menu shows.
    const char* caption;
    // Object name of the menu action, as given when the menus are built.
    const char* item;
};

// An item left out shows no key from here. An entry must match both the names ShortcutKeyOf knows
// and an action's object name.
constexpr TMenuShortcut MenuShortcuts[] = {
    { "Main", "New256", "FNewCanvas256Item" }, { "Main", "NewFull", "FNewCanvasFullItem" },
    { "Main", "Save", "FSaveItem" }, { "Main", "Open", "FManagerItem" }, { "Main", "Print", "FPrintingItem" },
    { "Main", "EnlargeCanvas", "FEnlargeCanvasItem" }, { "Main", "Cut", "ECutItem" }, { "Main", "Copy", "ECopyItem" },
    { "Main", "Paste", "EPasteItem" }, { "Main", "WorkareaLoad", "ReOpen1" }, { "Main", "MotifLoad", "MotiveLoad" },
    { "Normal", "Undo", "EUndoItem" }, { "Normal", "Redo", "ERedoItem" },
    { "System", "CtrlF4Close", "FCloseItem" }, { "System", "AltF4Exit", "FExitItem" },
};

} // namespace

// The menu shows the key; only the shortcut set's own action takes it. An
// item holding the key as well would make the key ambiguous wherever both
// can act (the menu bar focused by Alt), and then neither acts.
void TMainForm::ShowMenuShortcuts()
{
    for (const TMenuShortcut& entry : MenuShortcuts) {
        // Without a lookup function the key is empty, which also removes a key displayed earlier.
        const QKeySequence key = ShortcutKeyOf
            ? ShortcutKeyOf(QLatin1String(entry.category), QLatin1String(entry.caption))
            : QKeySequence();
        for (QAction* action : findChildren<QAction*>(QLatin1String(entry.item))) {
            action->setShortcut(QKeySequence());
            // Stored before the next call, because setCaptionAndKey reads the key back from this
            // property.
            action->setProperty(MenuKeyProperty, key);
            setCaptionAndKey(action, action->text());
        }
    }
}

// ---- resize ------------------------------------------------------------------

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TMainForm::FormResize()
{
    // Resize events can arrive before BuildStatusBar has run, and index 4 needs at least five
    // panels.
    if (!StatusBar || StatusBar->Panels.size() <= size_t(4))
        return;
    // This panel takes up the change in width but keeps at least 100: a bar 1000 wide gives 360,
    // one 700 wide gives 100 instead of 60.
    StatusBar->Panels[4].Width = std::max(StatusBar->width() - 640, 100);
    if (StatusProgress)
        StatusProgress->UpdatePanel();
    // A visible notice has to follow the corner. StartMemoryMonitor places it and also restarts
    // the timer's interval.
    if (MemPanel && MemPanel->isVisible())
        StartMemoryMonitor();
}

// ---- low-memory notice -------------------------------------------------------

namespace {

// At the frame's bottom right above the status bar, sized to its texts.
void placeMemoryNotice(TMainForm& frame)
{
    // Must come first, since the position below is computed from the panel's size and the texts
    // may have changed.
    frame.MemPanel->adjustSize();
    const QRect client = frame.rect();
    const int border = frame.style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // Example: in a 1000 by 700 frame with a status bar of 21, a border of 1 and a panel of 200 by
    // 60, the corner is at 799, 618.
    frame.MemPanel->move(client.width() - frame.MemPanel->width() - border,
        client.height() - frame.StatusBar->height() - frame.MemPanel->height() - border);
    // Puts the panel above its siblings, or the document area could cover it.
    frame.MemPanel->raise();
}

} // namespace

// Prepares the texts and starts the timer but does not show the notice; that is left to
// MemoryTimerTimer when memory is short.
void TMainForm::StartMemoryMonitor()
{
    for (int i = 0; i < 3; ++i) {
        QLabel* label = (i == 0 ? MemLabel1 : i == 1 ? MemLabel2 : MemLabel3);
        const QString text = StringTable.GetString(MemoryLabelItem + i);
        // A missing text leaves the label as it was.
        if (!text.isEmpty())
            label->setText(text);
    }
    placeMemoryNotice(*this);
    MemoryTimer->start();
}

// Sets the two results, in bytes, only when it returns true; on failure the caller's values stay
// untouched.
bool TMainForm::ReadMemoryInfo(double& total, double& available)
{
    // MemAvailable counts what the kernel can give back (page cache,
    // reclaimable slabs), which free plus buffers leaves out.
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // A value of -1 means the line was not found. It lets the final test accept 0 available memory
    // as a real reading while a total of 0 is refused.
    double totalKB = -1;
    double availableKB = -1;
    // Read in one go: files under /proc report a size of 0, so a loop that asks for the end of the
    // file would stop at once.
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Runs of spaces become one, so \"MemTotal:   16000 kB\" splits into the name, the number
        // and the unit.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // The piece after the last line break is empty and ends here.
        if (fields.size() < 2)
            continue;
        bool ok = false;
        const double value = fields[1].toDouble(&ok);
        if (!ok)
            continue;
        if (fields[0] == "MemTotal:")
            totalKB = value;
        else if (fields[0] == "MemAvailable:")
            availableKB = value;
    }
    if (totalKB <= 0 || availableKB < 0)
        return false;
    // The kernel gives these figures in units of 1024 bytes.
    total = totalKB * 1024;
    available = availableKB * 1024;
    return true;
}

void TMainForm::MemoryTimerTimer()
{
    double total = 0;
    double available = 0;
    // A MemoryProbe, when set, replaces the system reading completely and must follow the same
    // contract.
    const bool known = MemoryProbe ? MemoryProbe(total, available) : ReadMemoryInfo(total, available);
    // Without a usable reading the notice stays as it is, shown or hidden; the test also keeps the
    // division below from a zero total.
    if (!known || total <= 0)
        return;
    // Shows the notice when less than a tenth is available. With a total of 8000 and 600
    // available, 800 is above 600 and the label reads \"7%\", the 7.5 being cut; exactly 800
    // available hides it.
    if (total * 0.1 > available) {
        MemLabel1->setText(QStringLiteral("%1%").arg(int(available * 100 / total)));
        MemPanel->show();
        // The frame may have changed size since the notice was placed.
        placeMemoryNotice(*this);
    } else {
        MemPanel->hide();
    }
}
