// The document window's life: construction, creation, activation, the close
// query, destruction, layout, caption and status texts.
#include "viewer/MainImage.h"

#include "colour/Palette.h"
#include "files/Backup.h"
#include "files/DesignDocument.h"
#include "files/DesignLoad.h"
#include "files/DesignSave.h"
#include "files/FileType.h"
#include "files/SaveCommands.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/FileHistory.h"
#include "foundation/PenCursor.h"
#include "foundation/ProgramFont.h"
#include "foundation/StatusBar.h"
#include "imaging/Undo.h"
#include "imaging/WorkArea.h"
#include "viewer/LibraryForm.h"
#include "viewer/MotiveLibForm.h"
#include "viewer/WindowLibForm.h"
#include "platform/IniFile.h"
#include "viewer/DocumentErrorLog.h"
#include "viewer/MainForm.h"
#include "viewer/MainImageHooks.h"
#include "viewer/ViewButtonGlyphs.h"
#include "views/VQLayerImage.h"
#include "views/VQRuler2D.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <new>

// The design that commands work on, or null. FormCreate and FormActivate set it, and the
// destructor clears it if it still names the dying window.
TMainImageForm* MainImageForm = nullptr;
// Counts windows made, not windows open: nothing here lowers it. The first window gets CanvasNo 0
// and the object name "MainImageForm1".
int32_t MainImageCount = 0;
int32_t NewDesignCount = 0;

namespace {

// This and the next value are fallbacks for the same MaxUndo entry. With no entry the undo history
// gets 100 and the work area 5; with an entry of 20 both get 20.
constexpr int DefaultUndoDepth = 100;
constexpr int DefaultRegionDepth = 5;
const QString SourceFile = QStringLiteral("Viewer\\MainImage");

// Handed over as a function rather than a pointer, so each question gets the design that is active
// at that moment.
IDocumentHost* activeMainImage()
{
    return MainImageForm;
}

// Empty while no user folder is known. The reader then gives its fallback and the writer does
// nothing, so callers need no test of their own.
QString statusIniPath()
{
    return UserDezudezFolder.isEmpty() ? QString() : UserDezudezFolder + QStringLiteral("/status.ini");
}

int readStatusInt(const QString& section, const QString& key, int fallback)
{
    const QString path = statusIniPath();
    if (path.isEmpty())
        return fallback;
    const platform::TIniFile status(path);
    return status.ReadInteger(section, key, fallback);
}

// Opens the file afresh for one value. UpdateFile must follow the write, as the object is dropped
// right after.
void writeStatusInt(const QString& section, const QString& key, int value)
{
    const QString path = statusIniPath();
    if (path.isEmpty())
        return;
    platform::TIniFile status(path);
    status.WriteInteger(section, key, value);
    status.UpdateFile();
}

// The configured measuring unit: "uCm" 2, "uInch" 1, anything else 0.
int configuredUnit()
{
    if (MeasureUnit == QLatin1String("uCm"))
        return 2;
    if (MeasureUnit == QLatin1String("uInch"))
        return 1;
    return 0;
}

// Drops the text silently when there is no frame, no status bar or no such panel, so a window can
// call it while it is still being built.
void setStatusText(int panel, const QString& text)
{
    if (!MainForm || !MainForm->StatusBar)
        return;
    auto& panels = MainForm->StatusBar->Panels;
    if (panel < 0 || size_t(panel) >= panels.size())
        return;
    panels[size_t(panel)].Text = text;
    MainForm->StatusBar->update();
}

// A static inside the function exists from the first call on, whichever source file asks first.
TSaveDialogHandler& saveDialogHandler()
{
    static TSaveDialogHandler handler;
    return handler;
}

// The program's own Save dialog: the filter's "name|pattern" form shown as
// "name (pattern)".
bool runSaveDialog(TSaveDialogRequest& request)
{
    // "Design (*.vaz)|*.vaz" is cut to "Design (*.vaz)", the form in which Qt finds the pattern in
    // the brackets.
    QString filter = request.Filter.section(u'|', 0, 0);
    QFileDialog dialog(MainForm, QString(), request.Folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Drops the leading dot: ".vaz" becomes "vaz".
    dialog.setDefaultSuffix(request.DefaultExtension.mid(1));
    dialog.selectFile(request.FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // Path is filled only after an accepted choice; on false the request is as the caller made it.
    request.Path = dialog.selectedFiles().constFirst();
    return true;
}

// An installed handler takes the place of the dialog entirely and must fill Path itself before it
// returns true.
bool executeSaveDialog(TSaveDialogRequest& request)
{
    const TSaveDialogHandler& handler = saveDialogHandler();
    return handler ? handler(request) : runSaveDialog(request);
}

int ask(TMsgDlgType kind, const QString& caption, const QString& text, TMsgDlgButtons buttons)
{
    TMessageRequest request;
    request.Kind = kind;
    request.Caption = caption;
    request.Text = text;
    request.Buttons = buttons;
    return RunMessageDialog(request);
}

// Every document window, in creation order.
std::vector<TMainImageForm*>& documentWindows()
{
    // The pointers are not owned. The constructor adds a window as its last step and the
    // destructor takes it out as its first.
    static std::vector<TMainImageForm*> windows;
    return windows;
}

// Gives 0 without a view or bitmap, which callers treat as "not 8 bit".
int imageDepth(const VQLayerImage* view)
{
    return view && view->CurrentBitmap ? view->CurrentBitmap->BitsPerPixel : 0;
}

} // namespace

// Returns the handler that was in place so the caller can put it back. An empty handler brings
// back the program's own dialog.
TSaveDialogHandler SetSaveDialogHandler(TSaveDialogHandler handler)
{
    TSaveDialogHandler old = std::move(saveDialogHandler());
    saveDialogHandler() = std::move(handler);
    return old;
}

// Runs for every new window, which does no harm: the static log object is made once and the same
// two pointers are set again.
void InstallDocumentHosts()
{
    static TDocumentErrorLog documentErrorLog;
    SetActiveDocumentSource(activeMainImage);
    ErrorLogDocuments = &documentErrorLog;
}

// ---- construction and destruction ------------------------------------------------------

TMainImageForm::TMainImageForm(QWidget* owner) : QWidget(owner)
{
    InstallDocumentHosts();
    // An accepted close event deletes the window, so nothing may use it after close() has
    // succeeded.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("MainImageForm%1").arg(MainImageCount + 1));
    CanvasNo = MainImageCount++;
    record_ = std::make_unique<TDesignDocument>();
    // The steps that follow all reach into the controls, so they must be built first.
    buildControls();

    iMainImage->OnPaintCursor = nullptr;
    iMainImage->OnPaintCrossLine = nullptr;
    iMainImage->OnPaintZoom = nullptr;
    iMainImage->OnPaintLocate = nullptr;
    InstallViewPainters();

    // Must come before the hints, and before SetUnit, which takes the unit button's caption from
    // the same table.
    StringTable.LoadStrings(BinFolder, LanguageName, QStringLiteral("MainImage"));
    ApplyFont();
    setButtonHints();

    try {
        Undo = std::make_unique<TUndo>();
    } catch (const std::bad_alloc&) {
        WriteErrorLog(ErrNoMemory, SourceFile, QStringLiteral("TMainImageForm::TMainImageForm"), __LINE__);
        ShowMessageCode(ErrNoMemory, mbOK);
        // The window lives on without a history. The methods that use Undo test it first for this
        // reason.
        return;
    }
    // The configured unit goes out to status.ini and is read straight back. Without a user folder
    // the write does nothing and the read gives 0, dots.
    writeStatusInt(QStringLiteral("MainImage"), QStringLiteral("Unit"), configuredUnit());
    SetUnit(uint8_t(readStatusInt(QStringLiteral("MainImage"), QStringLiteral("Unit"), 0)));
    ReadUndoDepth();
    SetModified(false);
    Hooks::PaletteWindow().NewDesignWindow();
    CanvasSize.DPI = 160;
    documentWindows().push_back(this);
}

// Makes the child widgets and wires them; sizes and places come later from FormResize. Qt's parent
// links own what is made here, so the members are plain pointers that must not be deleted by hand.
void TMainImageForm::buildControls()
{
    Ruler = new VQRuler2D(this);
    Ruler->setObjectName(QStringLiteral("Ruler"));
    Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    iMainImage = new VQLayerImage(Panel);
    iMainImage->setObjectName(QStringLiteral("iMainImage"));
    // Events of the view, and of the ruler further down, pass through this window's eventFilter
    // first.
    iMainImage->installEventFilter(this);
    iMainImage->setMouseTracking(true);
    TempLabel = new QLabel(QStringLiteral("TempLabel"), Panel);
    TempLabel->setObjectName(QStringLiteral("TempLabel"));
    TempLabel->hide();

    PanelVert = new QWidget(this);
    PanelVert->setObjectName(QStringLiteral("PanelVert"));
    auto button = [this](const char* name, bool checkable) {
        auto* b = new QToolButton(PanelVert);
        b->setObjectName(QLatin1String(name));
        b->setCheckable(checkable);
        b->setAutoRaise(true);
        return b;
    };
    sbSnapGrid = button("sbSnapGrid", true);
    // Starts hidden because it shares its place in the strip with sbGrid; FormResize gives both
    // the same rectangle.
    sbSnapGrid->hide();
    sbGrid = button("sbGrid", true);
    sbZoomIn = button("sbZoomIn", false);
    sbZoomOut = button("sbZoomOut", false);
    sbRuler = button("sbRuler", true);
    sbProtect = button("sbProtect", true);
    sbMaskArea = button("sbMaskArea", true);
    // The two mask buttons stay off until SetMaskAvailable switches them on.
    sbMaskArea->setEnabled(false);
    sbMaskShow = button("sbMaskShow", true);
    sbMaskShow->setEnabled(false);
    sbAutoRepView = button("sbAutoRepView", true);
    // The repeat preview needs a repeat on the canvas: enabled only while
    // there is one (activation follows it).
    sbAutoRepView->setEnabled(false);
    sbCrossLine = button("sbCrossLine", true);
    // The mirror axis works on the vector tool's objects: its buttons wait for
    // the vector tool window (activation enables them then).
    sbVertical = button("sbVertical", true);
    sbVertical->setEnabled(false);
    sbHorizontal = button("sbHorizontal", true);
    sbHorizontal->setEnabled(false);
    sbLock = button("sbLock", true);
    sbLock->setEnabled(false);
    using G = TViewButtonGlyph;
    const std::pair<QToolButton*, G> faces[] = { { sbSnapGrid, G::SnapGrid }, { sbGrid, G::Grid },
        { sbZoomIn, G::ZoomIn }, { sbZoomOut, G::ZoomOut }, { sbRuler, G::Ruler }, { sbProtect, G::Protect },
        { sbMaskArea, G::MaskArea }, { sbMaskShow, G::MaskShow }, { sbAutoRepView, G::AutoRepeatView },
        { sbCrossLine, G::CrossLine }, { sbVertical, G::VerticalAxis }, { sbHorizontal, G::HorizontalAxis },
        { sbLock, G::AxisLock } };
    for (const auto& [b, glyph] : faces)
        b->setIcon(ViewButtonGlyph(glyph));
    sbVert = new QScrollBar(Qt::Vertical, PanelVert);
    sbVert->setObjectName(QStringLiteral("sbVert"));

    PanelHorz = new QWidget(this);
    PanelHorz->setObjectName(QStringLiteral("PanelHorz"));
    sbUnit = new QToolButton(PanelHorz);
    sbUnit->setObjectName(QStringLiteral("sbUnit"));
    sbUnit->setText(QStringLiteral("Unit : Cm"));
    sbHorz = new QScrollBar(Qt::Horizontal, PanelHorz);
    sbHorz->setObjectName(QStringLiteral("sbHorz"));
    // The comparison breaks a loop. When the view moves and the bar is set to match, say both at
    // 120, the handler stops here; it scrolls just when the bar holds a value the view doesn't
    // have yet.
    connect(sbHorz, &QScrollBar::valueChanged, this, [this](int value) {
        if (iMainImage->PositionX != value)
            sbHorzScroll();
    });
    connect(sbVert, &QScrollBar::valueChanged, this, [this](int value) {
        if (iMainImage->PositionY != value)
            sbVertScroll();
    });
    // The other direction: the view reports its own moves so that the bars can follow.
    iMainImage->OnPositionChange = [this](VQImage*) { iMainImagePositionChange(); };
    connect(sbZoomIn, &QToolButton::clicked, this, [this] { sbZoomInClick(); });
    connect(sbZoomOut, &QToolButton::clicked, this, [this] { sbZoomOutClick(); });
    connect(sbGrid, &QToolButton::clicked, this, [this] { sbGridClick(); });
    connect(sbSnapGrid, &QToolButton::clicked, this, [this] { sbSnapGridClick(); });
    connect(sbRuler, &QToolButton::clicked, this, [this] { sbRulerClick(); });
    connect(sbProtect, &QToolButton::clicked, this, [this] { sbProtectClick(sbProtect); });
    connect(sbMaskArea, &QToolButton::clicked, this, [this] { sbMaskAreaClick(); });
    connect(sbMaskShow, &QToolButton::clicked, this, [this] { sbMaskShowClick(); });
    connect(sbCrossLine, &QToolButton::clicked, this, [this] { sbCrossLineClick(); });
    connect(sbAutoRepView, &QToolButton::clicked, this, [this] { sbAutoRepViewClick(); });
    connect(sbUnit, &QToolButton::clicked, this, [this] { sbUnitClick(); });
    connect(sbVertical, &QToolButton::clicked, this, [this] { sbVerticalClick(); });
    connect(sbHorizontal, &QToolButton::clicked, this, [this] { sbHorizontalClick(); });
    connect(sbLock, &QToolButton::clicked, this, [this] { sbLockClick(); });
    Ruler->installEventFilter(this);

    PopupIndex = new QMenu(this);
    PopupIndex->setObjectName(QStringLiteral("PopupIndex"));
    N1 = PopupIndex->addAction(QStringLiteral("Index Color"));
    N1->setObjectName(QStringLiteral("N1"));
    Visible1 = PopupIndex->addAction(QStringLiteral("Visible"));
    Visible1->setObjectName(QStringLiteral("Visible1"));
    Visible1->setCheckable(true);
    N2 = PopupIndex->addAction(QStringLiteral("Index Reset"));
    N2->setObjectName(QStringLiteral("N2"));
    IndexLock1 = PopupIndex->addAction(QStringLiteral("Lock"));
    IndexLock1->setObjectName(QStringLiteral("IndexLock1"));
    IndexLock1->setCheckable(true);
    // The items' own check toggles are the handlers'; undo Qt's before they run.
    connect(Visible1, &QAction::triggered, this, [this] {
        Visible1->setChecked(!Visible1->isChecked());
        Visible1Click();
    });
    connect(IndexLock1, &QAction::triggered, this, [this] {
        IndexLock1->setChecked(!IndexLock1->isChecked());
        IndexLock1Click();
    });
    connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    connect(N2, &QAction::triggered, this, [this] { N2Click(); });
    // The guides start shown, so that a drag from the ruler places one at once.
    Visible1->setChecked(true);
    // ShowCursorPosition calls this hook directly as well, so it must cope with being run outside
    // a paint event.
    iMainImage->OnPaintIndexPoint = [this](VQImage*, HDC dc) { PaintGuides(dc); };

    AutoSavebackup = new QTimer(this);
    AutoSavebackup->setObjectName(QStringLiteral("AutoSavebackup"));
    AutoSavebackup->setInterval(5000);
    tmVectorMoveDraw = new QTimer(this);
    tmVectorMoveDraw->setObjectName(QStringLiteral("tmVectorMoveDraw"));
    tmVectorMoveDraw->setInterval(1000);
    connect(tmVectorMoveDraw, &QTimer::timeout, this, [this] { tmVectorMoveDrawTimer(); });
}

// Needs StringTable loaded. The numbers are entries of the window's own table, while the two mask
// hints come from the common one.
void TMainImageForm::setButtonHints()
{
    const std::pair<QToolButton*, int> hints[] = { { sbZoomIn, 0 }, { sbZoomOut, 1 }, { sbGrid, 2 }, { sbRuler, 3 },
        { sbProtect, 4 }, { sbAutoRepView, 6 }, { sbVertical, 8 }, { sbHorizontal, 9 }, { sbLock, 11 },
        { sbCrossLine, 15 }, { sbSnapGrid, 16 } };
    for (const auto& [button, item] : hints)
        button->setToolTip(StringTable.GetString(item));
    sbMaskArea->setToolTip(CommonStrings.GetString(84));
    sbMaskShow->setToolTip(CommonStrings.GetString(85));
}

void TMainImageForm::ApplyFont()
{
    ApplyProgramFont(this);
    ApplyProgramFont(TempLabel);
    ApplyProgramFont(sbUnit);
}

// Runs after an accepted close, and also when the frame drops a window whose load failed. Outside
// windows and engines that point into this design must let go before the members they point to are
// freed, so the order of the steps matters.
TMainImageForm::~TMainImageForm()
{
    // Taken out first, so that the empty test below asks about the other designs.
    std::erase(documentWindows(), this);
    // The answer is not looked at: the window is going, whether the tool agrees or not.
    Hooks::ToolPalette().CloseActiveTool(false);
    if (iMainImage)
        iMainImage->OnPaintZoom = nullptr;
    Hooks::Mapping3D().FreeDocument3D(this);
    // The layer window goes with the last design; the window list has
    // already let this one go, the frame's may or may not have.
    if (documentWindows().empty())
        Hooks::LayerWindow().Hide();
    FreePenEdge();
    // The history names the palette, the work area and bitmaps of the view:
    // it goes before them.
    Undo.reset();
    // The palette window paints the active design's palette: it lets go of
    // this one before it is freed (the menu update that would reset it runs
    // later, after paint events).
    if (MainImageForm == this || !MainImageForm)
        Hooks::PaletteWindow().SetPalette(nullptr);
    Palette.reset();
    WorkArea.reset();
    // The overview window holds the view's pointer, and the view is destroyed with the other child
    // widgets once this body ends.
    Hooks::Overview().SetImage(nullptr);
    FloatMask.reset();
    FloatImage.reset();
    TrackerPoints.clear();
    Hooks::VectorEngine().FreeDocumentVectors(this);
    VectorOverlayColor.reset();
    VectorOverlayMask.reset();
    // Runs from the event loop after destruction is complete. It captures nothing of this window
    // and tests MainForm again, because the frame may be gone by then.
    if (MainForm)
        QTimer::singleShot(0, MainForm, [] {
            if (MainForm)
                MainForm->UpdateMenuItems();
        });
    // Cleared after the palette step above, which still compares with it.
    if (MainImageForm == this)
        MainImageForm = nullptr;
    if (iMainImage && iMainImage->Reflection && Reflection)
        ExitReflection();
    FreeReflection();
    // Set by FormCloseQuery when this was the one remaining design; the tool windows then have
    // nothing to work on.
    if (LastWindowClosing) {
        Hooks::ToolPalette().DisableToolButtons();
        Hooks::Overview().Disable();
        Hooks::PenWindow().Disable();
        Hooks::PaletteWindow().Disable();
        Hooks::LayerWindow().Disable();
    }
    Hooks::Mapping3D().UpdateWindows();
    // The tab bar finds the tab by comparing pointers, so a window that never got a tab passes
    // through without effect.
    if (MainForm)
        MainForm->DeleteCanvasTab(this);
}

// ---- creation and activation ----------------------------------------------------------------

bool TMainImageForm::FormCreate()
{
    // The part of construction that can fail with an answer. On false neither object is left, and
    // CreateDocumentWindow deletes the window.
    try {
        // The work area gets the address of the view's bitmap pointer, not the bitmap, so it
        // follows when the view changes to another bitmap.
        WorkArea = std::make_unique<VQWorkArea>(iMainImage ? &iMainImage->CurrentBitmap : nullptr);
        Palette = std::make_unique<TPalette>();
    } catch (const std::bad_alloc&) {
        WorkArea.reset();
        Palette.reset();
        return false;
    }
    IsRepeat = false;
    Hooks::RepeatTools().ForgetPreview();
    // Active from here on, before any activation event. A later FormActivate finds this window
    // already active and skips the hand-over from the previous design.
    MainImageForm = this;
    // The history works on this window from the start, not only once an
    // activation bound it.
    if (Undo)
        Undo->Bind(iMainImage, Palette.get(), WorkArea.get());
    CanvasSize.DPI = 160;
    CanvasSizeSetDPI(CanvasSize);
    // Has to follow the creation of WorkArea, without which it does nothing.
    ReadMaxUndo();
    iMainImage->setCursor(PenCursor());
    SetZoom(1, 1);
    Hooks::PaletteWindow().SetPalette(Palette.get());
    Hooks::PenWindow().ResetPen();
    UpdateStatusSize();
    Created = true;
    // The object name is a first caption; UpdateCaption puts the file name there.
    if (MainForm)
        MainForm->AddCanvasTab(this, objectName());
    return true;
}

// Makes this the active design. If another one was active, it is first wound down: floating
// objects, view, repeat preview and tool, in that order. The refresh of the tool windows after
// that also runs when the design was active already. A tool that refuses to close ends the method
// early, with the previous design still active.
void TMainImageForm::FormActivate()
{
    if (TempLabel->isVisible()) {
        TempLabel->hide();
        TempLabelShown = false;
    }
    Hooks::VectorEngine().ActivationStarted();
    if (MainImageForm != this) {
        // Kept because MainImageForm must go on naming the old design until its tool has closed.
        TMainImageForm* previous = MainImageForm;
        // Objects floating in the design left behind go back first.
        if (Hooks::VectorEngine().ToolWindowExists() && previous && previous->VectorState.FloatingActive)
            Hooks::VectorEngine().DiscardFloatingObjects();
        if (previous) {
            if (previous->iMainImage)
                previous->iMainImage->Deactivate();
            Hooks::Mapping3D().ClearMeshModified(previous);
        }
        if (iMainImage)
            iMainImage->Activate();
        if (previous && previous->IsRepeat) {
            if (CurrentLayerNo == RepeatLayerNo && Hooks::RepeatTools().PreviewExists()) {
                previous->sbAutoRepView->setChecked(false);
                CloseAutoRepView();
            } else {
                Hooks::ToolPalette().EnableBaseToolButtons();
            }
        }
        if (!Hooks::ToolPalette().CloseActiveTool(false) && previous) {
            // A tool kept open (its close question answered Cancel) holds
            // the design it works on: that design stays the active one.
            if (iMainImage)
                iMainImage->Deactivate();
            if (previous->iMainImage)
                previous->iMainImage->Activate();
            // Done from the event loop, once the current activation has run its course. The
            // QPointer turns null if the kept design is destroyed before then.
            if (MainForm)
                QTimer::singleShot(0, MainForm, [kept = QPointer<TMainImageForm>(previous)] {
                    auto* sub = kept ? qobject_cast<QMdiSubWindow*>(kept->parentWidget()) : nullptr;
                    if (sub && MainForm && MainForm->ClientArea)
                        MainForm->ClientArea->setActiveSubWindow(sub);
                });
            // Leaves before MainImageForm changes, so the edits of the open tool still go to its
            // own design.
            return;
        }
        // Set after the tool has closed, so that whatever the closing wrote went to the design it
        // belonged to.
        MainImageForm = this;
        Hooks::PenWindow().ResetPen();
    }
    // Repeated on each activation, also when the design did not change, to point the history at
    // this window's current objects.
    if (Undo)
        Undo->Bind(iMainImage, Palette.get(), WorkArea.get());
    // While tool 19 has its combo menu there and it isn't reading, the overview and palette
    // windows keep what they show.
    const bool comboHolds = Hooks::ToolPalette().ActiveToolId() == 19 && Hooks::ToolPalette().ComboMenuExists()
        && !Hooks::ToolPalette().ComboMenuReading();
    if (!comboHolds) {
        Hooks::Overview().SetImage(iMainImage);
        Hooks::PaletteWindow().SetPalette(Palette.get());
        Hooks::PaletteWindow().UpdateForBitDepth(imageDepth(iMainImage));
    }
    Hooks::LayerWindow().UpdateLayerList();
    UpdateStatusSize();
    // A child of this window that still holds the mouse grab would go on taking clicks meant for
    // other windows.
    if (QWidget* grabber = QWidget::mouseGrabber(); grabber && isAncestorOf(grabber))
        grabber->releaseMouse();
    ShowZoomText();
    UpdateToolButtonStates();
    Hooks::Mapping3D().UpdateWindows();
    Hooks::VectorEngine().AttachImageForm(this);
    sbAutoRepView->setEnabled(IsRepeat);
    // The axis buttons are shared out over all designs: every window outside vector mode loses
    // them first, then this one gets the two axes back, provided no window is in vector mode and
    // the selection doesn't block it. sbLock is not switched on here.
    if (Hooks::VectorEngine().ToolWindowExists()) {
        bool anyInVectorMode = false;
        for (TMainImageForm* window : documentWindows()) {
            anyInVectorMode = anyInVectorMode || window->VectorMode;
            if (!window->VectorMode)
                for (QToolButton* b : { window->sbVertical, window->sbHorizontal, window->sbLock })
                    b->setEnabled(false);
        }
        if (!VectorMode && !anyInVectorMode && !Hooks::VectorEngine().SelectionBlocksMirrorAxis(this)) {
            sbVertical->setEnabled(true);
            sbHorizontal->setEnabled(true);
        }
    } else {
        for (QToolButton* b : { sbVertical, sbHorizontal, sbLock })
            b->setEnabled(false);
    }
    if (iMainImage)
        iMainImage->Invalidate();
    Hooks::VectorEngine().RebuildOverlay();
    if (MainForm) {
        MainForm->UpdateMenuItems();
        // Selecting the tab happens with the bar's signals blocked, so it does not lead back into
        // activation.
        MainForm->SelectCanvasTab(this);
    }
}

void TMainImageForm::UpdateToolButtonStates()
{
    // In vector mode the vector tool keeps the buttons it saved.
    if (MainImageForm != this || VectorMode)
        return;
    // On the repeat layer the layer decides which tools are on, so the general rules below are
    // skipped.
    if (IsRepeat && CurrentLayerNo == RepeatLayerNo) {
        Hooks::ToolPalette().UpdateToolButtonsForLayer();
        return;
    }
    // The always-available tools first: closing the last design switched
    // them off.
    Hooks::ToolPalette().EnableBaseToolButtons();
    Hooks::ToolPalette().UpdateToolButtons();
}

// ---- closing ----------------------------------------------------------------------------------

namespace {

// Extension includes its dot. Filter has the "name|pattern" form that runSaveDialog cuts up, and
// is empty for plain pictures.
struct TSaveTarget {
    QString Extension;
    QString Filter;
};

TSaveTarget saveTargetFor(uint8_t fileType)
{
    switch (fileType) {
    case ftVaz:
        return { QStringLiteral(".vaz"), QStringLiteral("Lumora Dezudez 256 Colors File (*.vaz)|*.vaz") };
    case ftTfc:
        return { QStringLiteral(".tfc"), QStringLiteral("Lumora Dezudez Full Colors File (*.tfc)|*.tfc") };
    case ftT3d:
        return { QStringLiteral(".t3d"), QStringLiteral("Lumora Dezudez 3D File (*.t3d)|*.t3d") };
    default:
        // A picture type keeps its own extension and has no filter. A type outside this range
        // falls back to .vaz.
        if (fileType >= ftBmp && fileType <= ftSvg)
            return { FileTypeExtension(fileType), QString() };
        return { QStringLiteral(".vaz"), QStringLiteral("Lumora Dezudez 256 Colors File (*.vaz)|*.vaz") };
    }
}

} // namespace

// Decides whether the window may close. Vectors and the active tool are settled first, since they
// can still change the image, then the user is asked about saving. False at any of these points
// keeps the window open; the steps after them run once nothing can object any more.
bool TMainImageForm::FormCloseQuery()
{
    if (Hooks::VectorEngine().ToolWindowExists() && !Hooks::VectorEngine().ApplyVectorsToImage())
        return false;
    // A tool that settles nothing closes once the close is sure: Cancel
    // keeps it open with its state.
    const bool toolWaits = Hooks::ToolPalette().ActiveToolSettlesNothing();
    if (!toolWaits && !Hooks::ToolPalette().CloseActiveTool(true))
        return false;
    // The question runs its own event loop, so a second close can arrive while it is showing. That
    // one is refused instead of asking twice.
    if (InCloseQuery)
        return false;
    if (!AskToSave())
        return false;
    if (toolWaits && !Hooks::ToolPalette().CloseActiveTool(true))
        return false;
    SaveAnswered = false;

    // This window is still counted, so 1 means that no other design is open. The destructor reads
    // the flag.
    if (MainForm && MainForm->MDIChildCount() == 1)
        LastWindowClosing = true;
    Hooks::PaletteWindow().SetChoiceIndex(2);
    // A design that has no folder, or whose file is not on disk, leaves no entry in the history.
    if (!FileDir.isEmpty() && QFileInfo::exists(FileDir + u'/' + FileName) && MainForm && MainForm->FileHistory)
        MainForm->FileHistory->Add(FileDir, FileName, FileType, uint16_t(imageDepth(iMainImage)));
    if (IsRepeat && MainImageForm && MainImageForm->CurrentLayerNo == MainImageForm->RepeatLayerNo) {
        EnableTools(true);
        IsRepeat = false;
        CloseAutoRepView();
    }
    // After the answer No the design is still marked modified; clearing the mark lets the window
    // go without another question.
    SetModified(false);
    return true;
}

// True means the close may go on: nothing was changed, the user said No, or the save succeeded.
// Cancel and a failed or abandoned save give false.
bool TMainImageForm::AskToSave()
{
    // A design holding 3D mapping data is written as a .t3d.
    const uint8_t type
        = SavesAs3DDesign(Hooks::Mapping3D().Holds3DData(this), FileType) ? uint8_t(ftT3d) : FileType;
    const TSaveTarget target = saveTargetFor(type);
    // A picture type may still bear a design's extension. "rose.vaz" is cut to "rose" and gets the
    // extension of its real type. This happens even when there is nothing to save.
    if (type == FileType && FileType >= ftBmp && FileType <= ftSvg) {
        const QString extension = FileExtension(FileName).toLower();
        if (extension == QLatin1String(".vaz") || extension == QLatin1String(".tfc"))
            FileName = TypeToExtension(FileName.left(FileName.size() - extension.size()), FileType);
    }
    if (!Modified || SaveAnswered)
        return true;
    // Set just while the question shows. The frame also looks at it, to find a design that is
    // asking when a second start names the same file.
    InCloseQuery = true;
    raise();
    const int answer = ask(mtWarning, QStringLiteral("Warning"), MessageStrings.GetString(11) + u' ' + FileName,
        mbYes | mbNo | mbCancel);
    InCloseQuery = false;
    // No answer at all counts as Cancel. The save runs inside the condition, so it is tried only
    // after Yes.
    if (answer == mrCancel || answer == mrNone
        || (answer == mrYes && !saveOnClose(target.Extension, target.Filter, type))) {
        // The frame may hold a file that waits for this design to close; as it stays open, that
        // wait is dropped.
        if (MainForm)
            MainForm->CloseQuestionGivenUp(this);
        return false;
    }
    SaveAnswered = true;
    return true;
}

// Takes one of three ways: a picture goes to savePictureAsDesign, a new design still under its
// default name asks for a file, and a design with a file of its own is written back there.
bool TMainImageForm::saveOnClose(const QString& extension, const QString& filter, uint8_t type)
{
    const uint8_t storage = MainForm ? MainForm->SaveMode : 2;
    if (!SavesInPlace(FileType))
        return savePictureAsDesign(storage);
    const QString name = type == FileType ? FileName : NameForType(FileName, type);
    // NonameNo is one higher than the number used in the name: 3 is compared with the default name
    // for 2. A design given another name since then skips the dialog.
    if (NonameNo > 0 && name == DefaultDesignName(NonameNo - 1, extension)) {
        TSaveDialogRequest request;
        request.Folder = SaveDialogStartFolder();
        request.Filter = filter;
        request.DefaultExtension = extension;
        request.FileName = name;
        if (!executeSaveDialog(request))
            return false;
        const QFileInfo chosen(request.Path);
        QString chosenName = chosen.fileName();
        // The comparison ignores case. With ".vaz" wanted, "rose.VAZ" stays as it is, while
        // "rose.bmp" becomes "rose.bmp.vaz".
        if (FileExtension(chosenName).toLower() != extension)
            chosenName += extension;
        return saveDesign(chosen.absolutePath(), chosenName, storage, false, type);
    }
    // The design's own file is replaced as Save replaces it, unasked.
    const bool backup = QFileInfo::exists(FileDir + u'/' + name) && type != ftT3d;
    // A backup is made when there is an old file to keep, but not for the .t3d type.
    return saveDesign(FileDir, name, storage, backup, type);
}

// Saves a picture that cannot be written in place as a design. 3D data settles the type first,
// otherwise the colour depth does. The dialog always comes up here, so no file appears beside the
// picture without the user's choice.
bool TMainImageForm::savePictureAsDesign(uint8_t storage)
{
    const int depth = imageDepth(iMainImage);
    const bool as3D = SavesAs3DDesign(Hooks::Mapping3D().Holds3DData(this), FileType);
    const uint8_t type = as3D ? uint8_t(ftT3d) : DesignTypeForDepth(depth);
    const TSaveTarget target = saveTargetFor(type);
    TSaveDialogRequest request;
    // Starts beside the picture when its folder is known.
    request.Folder = FileDir.isEmpty() ? SaveDialogStartFolder() : FileDir;
    request.Filter = target.Filter;
    request.DefaultExtension = target.Extension;
    request.FileName = as3D ? NameForType(FileName, ftT3d) : ConvertedName(FileName, uint16_t(depth));
    if (!executeSaveDialog(request))
        return false;
    const QFileInfo chosen(request.Path);
    QString name = chosen.fileName();
    if (FileExtension(name).toLower() != target.Extension)
        name += target.Extension;
    return saveDesign(chosen.absolutePath(), name, storage, false, type);
}

// The last step shared by the ways of saving on close. True means the file is written and the
// window's record has been updated from it.
bool TMainImageForm::saveDesign(const QString& folder, const QString& name, uint8_t storage, bool backup,
    uint8_t type)
{
    if (type == ftT3d) {
        // Set before the tool opens: opening it must not offer to make the
        // base image again from a canvas that may show the copies.
        SavingOnClose = true;
        Hooks::ToolPalette().Open3DMappingTool();
    }
    // Must come before the write, which replaces the old file.
    if (backup)
        BackupFile(folder, name);
    TDesignDocument& document = DesignRecord();
    // Filled from inside the callback through the reference capture, then judged after it has
    // returned.
    TMessageCode code = NoError;
    WithDesignAfterRepeat([&] { code = SaveWholeDesign(document, folder, name, storage, type); });
    // Taken back before the result is looked at, so that a failed save doesn't leave the mark on a
    // design that stays open.
    SavingOnClose = false;
    if (code != NoError) {
        // The design stays open, named and modified as it was.
        ShowSaveResult(code);
        return false;
    }
    // Reached after success alone; the failure branch above leaves before the window takes
    // anything from the record.
    TakeDesignRecord();
    return true;
}

// Ignoring the event keeps the window. Accepting it leads to deletion, so FormClose must write its
// settings before that.
void TMainImageForm::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TMainImageForm::FormClose()
{
    writeStatusInt(QStringLiteral("MainImage"), QStringLiteral("Unit"), configuredUnit());
    // Written just when the depth was changed in this window. Writing an untouched default of 100
    // would create the entry, and ReadMaxUndo would then give the work area 100 instead of 5.
    if (Undo && Undo->GetDepth() != undoDepthRead_)
        writeStatusInt(QStringLiteral("Window"), QStringLiteral("MaxUndo"), Undo->GetDepth());
}

// ---- layout, caption and status ----------------------------------------------------------

void TMainImageForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

// Lays everything out by hand from the window's size, as no Qt layout is used. The view fills the
// upper left, with one strip at the right and one below. Code that shows or hides the ruler has to
// call it again, since the view's rectangle depends on sbRuler.
void TMainImageForm::FormResize()
{
    // The floor of 0 keeps a window smaller than the strip from giving negative sizes.
    const int width = std::max(0, this->width() - StripWidth);
    const int height = std::max(0, this->height() - StripWidth);
    Ruler->setGeometry(0, 0, width, height);
    const int thick = Ruler->Thick;
    if (sbRuler->isChecked()) {
        Ruler->show();
        // With a ruler 20 thick and an area of 700 by 500, the panel starts at (20, 20) and
        // measures 680 by 480.
        Panel->setGeometry(thick, thick, std::max(0, width - thick), std::max(0, height - thick));
    } else {
        Ruler->hide();
        Panel->setGeometry(0, 0, width, height);
    }
    iMainImage->setGeometry(0, 0, Panel->width(), Panel->height());
    // Starts one pixel further down and is one pixel thinner, which leaves a line free between the
    // view and the strip.
    PanelHorz->setGeometry(0, height + 1, width, StripWidth - 1);
    const int unitWidth = 72;
    sbUnit->setGeometry(0, 0, unitWidth, PanelHorz->height());
    // Takes what the unit button leaves: 700 wide gives 700 - 72 - 2 = 626.
    sbHorz->setGeometry(unitWidth, 0, std::max(0, width - unitWidth - 2), PanelHorz->height());
    PanelVert->setGeometry(width + 1, 0, StripWidth - 1, height);
    int y = 0;
    for (QToolButton* b : { sbGrid, sbZoomIn, sbZoomOut, sbRuler, sbProtect, sbMaskArea, sbMaskShow, sbAutoRepView,
             sbCrossLine, sbVertical, sbHorizontal, sbLock }) {
        // Square buttons, their side being the strip's width; y ends up below the last one, where
        // the scroll bar begins.
        b->setGeometry(0, y, PanelVert->width(), PanelVert->width());
        y += PanelVert->width();
    }
    sbSnapGrid->setGeometry(sbGrid->geometry());
    // Uses the height of the horizontal bar as its width, so both bars look equally thick. In a
    // low window the remaining length stops at 0.
    sbVert->setGeometry(2, y, sbHorz->height(), std::max(0, height - y - 2));
    // Comes after the new geometry, because the view works out its position for the size it has
    // now.
    iMainImage->SetPosition();
    Hooks::Overview().CanvasResized();
}

// The title shows the folder and name, the tab just the name with its modified tint. Without an
// image the depth is 0, so the title says "Full Colors" and the protect button is off.
void TMainImageForm::UpdateCaption()
{
    QString name = QFileInfo(FileName).fileName();
    if (!FileDir.isEmpty())
        name = FileDir + u'/' + name;
    const bool eightBit = imageDepth(iMainImage) == 8;
    setWindowTitle(name + (eightBit ? QStringLiteral(" - 256 Colors") : QStringLiteral(" - Full Colors")));
    sbProtect->setEnabled(eightBit);
    if (MainForm)
        MainForm->UpdateCanvasTab(this, FileName, Modified);
}

void TMainImageForm::ReadUndoDepth()
{
    if (!Undo)
        return;
    Undo->SetDepth(readStatusInt(QStringLiteral("Window"), QStringLiteral("MaxUndo"), DefaultUndoDepth));
    // Read back from Undo rather than taken from the file, so that a value SetDepth changed is not
    // mistaken in FormClose for a change by the user.
    undoDepthRead_ = Undo->GetDepth();
}

void TMainImageForm::ReadMaxUndo()
{
    // At least 1: an entry of 0 or -3 gives 1, whereas a negative number cast to unsigned would
    // become a huge capacity.
    if (WorkArea)
        WorkArea->HistoryCapacity = uint32_t(
            std::max(1, readStatusInt(QStringLiteral("Window"), QStringLiteral("MaxUndo"), DefaultRegionDepth)));
}

// Besides the status text and the ruler's marker, it calls the paint hooks straight on the view's
// canvas, so guides are drawn again without waiting for a paint event.
void TMainImageForm::ShowCursorPosition()
{
    setStatusText(3, CursorPositionText());
    if (sbRuler->isChecked())
        Ruler->PositionBar(StatusPos);
    if (iMainImage->OnPaintIndexPoint)
        iMainImage->OnPaintIndexPoint(iMainImage, iMainImage->GetCanvas());
    if (iMainImage->OnPaintVectorReflectIndexPoint)
        iMainImage->OnPaintVectorReflectIndexPoint(iMainImage, iMainImage->GetCanvas());
}

// Shows 0 by 0 in place of a size when there is no image, so it can be called before a design is
// loaded.
void TMainImageForm::UpdateStatusSize()
{
    const TUnionBitmap* image = iMainImage ? iMainImage->CurrentBitmap : nullptr;
    const int32_t width = image ? image->Width : 0;
    const int32_t height = image ? image->Height : 0;
    setStatusText(0, QStringLiteral("Size : ") + CanvasSizeText(CanvasSize, UnitType, width, height));
    setStatusText(1, QStringLiteral("DPI : %1").arg(CanvasSize.DPI));
    // Every change of the size record and every activation pass here: the
    // pictures read into the active design come in at its resolution.
    if (MainImageForm == this)
        CanvasSizeSetDPI(CanvasSize);
}

// Units are 0 dot, 1 inch and 2 cm, as configuredUnit and UnitToText number them. The choice is
// passed on to each window that shows lengths.
void TMainImageForm::SetUnit(uint8_t unit)
{
    UnitType = unit;
    Ruler->SetUnit(TUnit(unit));
    // Indexed by the unit, so the order must match its numbering. A unit of 3 or more gets no
    // suffix.
    static const char* const suffixes[] = { " : Dot", " : Inch", " : Cm" };
    sbUnit->setText(StringTable.GetString(5) + (unit < 3 ? QLatin1String(suffixes[unit]) : QLatin1String("")));
    Hooks::Overview().UnitChanged();
    Hooks::ToolPalette().UnitChanged();
    UpdateStatusSize();
    if (LibraryForm)
        LibraryForm->UpdateUnitDecimals();
    // Hidden motif and work-area libraries can be skipped: the frame fills them anew each time it
    // shows them.
    if (MotiveLibForm && MotiveLibForm->isVisible())
        MotiveLibForm->InitData();
    if (WindowLibForm && WindowLibForm->isVisible())
        WindowLibForm->InitList();
}

QString TMainImageForm::UnitToText(int unit)
{
    switch (unit) {
    case 0:
        return QStringLiteral("Dot");
    case 1:
        return QStringLiteral("Inch");
    case 2:
        return QStringLiteral("Cm");
    default:
        return QString();
    }
}

namespace {

// One zoom level as a fraction, In over Out, with the status text that belongs to it.
struct TZoomStep {
    int In;
    int Out;
    const char* Text;
};

// Sorted from smallest to largest, because zooming in and out moves one place along the table.
// ZoomStep compares both numbers, so a level must be set exactly as written here: 2 over 2 would
// not be found as 1 over 1.
constexpr TZoomStep ZoomSteps[] = { { 1, 16, "Zoom : 1/16" }, { 1, 12, "Zoom : 1/12" }, { 1, 8, "Zoom : 1/8" },
    { 1, 6, "Zoom : 1/6" }, { 1, 4, "Zoom : 1/4" }, { 1, 3, "Zoom : 1/3" }, { 1, 2, "Zoom : 1/2" },
    { 2, 3, "Zoom : 2/3" }, { 1, 1, "Zoom : 1" }, { 3, 2, "Zoom : 3/2" }, { 2, 1, "Zoom : 2" }, { 3, 1, "Zoom : 3" },
    { 4, 1, "Zoom : 4" }, { 6, 1, "Zoom : 6" }, { 8, 1, "Zoom : 8" }, { 12, 1, "Zoom : 12" },
    { 16, 1, "Zoom : 16" } };

} // namespace

// Sets the zoom to zoomIn over zoomOut, around screenPoint if one is given. Values below 1 are
// ignored, which also rules out a division by zero. An unchanged zoom just refreshes the status
// text.
void TMainImageForm::SetZoom(int zoomIn, int zoomOut, const QPoint* screenPoint)
{
    if (zoomIn < 1 || zoomOut < 1)
        return;
    if (zoomIn != iMainImage->ZoomIn || zoomOut != iMainImage->ZoomOut) {
        // The view's new origin and the zoom reach the ruler one by one.
        const TRulerUpdate rulerOnce(Ruler);
        iMainImage->ZoomChanged = true;
        // Called while the view still has the old zoom, for work that depends on it.
        BeforeZoomChange();
        // The point comes in screen coordinates and the view wants its own.
        if (screenPoint)
            iMainImage->SetZoom(zoomIn, zoomOut, iMainImage->mapFromGlobal(*screenPoint));
        else
            iMainImage->SetZoom(zoomIn, zoomOut);
        // The ruler takes the factor as one number: 3 over 2 becomes 1.5.
        Ruler->SetZoom(double(zoomIn) / double(zoomOut));
        Hooks::Overview().SyncZoom();
        UpdateScrollRange();
    }
    ShowZoomText();
}

// Gives -1 for a zoom that is not in the table, which the callers must expect.
int TMainImageForm::ZoomStep() const
{
    for (int i = 0; i < int(std::size(ZoomSteps)); ++i)
        if (ZoomSteps[i].In == iMainImage->ZoomIn && ZoomSteps[i].Out == iMainImage->ZoomOut)
            return i;
    return -1;
}

// From 1 over 1 the next level is 3 over 2. At the last level, or at a zoom outside the table, the
// zoom stays as it is, but the text edit box is refreshed all the same.
void TMainImageForm::sbZoomInClick()
{
    const int step = ZoomStep();
    if (step >= 0 && step + 1 < int(std::size(ZoomSteps)))
        SetZoom(ZoomSteps[step + 1].In, ZoomSteps[step + 1].Out);
    RefreshTextEditBox();
}

void TMainImageForm::sbZoomOutClick()
{
    const int step = ZoomStep();
    // Rules out both the smallest level, 0, and an unknown zoom, -1.
    if (step > 0)
        SetZoom(ZoomSteps[step - 1].In, ZoomSteps[step - 1].Out);
    RefreshTextEditBox();
}

void TMainImageForm::ShowZoomText()
{
    const int step = ZoomStep();
    // A zoom outside the table leaves the panel blank.
    setStatusText(2, step >= 0 ? QLatin1String(ZoomSteps[step].Text) : QLatin1String(""));
}

// ---- modes --------------------------------------------------------------------------------

void TMainImageForm::SetProtect(bool on)
{
    // Without a change nothing runs, so the background is not set up or ended twice. Checking the
    // button from here emits no clicked signal, so its handler isn't started again.
    if (Protect == on)
        return;
    Protect = on;
    sbProtect->setChecked(on);
    ApplyProtect();
}

// Brings the view in line with the flag without changing the flag. Both calls must name the same
// number, so that the one undoes the other.
void TMainImageForm::ApplyProtect()
{
    if (Protect)
        iMainImage->InitBackGround(16);
    else
        iMainImage->ExitBackGround(16);
}

void TMainImageForm::SetMaskAvailable(bool on)
{
    if (MaskArea == on)
        return;
    MaskArea = on;
    sbMaskArea->setEnabled(on);
    // The mask starts switched on as soon as there is one, and is switched off with it. sbMaskShow
    // is just enabled and keeps its check mark.
    sbMaskArea->setChecked(on);
    sbMaskShow->setEnabled(on);
}

// Makes room for n left and n right edges in one block. With n = 100 it holds 200 numbers and
// PenEdgeRight starts at the 100th. False means no buffer: n was not positive or memory ran out.
bool TMainImageForm::AllocPenEdge(int32_t n)
{
    // A block of the right size is reused as it is: its old numbers and the edge range are not
    // reset.
    if (PenEdgeCount == n && PenEdgeMemory)
        return true;
    FreePenEdge();
    if (n <= 0)
        return false;
    // The brackets at the end zero the block. The nothrow form gives null instead of throwing, and
    // FreePenEdge has by then left the fields empty.
    PenEdgeMemory.reset(new (std::nothrow) int32_t[size_t(n) * 2]());
    if (!PenEdgeMemory)
        return false;
    PenEdgeLeft = PenEdgeMemory.get();
    PenEdgeRight = PenEdgeMemory.get() + n;
    PenEdgeCount = n;
    // First 0 and last -1 stand for an empty range.
    edgeFirst_ = 0;
    edgeLast_ = -1;
    return true;
}

// The two edge pointers lead into the block and would dangle if they weren't cleared with it.
// Calling it twice is harmless.
void TMainImageForm::FreePenEdge()
{
    PenEdgeMemory.reset();
    PenEdgeLeft = nullptr;
    PenEdgeRight = nullptr;
    PenEdgeCount = 0;
}

// ---- the image model's calls ------------------------------------------------------------------

ILayeredImage* TMainImageForm::DocumentLayers() const
{
    return iMainImage;
}

// Ends the repeat view and gives the tools back. The objects go home while IsRepeat is still set,
// and the flag is cleared before the preview closes.
void TMainImageForm::LeaveRepeatView()
{
    if (IsRepeat)
        RepeatObjectsHome();
    IsRepeat = false;
    CloseAutoRepView();
    if (iMainImage) {
        // The bitmap is put back before the view ends its repeat state.
        iMainImage->ReplaceAutoBitmap(AutoRepeatIndex - 1);
        iMainImage->EndAutoRepeat();
    }
    InitFullView();
    EnableTools(true);
    // The repeat unit's frame goes with the repeat view.
    if (iMainImage)
        iMainImage->OnPaintRange = nullptr;
}

void TMainImageForm::LayerSelected(int index)
{
    // The index counts from 0 and CurrentLayerNo from 1, so index 0 is layer 1. It is set before
    // the refreshes, so that they work with the new layer.
    CurrentLayerNo = index + 1;
    RefreshBackGround();
    RefreshImageViews();
}
