/*
 * Runs the 3D tool window on top of one picture canvas. InitForm attaches the window to the open
 * picture, its 3D data and its mouse events; InitItem then opens the Grid, Copy or Fabric page,
 * and CloseItem ends it and returns what it took. On the Grid page a button sets GridMode and an
 * operation number, and the canvas press, move and release read them to pick the Editor call.
 * Finished edits go through changed(), which marks the design modified, repaints and refreshes the
 * buttons. The simulation computes from the base image and writes into the displayed one.
 */
#include "mapping3d/Menu3D_F.h"

#include "colour/Palette.h"
#include "filemanager/FileManagerForm.h"
#include "files/DesignSave.h"
#include "files/FileType.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/ProgramFont.h"
#include "foundation/StatusProgress.h"
#include "foundation/WaitCursor.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "mapping3d/CopyLayout.h"
#include "mapping3d/Fabric3D_F.h"
#include "mapping3d/Mapping3DGlyphs.h"
#include "mapping3d/SimulationRun.h"
#include "mapping3d/T3DFile.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/kit/KitColor.h"
#include "viewer/CanvasHookTakers.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

// Set by the constructor and cleared by the destructor, there only if it still points to the
// window being destroyed, so a newer window keeps its entry.
TMenu3DForm* Menu3DForm = nullptr;

namespace {

const QString MenuLogSource = QStringLiteral("Menu3D_F");
// The question in MessageStrings that makeBaseImage asks before it replaces an existing base
// image.
constexpr int MessageRebase = 18;

// Texts of section "Menu3D".
enum : int {
    MtGrid = 0,
    MtCopy = 1,
    MtFabric = 2,
    MtColor = 6,
    MtInsert = 8,
    MtNormal = 9,
    MtMirror = 10,
    MtCreate = 11,
    MtDelete = 12,
    MtNext = 13,
    MtPrevious = 14,
    MtVertical = 15,
    MtHorizontal = 16,
    MtNextLine = 17,
    MtBaseModify = 18,
    MtFinish = 19,
    // Used by two buttons, one in the modify row for grid points and one in the base-line row, so
    // a change of this text shows in both.
    MtDeletePoint = 20,
    MtDeleteLine = 21,
    MtSet = 22,
    MtMove = 23,
    MtFix = 24,
    MtDeleteBlock = 25,
    MtLast = 26,
    MtAll = 27,
    MtNewGrid = 28,
    MtCurrentGrid = 29,
    MtRotate = 44,
    MtBlockFix = 48,
    MtFullColourOnly = 53,
};

// Items of the program's "Common" texts.
enum : int { CtUndo = 30, CtFile = 36 };

// Hands the code back so that a caller can log and return it in one expression. The line number
// comes in as an argument, because __LINE__ written here would name this function and not the
// place of the failure.
TMessageCode logged(TMessageCode code, const char* method, int line)
{
    WriteErrorLog(code, MenuLogSource, QString::fromLatin1(method), line);
    return code;
}

} // namespace

// Colours are stored with red in the lowest byte: 0x004080FF gives red 255, green 128 and blue 64.
// An index outside 0 to 14 is moved to the nearest end and so still yields a colour.
QColor TMenu3DForm::penColor(int index) const
{
    const uint32_t c = Colors[size_t(std::clamp(index, 0, 14))];
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The texts must be loaded before buildControls, which reads them for the captions. The global
// pointer is set last, when the controls exist.
TMenu3DForm::TMenu3DForm(QWidget* owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("Menu3DForm"));
    StringTable.LoadStrings(BinFolder, LanguageName, QStringLiteral("Menu3D"));
    ApplyProgramFont(this);
    buildControls();
    Menu3DForm = this;
}

// The page is closed first, while the canvas and the fabric window are still there to be restored.
// The canvas hooks hold this pointer, so they have to be given back before the object goes, or the
// canvas would call into a destroyed window.
TMenu3DForm::~TMenu3DForm()
{
    CloseItem();
    removeCanvas();
    giveCanvasRegionBack();
    Editor.Undo.Reset();
    delete FabricForm;
    if (Menu3DForm == this)
        Menu3DForm = nullptr;
}

QToolButton* TMenu3DForm::button(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(hint.isEmpty() ? caption : hint);
    b->setAutoRaise(true);
    SetMapping3DGlyph(b);
    return b;
}

// Builds the three panels once and hides them at the end; InitItem shows the ones that a page
// needs. The object names are set on the widgets explicitly, so a renamed member does not rename
// its widget.
void TMenu3DForm::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    auto text = [this](int index) { return StringTable.GetString(index); };

    MainPanel = new QWidget(this);
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    auto* main = new QHBoxLayout(MainPanel);
    main->setContentsMargins(0, 0, 0, 0);
    sbMGrid = button(MainPanel, "sbMGrid", QStringLiteral("Grid"), text(MtGrid));
    sbMCopy = button(MainPanel, "sbMCopy", QStringLiteral("Copy"), text(MtCopy));
    sbMFabric = button(MainPanel, "sbMFabric", QStringLiteral("Fabric"), text(MtFabric));
    sbGUndo = button(MainPanel, "sbGUndo", QStringLiteral("Undo"), CommonStrings.GetString(CtUndo));
    sbMFile = button(MainPanel, "sbMFile", QStringLiteral("File"), CommonStrings.GetString(CtFile));
    // Copy and File are not checkable; sbMainClick unchecks Grid and Fabric when one of them is
    // pressed.
    for (QToolButton* b : { sbMGrid, sbMFabric })
        b->setCheckable(true);
    // Undo is left out of this loop because it has a handler of its own and does not change the
    // page.
    for (QToolButton* b : { sbMGrid, sbMCopy, sbMFabric, sbMFile }) {
        main->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, b] { sbMainClick(b); });
    }
    main->addWidget(sbGUndo);
    connect(sbGUndo, &QToolButton::clicked, this, [this] { sbGridButtonClick(); });
    layout->addWidget(MainPanel);

    GBasePanel = new QWidget(this);
    GBasePanel->setObjectName(QStringLiteral("GBasePanel"));
    auto* grid = new QGridLayout(GBasePanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(1);
    int column = 0;
    // Takes the next free column and counts on, so column must be set to 0 before each row is
    // begun. In the define row four buttons take columns 0 to 3 and the number label then takes 4.
    auto row = [&](int r, QToolButton* b) {
        grid->addWidget(b, r, column++);
        return b;
    };
    // Define row.
    column = 0;
    sbGDCreate = row(0, button(GBasePanel, "sbGDCreate", text(MtCreate), text(MtCreate)));
    sbGDDelete = row(0, button(GBasePanel, "sbGDDelete", text(MtDelete), text(MtDelete)));
    sbGDPrevious = row(0, button(GBasePanel, "sbGDPrevious", QStringLiteral("<"), text(MtPrevious)));
    sbGDNext = row(0, button(GBasePanel, "sbGDNext", QStringLiteral(">"), text(MtNext)));
    lGINumber = new QLabel(GBasePanel);
    lGINumber->setObjectName(QStringLiteral("lGINumber"));
    grid->addWidget(lGINumber, 0, column++);
    for (QToolButton* b : { sbGDCreate, sbGDDelete, sbGDNext, sbGDPrevious })
        connect(b, &QToolButton::clicked, this, [this, b] { sbGDefineClick(b); });
    // Modify row.
    column = 0;
    sbGMSet = row(1, button(GBasePanel, "sbGMSet", text(MtSet), text(MtSet)));
    sbGMMove = row(1, button(GBasePanel, "sbGMMove", text(MtMove), text(MtMove)));
    sbGMFix = row(1, button(GBasePanel, "sbGMFix", text(MtFix), text(MtFix)));
    sbGMBlockFix = row(1, button(GBasePanel, "sbGMBlockFix", text(MtBlockFix), text(MtBlockFix)));
    sbGMDeletePoint = row(1, button(GBasePanel, "sbGMDeletePoint", text(MtDeletePoint), text(MtDeletePoint)));
    sbGMDeleteBlock = row(1, button(GBasePanel, "sbGMDeleteBlock", text(MtDeleteBlock), text(MtDeleteBlock)));
    sbGMLast = row(1, button(GBasePanel, "sbGMLast", text(MtLast), text(MtLast)));
    sbGMAll = row(1, button(GBasePanel, "sbGMAll", text(MtAll), text(MtAll)));
    for (QToolButton* b : { sbGMSet, sbGMMove, sbGMFix, sbGMBlockFix, sbGMDeletePoint, sbGMDeleteBlock, sbGMLast, sbGMAll })
        connect(b, &QToolButton::clicked, this, [this, b] { sbGModifyClick(b); });
    // Function row, then the parts of the finer-control issue.
    column = 0;
    sbGFInsert = row(2, button(GBasePanel, "sbGFInsert", text(MtInsert), text(MtInsert)));
    sbGFNormal = row(2, button(GBasePanel, "sbGFNormal", text(MtNormal), text(MtNormal)));
    sbGFMirror = row(2, button(GBasePanel, "sbGFMirror", text(MtMirror), text(MtMirror)));
    sbRotate = row(2, button(GBasePanel, "sbRotate", text(MtRotate), text(MtRotate)));
    sbGSetting = row(2, button(GBasePanel, "sbGSetting", QStringLiteral("Color"), text(MtColor)));
    // The group is exclusive by default, so choosing one of these tools releases the previous one.
    // It holds the tools that wait for a canvas action; buttons that act at once, such as Insert
    // or Last, stay out.
    ModeButtons = new QButtonGroup(this);
    for (QToolButton* b : { sbGDCreate, sbGMSet, sbGMMove, sbGMFix, sbGMBlockFix, sbGMDeletePoint, sbGFNormal,
             sbGFMirror }) {
        b->setCheckable(true);
        ModeButtons->addButton(b);
    }
    for (QToolButton* b : { sbGFInsert, sbGFNormal, sbGFMirror })
        connect(b, &QToolButton::clicked, this, [this, b] { sbGFunctionClick(b); });
    column = 0;
    // The order is relied on elsewhere by index: 0 Vertical, 1 Horizontal, 2 Next Line, 3 Modify,
    // 4 Finish, 5 Delete Point, 6 Delete Line. BaseClick, UpdateBaseButtons, buildPanelControls
    // and MainImageKeyDown must change with it.
    const std::pair<const char*, int> base[] = { { "sbGBVertical", MtVertical }, { "sbGBHorizontal", MtHorizontal },
        { "sbGBNextLine", MtNextLine }, { "sbGBModify", MtBaseModify }, { "sbGBFinish", MtFinish },
        { "sbGBDeleteP", MtDeletePoint }, { "sbGBDeleteL", MtDeleteLine } };
    for (const auto& [name, index] : base)
        BaseButtons.push_back(row(3, button(GBasePanel, name, text(index), text(index))));
    for (QToolButton* b : BaseButtons)
        connect(b, &QToolButton::clicked, this, [this, b] { BaseClick(b); });
    connect(sbRotate, &QToolButton::clicked, this, [this] { sbRotate_Click(); });
    connect(sbGSetting, &QToolButton::clicked, this, [this] { EditGridColors(); });
    layout->addWidget(GBasePanel);

    pnNewGrid = new QWidget(this);
    pnNewGrid->setObjectName(QStringLiteral("pnNewGrid"));
    auto* fields = new QGridLayout(pnNewGrid);
    fields->setContentsMargins(0, 0, 0, 0);
    auto* lbNewGrid = new QLabel(text(MtNewGrid), pnNewGrid);
    lbNewGrid->setObjectName(QStringLiteral("lbNewGrid"));
    auto* lbCurrentGrid = new QLabel(text(MtCurrentGrid), pnNewGrid);
    lbCurrentGrid->setObjectName(QStringLiteral("lbCurrentGrid"));
    eGIMWidth = new QSpinBox(pnNewGrid);
    eGIMWidth->setObjectName(QStringLiteral("eGIMWidth"));
    eGIMHeight = new QSpinBox(pnNewGrid);
    eGIMHeight->setObjectName(QStringLiteral("eGIMHeight"));
    for (QSpinBox* e : { eGIMWidth, eGIMHeight }) {
        e->setRange(10, 200);
        // The start value is set before the signals are connected. Otherwise eGIMWHChange would
        // run now and reach UpdateGridInfo, which uses combo boxes and labels that are created
        // further down.
        e->setValue(20);
        connect(e, &QSpinBox::editingFinished, this, [this, e] { EditKeyDown(e); });
        connect(e, &QSpinBox::valueChanged, this, [this, e] { eGIMWHChange(e); });
    }
    cbGIMGroup = new QComboBox(pnNewGrid);
    cbGIMGroup->setObjectName(QStringLiteral("cbGIMGroup"));
    cbGICGroup = new QComboBox(pnNewGrid);
    cbGICGroup->setObjectName(QStringLiteral("cbGICGroup"));
    for (QComboBox* c : { cbGIMGroup, cbGICGroup }) {
        for (int i = 1; i <= SlotCount; ++i)
            c->addItem(QString::number(i));
        // activated comes from the user's choice alone. UpdateGridInfo sets the index from code,
        // and with currentIndexChanged that would move a grid to a slot during a mere refresh. The
        // items read 1 to SlotCount, while the index starts at 0.
        connect(c, &QComboBox::activated, this, [this, c] { ComboBoxChange(c); });
    }
    lGIWidth = new QLabel(QStringLiteral("X : 20"), pnNewGrid);
    lGIWidth->setObjectName(QStringLiteral("lGIWidth"));
    lGIHeight = new QLabel(QStringLiteral("Y : 20"), pnNewGrid);
    lGIHeight->setObjectName(QStringLiteral("lGIHeight"));
    fields->addWidget(lbNewGrid, 0, 0);
    fields->addWidget(eGIMWidth, 0, 1);
    fields->addWidget(eGIMHeight, 0, 2);
    fields->addWidget(cbGIMGroup, 0, 3);
    fields->addWidget(lbCurrentGrid, 1, 0);
    fields->addWidget(lGIWidth, 1, 1);
    fields->addWidget(lGIHeight, 1, 2);
    fields->addWidget(cbGICGroup, 1, 3);
    layout->addWidget(pnNewGrid);
    // Placed here because it needs the base buttons, sbRotate and both grid layouts to be
    // finished.
    buildPanelControls(GBasePanel, pnNewGrid);
    buildCopyPanel();
    layout->addWidget(CopyPanel);
    GBasePanel->hide();
    pnNewGrid->hide();
    CopyPanel->hide();
}

void ShowPlainInformation(const QString& text)
{
    TMessageRequest request;
    request.PlainBox = true;
    request.Caption = QStringLiteral("Information");
    request.Text = text;
    RunMessageDialog(request);
}

// Null until a canvas is attached, so callers test it before use. The data hangs on the canvas and
// is not deleted when the tool closes.
TData3D* TMenu3DForm::data() const { return canvas_ ? canvas_->Data3D : nullptr; }

TMainImageForm* TMenu3DForm::Canvas() const { return canvas_; }

// ---- life cycle ---------------------------------------------------------------------

TMessageCode TMenu3DForm::makeBaseImage(TMainImageForm& canvas)
{
    // Makes the base image, which the simulation reads its source from. A first one is made
    // without asking. An existing one stays if the canvas is unmodified or is being saved on
    // closing; otherwise the user is asked, and an answer other than Yes keeps it too and still
    // counts as success. Data3D is used without a test, as InitForm has created it by then.
    TData3D& d = *canvas.Data3D;
    TUnionBitmap* image = canvas.iMainImage ? canvas.iMainImage->CurrentBitmap : nullptr;
    if (!image)
        return logged(ErrNoMemory, "TMenu3DForm::InitForm", __LINE__);
    const bool fresh = !d.BaseImage;
    if (!fresh) {
        if (!canvas.Modified || canvas.SavingOnClose)
            return NoError;
        TMessageRequest request;
        request.Kind = mtConfirmation;  // a question: titled as one
        request.Text = MessageStrings.GetString(MessageRebase);
        request.Buttons = mbYes | mbNo;
        if (RunMessageDialog(request) != mrYes)
            return NoError;
    }
    if (!d.RemakeBaseImage(*image))
        return logged(ErrNoMemory, "TMenu3DForm::InitForm", __LINE__);
    // The old copy window belonged to the replaced base image. InitForm afterwards selects a new
    // one, or prepareLoadedCopies sets one if the design already holds copies.
    d.CopyWindow.Valid = 0;
    return NoError;
}

// Attaches the tool to the current canvas. The data and the editor are set up before the base
// image, and the mouse hooks are taken last, so a failure on the way returns without the canvas
// sending its clicks here.
TMessageCode TMenu3DForm::InitForm()
{
    TMainImageForm* canvas = MainImageForm;
    TUnionBitmap* image = canvas && canvas->iMainImage ? canvas->iMainImage->CurrentBitmap : nullptr;
    if (!image)
        return logged(ErrNoMemory, "TMenu3DForm::InitForm", __LINE__);
    // Refused before canvas_ or Data3D is touched, so a picture of another depth does not gain 3D
    // data by the attempt.
    if (image->BitsPerPixel != 24) {
        ShowPlainInformation(StringTable.GetString(MtFullColourOnly));
        startFailed_ = true;
        return ErrNoMemory;
    }
    // Created only when there is none, so the grids and copies of an opened design are kept.
    if (!canvas->Data3D)
        canvas->Data3D = new TData3D();
    canvas_ = canvas;
    Editor.Data = canvas->Data3D;
    Editor.CurrentGrid = 0;
    Editor.Block = T3DRect();
    GridMode = gmDefine;
    // DefineOp 0 is Create; 6 means that nothing is armed, so a drag right after opening makes no
    // grid.
    DefineOp = 6;
    MakeGroup = 0;
    NewCellWidth = NewCellHeight = 20;
    FabricPageShown = 0;
    sbMCopy->setEnabled(canvas->Data3D->CopyCount > 0);
    // CloseTool deletes this window and clears the pointer, so after a normal close a new one is
    // made here.
    if (!FabricForm) {
        FabricForm = new TFabric3DForm(this);
        FabricForm->hide();
    }
    takeCanvasRegion();
    const TMessageCode code = makeBaseImage(*canvas);
    if (code) {
        ShowMessageCode(code, mbOK);
        return code;
    }
    // A design with copies does not get a newly selected window, since its copies were laid out
    // with an earlier one.
    if (canvas->Data3D->CopyCount == 0)
        selectCopyWindow();
    FabricForm->ShowGroupValues();
    prepareLoadedCopies();
    installCanvas();
    UpdateDefineButtons();
    return NoError;
}

// A design that holds copies gets its copy picture, mask and grids back so
// that the copy simulation can paint them.
void TMenu3DForm::prepareLoadedCopies()
{
    TData3D* d = data();
    if (!d || d->CopyCount < 1 || !d->BaseImage)
        return;
    if (!d->CopyWindow.Valid)
        d->CopyWindow = { 0, 0, 0, d->BaseImage->Width, d->BaseImage->Height };
    // The two conventions differ: MakeCopyGrids returns true on success, while the copylayout
    // calls return a non-zero code on failure. The first failure ends the chain, and the Copy
    // controls below are then not set up.
    if (!d->MakeCopyGrids() || copylayout::MakeCopyBitmap(*d)
        || copylayout::MakeCopyMask(*d, canvas_ && canvas_->iMainImage ? canvas_->iMainImage->Mask.get() : nullptr))
        return;
    sbMCopy->setEnabled(true);
    // The box shows one less than the stored count: a CopyCount of 4 appears as 3.
    seCount->setValue(d->CopyCount - 1);
    FabricForm->sbSelect->setEnabled(true);
}

// Unlike the destructor this leaves the window usable: the work state is put back to its start
// values and the fabric window is removed, so that InitForm can attach the tool again.
void TMenu3DForm::CloseTool()
{
    CloseItem();
    // The page is left: the window shrinks to its main panel before it
    // goes, so that its kept size is the one the tool opens with.
    adjustSize();
    removeCanvas();
    giveCanvasRegionBack();
    Editor.Undo.Reset();
    HoverColumn = HoverRow = MakeGroup = 0;
    Editor.CurrentGrid = 0;
    delete FabricForm;
    FabricForm = nullptr;
    RefreshImageViews();
}

// The window does not close itself. It refuses the event and signals the wish, so whoever listens
// to CloseRequested decides and can run CloseTool first.
void TMenu3DForm::closeEvent(QCloseEvent* event)
{
    event->ignore();
    emit CloseRequested();
}

// Takes only the mouse; the paint hook is taken by the pages and InstallOverlay. The handlers drop
// the modifier keys, and those for move and release also drop the button, so canvasUp relies on
// the flags that canvasDown has set.
void TMenu3DForm::installCanvas()
{
    TMainImageForm* c = canvas_;
    if (!c)
        return;
    TCanvasHookTakers::TakeMouse(*c, this,
        { [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) { canvasDown(b, x, y); },
            [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { canvasMove(x, y); },
            [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { canvasUp(x, y); },
            [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { canvasDoubleClick(x, y); } });
}

// The paint hook is given back as well, although CloseItem does so for the Grid and Copy pages,
// because InstallOverlay can take it independently of them.
void TMenu3DForm::removeCanvas()
{
    TMainImageForm* c = canvas_;
    if (!c)
        return;
    TCanvasHookTakers::GiveBackMouse(*c, this);
    TCanvasHookTakers::GiveBackPaint(*c, this);
}

// Empty because the overlay is drawn from the paint hook, which calls PaintOverlay.
void TMenu3DForm::MainImagePaint() {}

// Key codes as the palette passes them: X (88) clicks the next-line
// button, Enter (13) ends the base line being drawn the same way; Delete
// (46) removes the selected copy.
void TMenu3DForm::MainImageKeyDown(int key)
{
    // BaseClick does not ask whether its button is enabled, so the test here keeps a key from
    // doing what the greyed button would refuse.
    constexpr int KeyEnter = 13, KeyDelete = 46, KeyX = 88;
    if ((key == KeyX || (key == KeyEnter && Page == pgGrid && GridMode == gmBase)) && BaseButtons[2]->isEnabled()) {
        BaseClick(BaseButtons[2]);
    } else if (Page == pgCopy && key == KeyDelete) {
        removeSelectedCopy();
    }
}

// On the Copy page Undo and Redo step through the design history. On the other pages Undo takes
// back the last grid change, and Redo is ignored there. TakesCommand answers by the same split, so
// the two have to be changed together.
void TMenu3DForm::ExecuteCommand(const QString& caption)
{
    const bool redo = caption == QLatin1String("Redo");
    if (Page == pgCopy && (redo || caption == QLatin1String("Undo"))) {
        stepDesignHistory(redo);
        return;
    }
    if (caption == QLatin1String("Undo") && CanUndo())
        sbGridButtonClick();
}

bool TMenu3DForm::TakesCommand(const QString& caption) const
{
    if (Page == pgCopy) {
        if (!canvas_)
            return false;
        if (caption == QLatin1String("Undo"))
            return canvas_->CanUndoStep();
        return caption == QLatin1String("Redo") && canvas_->CanRedoStep();
    }
    return caption == QLatin1String("Undo") && CanUndo();
}

void TMenu3DForm::RefreshFabricForm()
{
    if (FabricForm && FabricForm->isVisible())
        FabricForm->UpdateFabricCaptions();
}

// ---- pages --------------------------------------------------------------------------

void TMenu3DForm::sbMainClick(QToolButton* sender)
{
    // File and Copy leave both checkable buttons released. Pressing Fabric again closes its page,
    // while pressing Grid again closes and reopens it. The window is resized after the panels have
    // changed, since adjustSize measures the visible ones.
    if (sender == sbMFile) {
        // The page is left: the window shrinks to its main panel.
        CloseItem();
        sbMGrid->setChecked(false);
        sbMFabric->setChecked(false);
        adjustSize();
        fileClick();
        return;
    }
    if (sender == sbMCopy) {
        CloseItem();
        sbMGrid->setChecked(false);
        sbMFabric->setChecked(false);
        InitItem(pgCopy);
        adjustSize();
        return;
    }
    // Has to be tested before CloseItem, which sets Page to pgNone and would make the second click
    // look like a first one.
    if (sender == sbMFabric && Page == pgFabric) {
        leaveFabricPage();
        return;
    }
    CloseItem();
    // These two buttons belong to no group, so both states are set by hand; this also undoes the
    // toggle that the click itself has made.
    sbMGrid->setChecked(sender == sbMGrid);
    sbMFabric->setChecked(sender == sbMFabric);
    InitItem(sender == sbMGrid ? pgGrid : pgFabric);
    adjustSize();
}

void TMenu3DForm::leaveFabricPage()
{
    CloseItem();
    sbMFabric->setChecked(false);
    adjustSize();
}

// Acts only while Fabric is the open page, so a notice arriving after a change of page leaves the
// new page alone.
void TMenu3DForm::FabricFormClosed()
{
    if (Page == pgFabric)
        leaveFabricPage();
}

// Expects the previous page to have been ended by CloseItem, which hides its panels and gives back
// its paint hook. Page is set first because PaintOverlay chooses by it what to draw.
void TMenu3DForm::InitItem(int page)
{
    Page = page;
    FabricPageShown = 0;
    TMainImageForm* c = canvas_;
    if (page == pgCopy) {
        CopyPanel->show();
        TData3D* d = data();
        sbNormal->setEnabled(d && d->CopyWindow.Valid);
        // A new copy window would not match the copies already laid out.
        sbCopyWindow->setEnabled(!d || d->CopyCount == 0);
        if (c && c->iMainImage) {
            TCanvasHookTakers::TakePaint(*c, this, [this](VQImage*, HDC dc) {
                if (dc)
                    PaintOverlay(dc->painter());
            });
            c->iMainImage->Invalidate();
        }
        return;
    }
    if (page == pgFabric) {
        FabricPageShown = 1;
        // The controls the data hides are hidden before the window comes on
        // screen, so that it opens at the size its layout settles at.
        if (FabricForm) {
            FabricForm->FormShow();
            FabricForm->show();
            FabricForm->raise();
        }
        RefreshImageViews();
        return;
    }
    GBasePanel->show();
    pnNewGrid->show();
    // The grids are drawn over the photograph, not over the copies.
    if (!showPhotographOverCopies())
        return;
    // Reached only when showPhotographOverCopies has succeeded. Before that no paint hook is taken
    // here, so the grids are not drawn over the copies.
    dragging_ = false;
    if (c && c->iMainImage) {
        TCanvasHookTakers::TakePaint(*c, this, [this](VQImage*, HDC dc) {
            if (dc)
                PaintOverlay(dc->painter());
        });
        c->iMainImage->Invalidate();
    }
    // Resets the hover mark and whatever the mode left from the last visit keeps; in base-line
    // mode, for instance, the lines start afresh. It also refreshes the buttons.
    FinishGridOperation();
}

// Undoes what InitItem did for the page that is open. The canvas is invalidated after the paint
// hook is given back, so it repaints without the overlay. Page becomes pgNone at the end, since
// the branches need the old value; a second call then finds no branch to run.
void TMenu3DForm::CloseItem()
{
    TMainImageForm* c = canvas_;
    if (Page == pgGrid) {
        dragging_ = false;
        photographAfterWrite_ = false;
        GBasePanel->hide();
        pnNewGrid->hide();
        restoreCopiedResult();
        if (c && c->iMainImage) {
            TCanvasHookTakers::GiveBackPaint(*c, this);
            c->iMainImage->Invalidate();
        }
    } else if (Page == pgFabric && FabricForm) {
        FabricForm->HideFittingPoint();
        FabricForm->hide();
    } else if (Page == pgCopy) {
        ReleaseCopyButton();
        CopyPanel->hide();
        if (c && c->iMainImage) {
            TCanvasHookTakers::GiveBackPaint(*c, this);
            c->iMainImage->Invalidate();
        }
    }
    Page = pgNone;
    FabricPageShown = 0;
}

// Shows the file dialog and saves from inside it, but puts off opening until it is gone. The names
// chosen for reading are kept in two local strings, which the callback may hold by reference
// because the dialog ends within this method.
void TMenu3DForm::fileClick()
{
    TFileManagerForm form(this);
    form.FileKind = fk3D;
    form.SetFilterList(QStringLiteral("Lumora 3D File (*.t3d)|*.t3d|Lumora 3D File -V10.0 (*.t3d)|*.t3d"));
    if (MainForm)
        form.CompressCheckBox->setChecked(MainForm->SaveMode == 2);
    // The frame opens a chosen design once this dialog is gone: opening it
    // closes this tool.
    QString openFolder, openName;
    form.OnRead = [&openFolder, &openName](bool, const TFMReadParameter& p) {
        openFolder = p.Directory;
        openName = p.FileName;
        return NoError;
    };
    form.OnCheckName = [](const QString& name, uint8_t) { return T3DCheckName(name); };
    form.OnSave = [this](const QString& folder, const QString& name, uint8_t type, uint8_t storage) -> TMessageCode {
        TMainImageForm* c = canvas_;
        if (!c)
            return ErrWriteFile;
        // The older type is passed on as it is; any other type is saved as the current one. The
        // design record is taken over only after a successful write, so a failed save leaves the
        // canvas's record as it was.
        const TMessageCode code
            = SaveToFile(c->DesignRecord(), folder, name, storage, type == ftT3dOlder ? ftT3dOlder : ftT3d);
        if (code == NoError)
            c->TakeDesignRecord();
        return code;
    };
    if (ExecModal)
        ExecModal(form);
    else
        form.exec();
    sbMFile->setDown(false);
    // A zero timer runs from the event loop, after this method has returned. The strings are
    // therefore captured by value, and this is not captured, since opening the file closes this
    // tool.
    if (!openName.isEmpty())
        QTimer::singleShot(0, [openFolder, openName] {
            if (MainForm)
                MainForm->OpenFile(openFolder, openName, ftT3d, 24);
        });
}

// ---- grid page ----------------------------------------------------------------------

void TMenu3DForm::changed()
{
    // The common end of an edit. It calls refreshStates and not UpdateButtons, because the latter
    // would also uncheck the chosen tool; this way the user can go on with it for the next point
    // or drag.
    if (canvas_) {
        canvas_->SetModified(true);
        if (canvas_->iMainImage)
            canvas_->iMainImage->Invalidate();
    }
    refreshStates();
}

// Logs and shows a failed snapshot but does not stop the edit. A caller that must not go on
// without one has to test that itself, as sbGModifyClick does.
void TMenu3DForm::reportSnapshot(bool stored, const char* method)
{
    if (stored)
        return;
    logged(ErrNoMemory, method, __LINE__);
    ShowMessageCode(ErrNoMemory, mbOK);
}

// Next, Previous and Delete act at once. Create merely arms DefineOp 0, and the grid is made in
// canvasUp when a drag ends.
void TMenu3DForm::sbGDefineClick(QToolButton* sender)
{
    LeaveRotation();
    // Refused at the button already, so that the user does not draw a frame that cannot become a
    // grid. The click has checked the button, hence the clearing.
    if (sender == sbGDCreate && (data() ? data()->GridCount : 0) >= MaxGrids) {
        ShowPlainInformation(StringTable.GetString(MtGridsFull));
        clearModeButtons();
        return;
    }
    GridMode = gmDefine;
    HoverColumn = HoverRow = 0;
    if (sender == sbGDCreate) {
        DefineOp = 0;
        sbGDCreate->setChecked(true);
        UpdateDefineButtons();
        return;
    }
    clearModeButtons();
    if (sender == sbGDNext)
        Editor.NextGrid();
    else if (sender == sbGDPrevious)
        Editor.PreviousGrid();
    else if (sender == sbGDDelete) {
        // Taken before the grid is removed, so that the undo state still holds it.
        reportSnapshot(Editor.Snapshot(), "TMenu3DForm::sbGDefineClick");
        Editor.DeleteGrid(false);
        if (canvas_)
            canvas_->SetModified(true);
    }
    DefineOp = 6;
    changed();
}

void TMenu3DForm::clearModeButtons()
{
    // The checked button of an exclusive group cannot be unchecked, so exclusivity is lifted for
    // the loop and restored after it.
    ModeButtons->setExclusive(false);
    for (QAbstractButton* b : ModeButtons->buttons())
        b->setChecked(false);
    ModeButtons->setExclusive(true);
}

// The first five buttons choose an operation that waits for the canvas; Delete Block, Last and All
// act at once.
void TMenu3DForm::sbGModifyClick(QToolButton* sender)
{
    LeaveRotation();
    // Entering the mode empties the list of restorable points and sizes it for the current grid,
    // 12 entries for 4 columns by 3 rows. It is kept while the mode lasts, so Last can still reach
    // points deleted earlier.
    if (GridMode != gmModify) {
        GridMode = gmModify;
        if (TGridData* g = Editor.Current())
            Editor.Restore.Reset(g->Columns * g->Rows);
    }
    // The position in this array is the operation number: 0 and 1 drag a point in canvasDown and
    // canvasMove, while 2, 3 and 4 set a point's state on a click in canvasUp.
    const QToolButton* ops[] = { sbGMSet, sbGMMove, sbGMFix, sbGMBlockFix, sbGMDeletePoint };
    for (int i = 0; i < 5; ++i)
        if (sender == ops[i])
            ModifyOp = i;
    HoverColumn = HoverRow = 0;
    if (sender != sbGMDeleteBlock && sender != sbGMLast && sender != sbGMAll) {
        if (canvas_ && canvas_->iMainImage)
            canvas_->iMainImage->Invalidate();
        return;
    }
    ModifyOp = 0;
    // These change points the undo could not give back without its
    // snapshot: without one they are refused.
    if (Editor.Current() && !Editor.Snapshot()) {
        reportSnapshot(false, sender == sbGMDeleteBlock ? "TMenu3DForm::delete_3d_block" : "TMenu3DForm::sbGModifyClick");
        refreshStates();
        return;
    }
    if (sender == sbGMDeleteBlock)
        Editor.DeleteBlock(false);
    else if (sender == sbGMLast)
        Editor.RestoreLast(false);
    else
        Editor.RestoreAll(false);
    changed();
}

// Insert works at once on the current grid. Normal and Mirror set FunctionOp 1 or 2 and wait for a
// drag on the canvas, offering the choice between Copy and Move meanwhile.
void TMenu3DForm::sbGFunctionClick(QToolButton* sender)
{
    LeaveRotation();
    GridMode = gmFunction;
    if (sender == sbGFInsert) {
        FunctionOp = 0;
        TGridData* g = Editor.Current();
        // The same limit as in UpdateFunctionButtons and UpdateDefineButtons, which enable the
        // button; the three tests must stay equal.
        if (g && g->CellWidth >= 25 && g->CellHeight >= 25) {
            reportSnapshot(Editor.Snapshot(), "TMenu3DForm::t3d_insert_line");
            Editor.InsertLines();
            changed();
        }
        FunctionOp = 6;
        return;
    }
    FunctionOp = sender == sbGFMirror ? 2 : 1;
    // LeaveRotation above has hidden the panel, so it is shown again here, without the angle.
    showAnglePanel(false);
}

// Undoes the last grid change. Setting gmUndo is what makes FinishGridOperation call UndoSwap; the
// mode is idle afterwards.
void TMenu3DForm::sbGridButtonClick()
{
    LeaveRotation();
    AngleEditing = false;
    // Back to the main panel, unless the Grid or Copy page shows its
    // panel: their controls stay in reach.
    if (Page != pgGrid && Page != pgCopy)
        adjustSize();
    GridMode = gmUndo;
    FinishGridOperation();
    if (canvas_)
        canvas_->SetModified(true);
    changed();
}

// The first box only sets the group for grids made later, so nothing is marked as changed. The
// other one moves the current grid to another slot, which is an edit of the design.
void TMenu3DForm::ComboBoxChange(QComboBox* sender)
{
    const int k = sender->currentIndex();
    if (sender == cbGIMGroup) {
        MakeGroup = k;
        return;
    }
    if (!data() || data()->GridCount == 0)
        return;
    Editor.MoveGridToSlot(k);
    changed();
}

void TMenu3DForm::EditKeyDown(QSpinBox* sender)
{
    NewCellWidth = eGIMWidth->value();
    NewCellHeight = eGIMHeight->value();
    // Enter (the edit still has the focus, unlike on leaving it) hands the
    // keys back to the canvas.
    if (sender && sender->hasFocus())
        KeysToCanvas();
}

void TMenu3DForm::KeysToCanvas()
{
    if (MainForm && MainForm->FocusSink) {
        MainForm->FocusSink->activateWindow();
        MainForm->FocusSink->setFocus();
    }
}

void TMenu3DForm::UpdateGridInfo()
{
    TData3D* d = data();
    {
        // Without the blockers, setting the width would run eGIMWHChange before the height is
        // written. With 30 by 40 to show and 20 by 20 in the boxes, it would read the old height
        // and overwrite NewCellHeight with 20.
        const QSignalBlocker a(eGIMWidth), b(eGIMHeight);
        eGIMWidth->setValue(NewCellWidth);
        eGIMHeight->setValue(NewCellHeight);
    }
    // The next grid goes into a used group or the first free one after them.
    int usedGroups = 0;
    // Counts the used groups up to the first empty one. With groups 0 and 1 in use the result is
    // 2, so a MakeGroup of 2, the first free one, is kept, while 3 falls back to 0.
    while (d && usedGroups < SlotCount && d->SlotGrids[size_t(usedGroups)].Count > 0)
        ++usedGroups;
    if (MakeGroup > usedGroups)
        MakeGroup = 0;
    cbGIMGroup->setCurrentIndex(std::clamp(MakeGroup, 0, SlotCount - 1));
    if (!d || d->GridCount == 0) {
        lGINumber->setText(QString());
        return;
    }
    const TGridData& g = d->Grids[size_t(std::clamp(Editor.CurrentGrid, 0, d->GridCount - 1))];
    lGINumber->setText(QString::number(Editor.CurrentGrid + 1));
    lGIWidth->setText(QStringLiteral("X : %1").arg(g.CellWidth));
    lGIHeight->setText(QStringLiteral("Y : %1").arg(g.CellHeight));
    cbGICGroup->setCurrentIndex(d->SlotOfGrid(Editor.CurrentGrid));
}

// Gives a first state that depends on the number of grids. Moving to the next or previous grid
// needs at least two.
void TMenu3DForm::UpdateDefineButtons()
{
    const int count = data() ? data()->GridCount : 0;
    sbGDDelete->setEnabled(count > 0);
    sbGDNext->setEnabled(count >= 2);
    sbGDPrevious->setEnabled(count >= 2);
    TGridData* g = Editor.Current();
    sbGFInsert->setEnabled(g && g->CellWidth >= 25 && g->CellHeight >= 25);
    // A loose state: refreshStates calls UpdateModifyButtons and UpdateFunctionButtons afterwards,
    // and they switch off the buttons that need more than a grid.
    for (QToolButton* b : { sbGMSet, sbGMMove, sbGMFix, sbGMBlockFix, sbGMDeletePoint, sbGMDeleteBlock, sbGMLast,
             sbGMAll, sbGFNormal, sbGFMirror })
        b->setEnabled(count > 0);
    cbGICGroup->setEnabled(count > 0);
    // Undo acts only on a snapshot that holds grids.
    sbGUndo->setEnabled(Editor.Undo.GridCount > 0);
    sbGridUndo->setEnabled(count > 0 && Base.Defined);
    UpdateGridInfo();
}

// ---- canvas input -------------------------------------------------------------------

void TMenu3DForm::canvasDown(Qt::MouseButton button, int x, int y)
{
    // The press decides what the following moves and the release mean, so the tests run from the
    // special cases to the general drag. Grid work answers to the left button alone.
    if (Page == pgCopy) {
        copyDown(button, x, y);
        return;
    }
    if (Page == pgFabric && button == Qt::LeftButton) {
        fittingClick(x, y);
        return;
    }
    if (Page != pgGrid || button != Qt::LeftButton)
        return;
    if (GridMode == gmBase) {
        baseDown(x, y);
        return;
    }
    // Tested before the general case because GridMode is gmModify during a rotation; a press near
    // a grid point would otherwise drag that point.
    if (RotationPanelShown) {
        rotateDown(x, y);
        return;
    }
    dragging_ = true;
    pressAt_ = dragAt_ = QPoint(x, y);
    dragPoint_ = TGridCell();
    // Only Set and Move take hold of a point. The snapshot is taken at the press, because
    // canvasMove shifts the point with each move and a later snapshot would no longer hold its
    // first position.
    if (GridMode == gmModify && (ModifyOp == 0 || ModifyOp == 1)) {
        dragPoint_ = Editor.PointNear(x, y, PointReach);
        if (dragPoint_.Valid())
            reportSnapshot(Editor.Snapshot(), "TMenu3DForm::move_3d_point");
    }
}

// Follows the mouse for the open page. A held grid point is moved at once, so the grid itself
// shows the drag; canvasUp sets the final position.
void TMenu3DForm::canvasMove(int x, int y)
{
    if (Page == pgCopy) {
        copyMove(x, y);
        return;
    }
    if (Page != pgGrid)
        return;
    if (GridMode == gmBase) {
        baseHover(x, y);
        if (canvas_ && canvas_->iMainImage)
            canvas_->iMainImage->Invalidate();
        return;
    }
    if (rotating_) {
        rotateMove(x, y);
        return;
    }
    const TGridCell hover = Editor.PointNear(x, y, PointReach);
    HoverColumn = hover.Valid() ? hover.Column : 0;
    HoverRow = hover.Valid() ? hover.Row : 0;
    if (dragging_) {
        dragAt_ = QPoint(x, y);
        if (dragPoint_.Valid())
            Editor.MovePoint(dragPoint_, x, y);
    }
    if (canvas_ && canvas_->iMainImage)
        canvas_->iMainImage->Invalidate();
}

// Finishes the action begun in canvasDown. A release without a matching press on the Grid page is
// ignored through dragging_.
void TMenu3DForm::canvasUp(int x, int y)
{
    if (Page == pgCopy) {
        copyUp(x, y);
        return;
    }
    if (Page == pgGrid && rotating_) {
        rotateUp(x, y);
        return;
    }
    if (Page != pgGrid || !dragging_)
        return;
    dragging_ = false;
    const QPoint a = pressAt_, b(x, y);
    // A small tremor still counts as a click: from 100, 100 to 101, 101 the sum is 2, to 102, 101
    // it is 3 and counts as a drag.
    const bool click = (b - a).manhattanLength() < 3;
    bool done = false;
    // A click makes no grid. DefineOp stays 0 afterwards, so a further drag makes the next grid
    // until another button is pressed.
    if (GridMode == gmDefine && DefineOp == 0 && !click) {
        done = Editor.CreateGrid(a.x(), a.y(), b.x(), b.y(), NewCellWidth, NewCellHeight, MakeGroup);
    } else if (GridMode == gmModify) {
        if (dragPoint_.Valid()) {
            Editor.MovePoint(dragPoint_, x, y);
            done = true;
        } else if (click && (ModifyOp == 2 || ModifyOp == 3 || ModifyOp == 4)) {
            const TGridCell at = Editor.PointNear(x, y, PointReach);
            if (at.Valid()) {
                reportSnapshot(Editor.Snapshot(), "TMenu3DForm::move_3d_point");
                // Operation 2 fixes the point, 3 fixes it as a block point and 4 turns it into a
                // hole.
                Editor.SetPointState(at, ModifyOp == 2 ? StateFixed : ModifyOp == 3 ? StateBlockFixed : StateHole);
                done = true;
            }
        } else if (!click) {
            // A drag that did not start on a held point selects a block. That changes no grid
            // data, so done stays false and the design is not marked as modified.
            Editor.SelectBlock(a.x(), a.y(), b.x(), b.y());
            // Delete Block follows the new block.
            UpdateModifyButtons();
            if (canvas_ && canvas_->iMainImage)
                canvas_->iMainImage->Invalidate();
        }
    } else if (GridMode == gmFunction && (FunctionOp == 1 || FunctionOp == 2) && !click) {
        // The move takes the undo snapshot and, with Copy chosen, makes the
        // copy that is then mirrored; a refused copy leaves everything as it
        // was.
        const bool copy = rbCopy->isChecked();
        done = Editor.MoveGrid(b.x() - a.x(), b.y() - a.y(), copy);
        // Uses the current grid's number after the move, so with Copy chosen the flip affects the
        // copy and not the original.
        if (done && FunctionOp == 2)
            Editor.FlipGrid(Editor.CurrentGrid, 1);
        if (!done && copy)
            ShowPlainInformation(StringTable.GetString(MtGridsFull));
    }
    dragPoint_ = TGridCell();
    if (done)
        changed();
}

// ---- overlay ------------------------------------------------------------------------

void TMenu3DForm::PaintOverlay(QPainter& painter)
{
    // Draws from back to front: other grids, lines, points and hover mark of the current grid,
    // base lines or block marks, rotation preview, fitting crosses. What comes later covers what
    // came before. The painter's state is saved and restored, since pens, brush and hints are
    // changed on the way.
    TData3D* d = data();
    TMainImageForm* c = canvas_;
    if (!d || !c || !c->iMainImage)
        return;
    VQLayerImage& view = *c->iMainImage;
    auto at = [&view](const TCoordi& p) { return QPoint(view.BitmapToCanvasX(p.X), view.BitmapToCanvasY(p.Y)); };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    // The grids lie on the photograph, not on the copies: the Copy page
    // shows the copies' outlines alone.
    if (Page == pgCopy) {
        paintCopies(painter);
        painter.restore();
        return;
    }
    const int current = Editor.CurrentGrid;
    painter.setPen(penColor(ColorSlots[6]));
    // Other grids show their border alone. A grid of 4 columns and 3 rows gets 3 pieces along rows
    // 0 and 2 and 2 pieces along columns 0 and 3, 10 lines in all.
    for (int g = 0; g < d->GridCount; ++g) {
        const TGridData& grid = d->Grids[size_t(g)];
        if (g == current || !grid.HasPoints())
            continue;
        for (int c2 = 0; c2 + 1 < grid.Columns; ++c2)
            for (int r : { 0, grid.Rows - 1 })
                painter.drawLine(at(grid.At(r, c2)), at(grid.At(r, c2 + 1)));
        for (int r = 0; r + 1 < grid.Rows; ++r)
            for (int c2 : { 0, grid.Columns - 1 })
                painter.drawLine(at(grid.At(r, c2)), at(grid.At(r + 1, c2)));
    }
    if (current < d->GridCount && d->Grids[size_t(current)].HasPoints()) {
        const TGridData& grid = d->Grids[size_t(current)];
        painter.setPen(penColor(ColorSlots[0]));
        // Each point draws its line to the right and downwards, so no line is drawn twice. A point
        // with State 0 is skipped, and so are the lines that would touch it.
        for (int r = 0; r < grid.Rows; ++r)
            for (int c2 = 0; c2 < grid.Columns; ++c2) {
                const TCoordi& p = grid.At(r, c2);
                if (!p.State)
                    continue;
                if (c2 + 1 < grid.Columns && grid.At(r, c2 + 1).State)
                    painter.drawLine(at(p), at(grid.At(r, c2 + 1)));
                if (r + 1 < grid.Rows && grid.At(r + 1, c2).State)
                    painter.drawLine(at(p), at(grid.At(r + 1, c2)));
            }
        // A loop of its own after the lines, so that no line runs across a mark. The state picks
        // the colour slot, held within 1 to 4.
        for (const TCoordi& p : grid.Points)
            if (p.State)
                markPoint(painter, at(p), ColorSlots[size_t(std::clamp(p.State, 1, 4))]);
        if (HoverColumn && HoverRow && HoverRow < grid.Rows && HoverColumn < grid.Columns)
            markPoint(painter, at(grid.At(HoverRow, HoverColumn)), ColorSlots[5]);
    }
    if (Page == pgGrid && GridMode == gmBase)
        paintBaseLines(painter);
    else if (GridMode == gmModify && Editor.Block.Valid && current < d->GridCount)
        // The block's points are marked last, over the hover mark.
        paintBlockMarks(painter, d->Grids[size_t(current)], at);
    if (Page == pgGrid && RotationPreviewShown)
        paintRotationPreview(painter);
    if (FabricPageShown && FabricForm && FabricForm->isVisible() && d->ShowFittingPoints)
        Show_s_point(painter);
    painter.restore();
}

// A ring of the pen's colour round a white centre: a rectangle drawn with
// the canvas's default white brush.
void TMenu3DForm::markPoint(QPainter& painter, QPoint at, int pen) const
{
    // With a pen one pixel wide the outline covers 3 by 3 pixels and leaves one white pixel in the
    // middle. The brush is reset, but the pen is not, so callers must set theirs again before
    // drawing lines.
    painter.setPen(penColor(pen));
    painter.setBrush(Qt::white);
    painter.drawRect(at.x() - 1, at.y() - 1, 2, 2);
    painter.setBrush(Qt::NoBrush);
}

void TMenu3DForm::paintBlockMarks(
    QPainter& painter, const TGridData& grid, const std::function<QPoint(const TCoordi&)>& at) const
{
    const T3DRect& block = Editor.Block;
    // The block is cut to the grid before its points are read: with Top 2, Height 3 and 4 rows,
    // rows 2 and 3 are marked.
    for (int r = std::max(block.Top, 0); r < std::min(block.Top + block.Height, grid.Rows); ++r)
        for (int c = std::max(block.Left, 0); c < std::min(block.Left + block.Width, grid.Columns); ++c) {
            const TCoordi& p = grid.At(r, c);
            if (p.State)
                markPoint(painter, at(p), ColorSlots[size_t(std::clamp(p.State, 1, 4))]);
        }
}

// Takes or gives back the same paint hook as the pages do, always under this as the holder, and
// repaints so that the change shows at once.
void TMenu3DForm::InstallOverlay(bool on)
{
    TMainImageForm* c = canvas_;
    if (!c || !c->iMainImage)
        return;
    if (on)
        TCanvasHookTakers::TakePaint(*c, this, [this](VQImage*, HDC dc) {
            if (dc)
                PaintOverlay(dc->painter());
        });
    else
        TCanvasHookTakers::GiveBackPaint(*c, this);
    c->iMainImage->Invalidate();
}

// A simulation has something to do only if one slot has both a fabric, numbered from 1, and at
// least one grid. A fabric without a grid, or a grid without a fabric, does not count.
bool TMenu3DForm::SlotsTakePart() const
{
    const TData3D* d = data();
    if (!d)
        return false;
    for (int s = 0; s < SlotCount; ++s)
        if (d->Slots[size_t(s)].FabricNo >= 1 && d->SlotGrids[size_t(s)].Count > 0)
            return true;
    return false;
}

// ---- simulation ---------------------------------------------------------------------

bool TMenu3DForm::simulationReported(const TSimulationRun& run, TMessageCode code)
{
    // Shows the messages for wrong input and returns false once one has been shown. Other failure
    // codes pass with true, so the caller must still test the code itself.
    if (code == ErrNothingToSimulate) {
        WriteErrorLog(code, MenuLogSource, QStringLiteral("TMenu3DForm::simulation"), __LINE__);
        ShowMessageCode(code, mbOK);
        return false;
    }
    if (run.ScaleMessage != TScaleMessage::None) {
        ShowPlainInformation(run.ScaleMessage == TScaleMessage::InputWrong
                ? QStringLiteral("Input value is wrong! Input again.")
                : QStringLiteral("Model size or input value is wrong! Input again."));
        return false;
    }
    return true;
}

// Computes from the base image and puts the result into the displayed picture, so repeated runs do
// not build on one another. The return value is false whenever a message was shown instead.
bool TMenu3DForm::t_3d_simulation(bool fit, bool ownStep)
{
    TData3D* d = data();
    TMainImageForm* c = canvas_;
    TUnionBitmap* image = c && c->iMainImage ? c->iMainImage->CurrentBitmap : nullptr;
    // Base and displayed image must have the same size, because the result computed from the first
    // is written into the second.
    if (!d || !image || !d->BaseImage || d->BaseImage->Width != image->Width
        || d->BaseImage->Height != image->Height) {
        ShowMessageCode(logged(ErrNoMemory, "TMenu3DForm::t_3d_simulation", __LINE__), mbOK);
        return false;
    }
    TWaitCursor wait;
    TSimulationRun run(*d, *d->BaseImage, c->iMainImage->Mask.get());
    run.Progress = StatusProgress;
    run.SeeThroughMode = Hooks::Overview().FloatingShowMode();
    run.OverlapValue = Hooks::Overview().OverlapValue();
    // Without a palette the background is white.
    run.Background = c->Palette ? c->Palette->GetColorRef(1) : 0xFFFFFF;
    const TMessageCode code = run.Simulate(fit);
    if (!simulationReported(run, code))
        return false;
    // The order of the tests matters: a failed run stops first, then the undo step is saved if
    // ownStep asks for one, and only then is the picture written. If the undo step cannot be
    // saved, the picture stays as it was.
    if (code || (ownStep && !c->SaveUndo(hkAll, TileRect { 0, 0, image->Width, image->Height }))
        || !run.PutInto(*image)) {
        ShowMessageCode(logged(ErrNoMemory, "TMenu3DForm::t_3d_simulation", __LINE__), mbOK);
        return false;
    }
    image->MarkAllChanged();
    c->SetModified(true);
    RefreshImageViews();
    return true;
}
