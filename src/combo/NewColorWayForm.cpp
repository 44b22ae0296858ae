/*
 * Runs an editor for recolouring a design. InitColorWay copies the design's pixel indexes into
 * WorkImage, or TakeColorWays takes them from a file; the view, the chips and the strip of kept
 * ways then work on that image and on Book, and send their mouse and key events to the form. A
 * colour change edits Book.WorkPalette and must be followed by ApplyWorkPalette, which puts the
 * palette into the image's colour table and repaints. PopupSelectClick keeps the working colours
 * as a way, LoadWay brings one back and MakeNewCanvas makes a design of it. SelectedTiles runs
 * parallel to Book.Ways, and TargetMarks to the colours in use.
 */
#include "combo/NewColorWayForm.h"

#include "colour_controls/ColorSelector.h"
#include "colour_controls/DIB256Palette.h"
#include "combo/CloseQuestion.h"
#include "combo/FreeFramePlace.h"
#include "combo/PoolPick.h"
#include "combo/ColorWayFile.h"
#include "combo/WayTileLayout.h"
#include "foundation/Configuration.h"
#include "foundation/Dialog_F.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/StatusBar.h"
#include "foundation/StringTable.h"
#include "foundation/WaitCursor.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "palette/PaletteForm.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "viewer/ToolWindowPlaces.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QWheelEvent>
#include <QEnterEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QCursor>
#include <algorithm>
#include <QSplitter>
#include <QVBoxLayout>
#include <array>
#include <tuple>
#include <utility>
#include <cstring>

namespace {

// The zoom bar's 17 steps as zoom-in / zoom-out; step 8 is 1:1.
constexpr std::array<QPoint, 17> ZoomSteps { { { 1, 16 }, { 1, 12 }, { 1, 8 }, { 1, 6 }, { 1, 4 }, { 1, 3 }, { 1, 2 },
    { 2, 3 }, { 1, 1 }, { 3, 2 }, { 2, 1 }, { 3, 1 }, { 4, 1 }, { 6, 1 }, { 8, 1 }, { 12, 1 }, { 16, 1 } } };
constexpr int ZoomOneToOne = 8;
constexpr int TooManyWaysText = 16;  // of the window's own texts

QString zoomText(const QPoint& step)
{
    return step.y() == 1 ? QString::number(step.x()) : QStringLiteral("%1/%2").arg(step.x()).arg(step.y());
}

// A ratio that is not in the table counts as the 1:1 step, so the result can index ZoomSteps
// without a test.
int zoomStepOf(int in, int out)
{
    for (size_t i = 0; i < ZoomSteps.size(); ++i)
        if (ZoomSteps[i] == QPoint(in, out))
            return int(i);
    return ZoomOneToOne;
}

// The keys as the canvas passes them on (virtual-key codes).
constexpr int KeyPageUp = 0x21, KeyPageDown = 0x22, KeyEnd = 0x23, KeyHome = 0x24;

// The wheel's and the page keys' steps in the strip and the chip box.
constexpr int StripScrollStep = 338;
constexpr int ChipScrollStep = 120;

// The chip box's height when the editor opens, and the least the bottom
// splitter leaves it: two rows of chips.
constexpr int ChipBoxHeight = 115;

// The width a scroll area takes around a strip of stripWidth: its frame and
// its vertical scroll bar.
int stripAreaWidth(const QScrollArea* area, int stripWidth)
{
    // With a strip width of 0 this is just the frame and the scroll bar, which the splitter
    // handler subtracts to get the strip's own width.
    return stripWidth + 2 * area->frameWidth() + area->verticalScrollBar()->sizeHint().width();
}

} // namespace

// When set and returning true, these two make InitColorWay take its failure path: the first as if
// the design's rows could not be read, the second as if no working image could be made.
std::function<bool()> ColorWayLinesFail;
std::function<bool()> ColorWayImageFail;

// Builds the widgets first and connects them once the things their handlers use exist; the last
// steps set the zoom, lay out the strip and publish this editor through ColorWaySource.
TNewColorWayForm::TNewColorWayForm(QWidget* owner) : QWidget(owner, Qt::Window | Qt::Tool)
{
    setObjectName(QStringLiteral("NewColorWayForm"));
    TToolWindowPlaces::PlacesItself(*this);
    auto* columns = new QHBoxLayout(this);
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);
    auto* left = new QWidget(Splitter);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    auto* zoomRow = new QHBoxLayout;
    auto* zoomLabel = new QLabel(left);
    zoomLabel->setObjectName(QStringLiteral("ZoomLabel"));
    ZoomTrackBar = new QSlider(Qt::Horizontal, left);
    ZoomTrackBar->setObjectName(QStringLiteral("ZoomTrackBar"));
    ZoomTrackBar->setRange(0, int(ZoomSteps.size()) - 1);
    ZoomTrackBar->setPageStep(1);
    ZoomTrackBar->setValue(ZoomOneToOne);
    ZoomEdit = new QLineEdit(left);
    ZoomEdit->setObjectName(QStringLiteral("ZoomEdit"));
    ZoomEdit->setReadOnly(true);
    ZoomEdit->setFixedWidth(48);
    zoomRow->addWidget(zoomLabel);
    zoomRow->addWidget(ZoomTrackBar, 1);
    zoomRow->addWidget(ZoomEdit);
    View = new TColorWayView(this);
    sbHorz = new QScrollBar(Qt::Horizontal, left);
    sbHorz->setObjectName(QStringLiteral("sbHorz"));
    sbVert = new QScrollBar(Qt::Vertical, left);
    sbVert->setObjectName(QStringLiteral("sbVert"));
    auto* viewGrid = new QGridLayout;
    viewGrid->setSpacing(0);
    viewGrid->addWidget(View, 0, 0);
    viewGrid->addWidget(sbVert, 0, 1);
    viewGrid->addWidget(sbHorz, 1, 0);
    Chips = new TChipBox(this);
    ChipScrollBox = new QScrollArea(left);
    ChipScrollBox->setObjectName(QStringLiteral("ChipScrollBox"));
    ChipScrollBox->setWidgetResizable(true);
    ChipScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ChipScrollBox->setWidget(Chips);
    ChipScrollBox->setMinimumHeight(ChipBoxHeight);
    ChipScrollBox->verticalScrollBar()->setSingleStep(ChipScrollStep / 3);
    // The chip box under the bottom splitter; the view takes what it leaves.
    BottomSplitter = new QSplitter(Qt::Vertical, left);
    BottomSplitter->setObjectName(QStringLiteral("BottomSplitter"));
    BottomSplitter->setChildrenCollapsible(false);
    auto* viewPane = new QWidget(BottomSplitter);
    viewPane->setLayout(viewGrid);
    viewGrid->setContentsMargins(0, 0, 0, 0);
    BottomSplitter->addWidget(viewPane);
    BottomSplitter->addWidget(ChipScrollBox);
    BottomSplitter->setStretchFactor(0, 1);
    BottomSplitter->setStretchFactor(1, 0);
    BottomSplitter->setSizes({ 1 << 20, ChipBoxHeight });
    leftColumn->addLayout(zoomRow);
    leftColumn->addWidget(BottomSplitter, 1);
    connect(ZoomTrackBar, &QSlider::valueChanged, this, [this](int step) {
        const QPoint zoom = ZoomSteps[size_t(step)];
        SetViewZoom(zoom.x(), zoom.y());
    });
    // SetPosition clamps and then sets both bars through UpdateScrollBars, which blocks their
    // signals, so a bar's change does not come back here.
    connect(sbHorz, &QScrollBar::valueChanged, this, [this](int x) { View->SetPosition(x, View->Position.y()); });
    connect(sbVert, &QScrollBar::valueChanged, this, [this](int y) { View->SetPosition(View->Position.x(), y); });
    Strip = new TWayStrip(this);
    ImageScrollBox = new QScrollArea(Splitter);
    ImageScrollBox->setObjectName(QStringLiteral("ImageScrollBox"));
    ImageScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ImageScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ImageScrollBox->setBackgroundRole(QPalette::Base);
    ImageScrollBox->setWidget(Strip);
    ImageScrollBox->verticalScrollBar()->setSingleStep(StripScrollStep / 3);
    ImageScrollBox->setMinimumWidth(stripAreaWidth(ImageScrollBox, waytile::MinStripWidth));
    Splitter->addWidget(left);
    Splitter->addWidget(ImageScrollBox);
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 0);
    // After a drag of the splitter the strip's share, less frame and scroll bar, is the wished
    // width, which ArrangeWayTiles then snaps.
    connect(Splitter, &QSplitter::splitterMoved, this, [this] {
        Book.StripWidth = ImageScrollBox->width() - stripAreaWidth(ImageScrollBox, 0);
        ArrangeWayTiles(true);
    });
    columns->addWidget(Splitter);
    makeMenus();
    {
        TStringTable texts;
        texts.LoadStrings(BinFolder, LanguageName, QStringLiteral("NewColorWay"));
        setWindowTitle(texts.GetString(0));
        zoomLabel->setText(texts.GetString(15));
    }
    SetViewZoom(1, 1);
    resize(720, 520);
    ArrangeWayTiles(false);
    ColorWaySource = this;
    // The palette window's entries are dragged onto the view or a chip: the
    // palette window starts the drag at a left press on the grid
    // (BeginPaletteDrag), the release over the editor drops.
    if (PaletteForm && PaletteForm->DIB256Palette)
        connect(PaletteForm->DIB256Palette, &TDIB256Palette::OnMouseUp, this,
            [this](TDIB256Palette*, QMouseEvent* event) { paletteReleased(event); });
}

void TNewColorWayForm::BeginPaletteDrag()
{
    paletteDragging_ = true;
}

// Makes both menus and keeps their actions as members, so that the handlers that pop them up can
// enable or disable items. The numbers are indexes into the NewColorWay texts and must match that
// table's order.
void TNewColorWayForm::makeMenus()
{
    TStringTable texts;
    texts.LoadStrings(BinFolder, LanguageName, QStringLiteral("NewColorWay"));
    const auto item = [this, &texts](QMenu* menu, const char* name, int text, auto handler) {
        QAction* action = menu->addAction(texts.GetString(text));
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    ViewMenu = new QMenu(this);
    ViewMenu->setObjectName(QStringLiteral("ViewMenu"));
    RefreshItem = item(ViewMenu, "Refresh", 3, [this] { PopupReFreshClick(); });
    SelectItem = item(ViewMenu, "Select", 4, [this] { PopupSelectClick(); });
    SendtoUserColorItem = item(ViewMenu, "SendtoUserColor", 5, [this] { SendtoUserColorClick(); });
    OpenNewCanvasItem = item(ViewMenu, "OpenNewCanvas", 6, [this] { MakeNewCanvas(-1); });
    StripMenu = new QMenu(this);
    StripMenu->setObjectName(QStringLiteral("StripMenu"));
    SelectAllItem = item(StripMenu, "SelectAll", 7, [this] { SelectAllClick(); });
    ReleaseAllItem = item(StripMenu, "ReleaseAll", 8, [this] { ReleaseAllClick(); });
    StripOpenNewCanvasItem = item(StripMenu, "sOpenNewCanvas", 9, [this] { OpenNewCanvasOfSelectedWays(); });
    StripMenu->addSeparator();
    ViewImageItem = item(StripMenu, "ViewImage", 10, [this] { AllViewColorChipClick(true); });
    ViewColorChipItem = item(StripMenu, "ViewColorChip", 11, [this] { ViewColorChipClick(); });
    ViewAllItem = item(StripMenu, "ViewAll", 12, [this] { AllViewColorChipClick(false); });
    StripMenu->addSeparator();
    DeleteItem = item(StripMenu, "Delete", 13, [this] { DeleteClick(); });
    DeleteAllItem = item(StripMenu, "DeleteAll", 14, [this] { DeleteAllClick(); });
}

// The palette window holds the address of Book.WorkPalette, which goes with this form, so it gets
// the design's palette back. ColorWaySource is cleared only while it still points here, as a later
// editor may have taken it over.
TNewColorWayForm::~TNewColorWayForm()
{
    if (ColorWaySource == this)
        ColorWaySource = nullptr;
    if (PaletteForm && MainImageForm)
        PaletteForm->SetPalette(MainImageForm->Palette.get());
}

// Starts the editor on the current design. It fails without a design, with other than 8 bits per
// pixel, with an empty work area or when the colours cannot be collected; PlaceInFrame and
// Initialised come after the last failing exit.
bool TNewColorWayForm::InitColorWay()
{
    if (!MainImageForm || !MainImageForm->iMainImage || !MainImageForm->iMainImage->CurrentBitmap)
        return false;
    TUnionBitmap& design = *MainImageForm->iMainImage->CurrentBitmap;
    if (design.BitsPerPixel != 8)
        return false;
    // The work area's bounding rectangle and the colours under its mask, or
    // the whole design.
    const bool selection = MainImageForm->WorkArea && MainImageForm->WorkArea->Mask;
    const QRect whole(0, 0, design.Width, design.Height);
    // The bounds are cut to the design, because the row copy below reads width bytes from the left
    // edge on without a further test.
    const QRect source = selection ? MainImageForm->WorkArea->Bounds.intersected(whole) : whole;
    if (source.isEmpty())
        return false;
    Book.BasePalette.Assign(*MainImageForm->Palette);
    Book.WorkPalette.Assign(Book.BasePalette);
    TChoiceColor used;
    if (!(selection ? MainImageForm->CollectMaskedColors(used) : MainImageForm->CollectUsedColors(used)))
        return false;
    RebuildColors(Book.WorkColors, used, Book.WorkPalette);
    RebuildColors(Book.BaseColors, used, Book.BasePalette);
    // A working image that cannot be made, or rows that cannot be read,
    // leave everything as they were; the failure is logged and shown.
    QImage image;
    if (!(ColorWayImageFail && ColorWayImageFail()))
        image = QImage(source.size(), QImage::Format_Indexed8);
    // BeginLineAccess is tested last, so that no failure here leaves a line access open that would
    // need EndLineAccess.
    if (image.isNull() || (ColorWayLinesFail && ColorWayLinesFail()) || !design.BeginLineAccess()) {
        WriteErrorLog(ErrNoMemory, QStringLiteral("Dezudez/NewColorWay_F"), QStringLiteral("TNewColorWayForm::InitBitmap"),
            __LINE__);
        ShowMessageCode(ErrNoMemory, mbOK);
        return false;
    }
    // One byte is one pixel here. Rows are copied singly since QImage pads its rows to a multiple
    // of four bytes: a width of 30 takes 32.
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(image.scanLine(y), design.ReadLine(source.top() + y) + source.left(), size_t(source.width()));
    design.EndLineAccess();
    WorkImage = image;
    // One mark for each colour in use; the number k is the same for a mark, a chip and
    // WorkColors.Codes.
    TargetMarks.assign(size_t(Book.WorkColors.Count), false);
    TargetCount = 0;
    FileName = MainImageForm->FileName;
    PlaceInFrame();
    Initialised = true;
    showWorkPalette();
    ApplyWorkPalette();
    return true;
}

// Passes the palette's address to the palette window; DropPaletteColor compares that address to
// learn whether the grid still shows this editor's palette. The call is repeated where the palette
// window may have been given another one.
void TNewColorWayForm::showWorkPalette()
{
    if (PaletteForm)
        PaletteForm->SetPalette(&Book.WorkPalette);
    if (Selector) {
        Selector->SetPalette(&Book.WorkPalette);
        Selector->update();
    }
}

// Recolours the image by its colour table alone; the pixel indexes stay. It has to follow a change
// of Book.WorkPalette: the chips read the palette when painted, but the view would keep the old
// colours.
void TNewColorWayForm::ApplyWorkPalette()
{
    WorkImage.setColorTable(PaletteColourTable(Book.WorkPalette));
    View->update();
    Chips->update();
}

// Takes a palette index and finds its chip through Numbers, where 255 means the colour has none.
// With highlight set it moves the highlight and ignores add; otherwise it sets or clears the
// target mark.
void TNewColorWayForm::MarkChip(int index, bool highlight, bool add)
{
    const int k = Book.WorkColors.Numbers[size_t(index & 0xFF)];
    if (k == 255 || k >= int(TargetMarks.size()))
        return;
    if (highlight) {
        HighlightedChip = k;
    } else if (TargetMarks[size_t(k)] != add) {
        // Reached when the mark really changes, so that TargetCount stays equal to the number of
        // marks set.
        TargetMarks[size_t(k)] = add;
        TargetCount += add ? 1 : -1;
    }
    // A colour joining the pool shows its chip.
    if (!highlight && add)
        ChipScrollBox->verticalScrollBar()->setValue(TChipBox::ChipRect(k, Chips->Columns()).top());
    Chips->update();
}

void TNewColorWayForm::MarkAllChips(bool on)
{
    TargetMarks.assign(TargetMarks.size(), on);
    TargetCount = on ? int(TargetMarks.size()) : 0;
    HighlightedChip = -1;
    Chips->update();
}

// Sets the marks anew from the selector's pool, where GetNumber gives 255 for a colour that is not
// in it. Without a selector the marks are cleared.
void TNewColorWayForm::MarkPoolChips()
{
    HighlightedChip = -1;
    TargetCount = 0;
    for (size_t k = 0; k < TargetMarks.size(); ++k) {
        TargetMarks[k] = Selector && Selector->GetNumber(Book.WorkColors.Codes[k]) != 255;
        TargetCount += TargetMarks[k] ? 1 : 0;
    }
    Chips->update();
}

// Cuts the rectangle to the image first, so a band may reach past the edge. The marks are rebuilt
// from the pool afterwards, which keeps the two in step however many colours changed.
void TNewColorWayForm::PickRect(const QRect& bitmapRect)
{
    const QRect r = bitmapRect.intersected(WorkImage.rect());
    if (!Selector || r.isEmpty())
        return;
    PickPoolColours(*Selector, WorkImage, r, InsertColor && InsertColor(), 255);
    MarkPoolChips();
    Selector->update();
}

bool TNewColorWayForm::FormCloseQuery()
{
    // The ways being printed stay until the print has finished.
    if (PrintingActive && PrintingActive())
        return false;
    // Asked every time: the working recolouring is in no way and no file.
    return AskCloseQuestion(QStringLiteral("NewColorWay"));
}

// The event is ignored in either case, so Qt does not close the window by itself; once the query
// agrees, OnClosed decides what happens to it.
void TNewColorWayForm::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (FormCloseQuery() && OnClosed)
        OnClosed();
}

std::vector<int> TNewColorWayForm::Targets() const
{
    std::vector<int> targets;
    for (size_t k = 0; k < TargetMarks.size(); ++k)
        if (TargetMarks[k])
            targets.push_back(Book.WorkColors.Codes[k]);
    return targets;
}

// Keeps the working colours as a new way; false when the editor has no image yet, the limit is
// reached or AddWay fails.
bool TNewColorWayForm::PopupSelectClick()
{
    if (!Initialised)
        return false;
    // A colour-way file holds at most waytile::MaxWays ways: past that no
    // way is kept, and the user hears why.
    if (int(Book.Ways.size()) >= waytile::MaxWays) {
        TStringTable texts;
        texts.LoadStrings(BinFolder, LanguageName, QStringLiteral("NewColorWay"));
        TMessageRequest request;
        request.Kind = mtInformation;
        request.PlainBox = true;
        request.Text = texts.GetString(TooManyWaysText).arg(waytile::MaxWays);
        RunMessageDialog(request);
        return false;
    }
    if (!Book.AddWay(WorkImage))
        return false;
    // A new way brings its own entry, not selected, so that the tile numbers fit both lists.
    SelectedTiles.push_back(false);
    stripChanged();
    return true;
}

// Ignores a number outside the list. The palette is shown and applied before HueRunAgain, which
// thus finds the loaded colours in place.
void TNewColorWayForm::LoadWay(int i)
{
    if (i < 0 || i >= int(Book.Ways.size()))
        return;
    Book.LoadWay(i);
    showWorkPalette();
    ApplyWorkPalette();
    if (HueRunAgain)
        HueRunAgain();
}

bool TNewColorWayForm::WorkDiffersFromBase() const
{
    for (int i = 0; i < 256; ++i)
        if (Book.WorkPalette.GetColorRef(i) != Book.BasePalette.GetColorRef(i))
            return true;
    return false;
}

void TNewColorWayForm::PopupReFreshClick()
{
    Book.Refresh();
    showWorkPalette();
    ApplyWorkPalette();
    if (HueRunAgain)
        HueRunAgain();
}

bool TNewColorWayForm::StartAutoColorWays(int poolCount) { return Run.Start(TargetCount, poolCount); }

void TNewColorWayForm::NextAutoColorWay(uint8_t direction)
{
    std::vector<const TColorData*> pool;
    for (int i = 0; Selector && i < Selector->GetCount(); ++i)
        pool.push_back(Selector->GetColorMap(i));
    if (Run.Next(Targets(), pool, Book.WorkPalette, direction) == TColorWayRun::srBackToStart)
        Book.Refresh();
    ApplyWorkPalette();
}

// Finds which of the three areas lies under a screen point and gives the point in that area's
// coordinates; local is left alone when none does.
QWidget* TNewColorWayForm::DropTarget(const QPoint& global, QPoint& local) const
{
    for (QWidget* area : { static_cast<QWidget*>(View), static_cast<QWidget*>(Chips), static_cast<QWidget*>(Strip) }) {
        const QPoint at = area->mapFromGlobal(global);
        // The chips and the tiles count only where their scroll box shows them.
        const QWidget* shown = area == View ? area : area->parentWidget();
        // The strip and the chip box can be taller than their viewport, so their own rect also
        // holds points that are scrolled out of sight; the parent's rect rules those out.
        if (area->rect().contains(at) && shown->rect().contains(shown->mapFromGlobal(global))) {
            local = at;
            return area;
        }
    }
    return nullptr;
}

// Puts the colour picked from a way's tile into a palette entry. PickedColor holds red in the low
// byte: 0x302010 sets red 0x10, green 0x20 and blue 0x30.
void TNewColorWayForm::DropPickedColor(int index)
{
    if (SelectedWay < 0 || index < 0 || index > 255)
        return;
    if (PaletteForm)
        PaletteForm->DIB256Palette->SetChoiceIndex(uint8_t(index));
    Book.WorkPalette.SetRGB(index, uint8_t(PickedColor), uint8_t(PickedColor >> 8), uint8_t(PickedColor >> 16));
    MarkChip(index, true, false);
    ApplyWorkPalette();
    if (PaletteForm)
        PaletteForm->DIB256Palette->update();
}

void TNewColorWayForm::paletteReleased(QMouseEvent* event)
{
    // std::exchange clears the flag as it is read, so one press gives at most one drop; a release
    // of another button returns before it and leaves the drag running.
    if (event->button() != Qt::LeftButton || !std::exchange(paletteDragging_, false))
        return;
    QPoint local;
    const QWidget* target = DropTarget(event->globalPosition().toPoint(), local);
    if (target == View) {
        const QPoint b = View->BitmapPoint(local);
        if (WorkImage.rect().contains(b))
            DropPaletteColor(WorkImage.pixelIndex(b), false);
    } else if (target == Chips) {
        const int k = Chips->ChipAt(local);
        if (k >= 0)
            DropPaletteColor(Book.WorkColors.Codes[size_t(k)], true);
    }
}

// Copies the grid's chosen colour into entry index, but not when the grid shows another palette
// than this editor's.
void TNewColorWayForm::DropPaletteColor(int index, bool onChip)
{
    if (!PaletteForm || index < 0 || index > 255)
        return;
    TDIB256Palette& grid = *PaletteForm->DIB256Palette;
    if (grid.GetPalette() != &Book.WorkPalette)
        return;
    if (onChip && !(RunActive && RunActive()))
        MarkChip(index, true, false);
    // The colour must be read before SetChoiceIndex below moves the choice to the target entry, or
    // the entry would be copied onto itself. PushColorUndo likewise comes before the entry is
    // overwritten.
    const uint32_t colour = Book.WorkPalette.GetColorRef(grid.GetChoiceIndex());
    PaletteForm->PushColorUndo(index);
    Book.WorkPalette.SetRGB(index, uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16));
    grid.SetChoiceIndex(uint8_t(index));
    if (!onChip)
        MarkChip(index, true, false);
    ApplyWorkPalette();
    grid.update();
}

// Shows the tile the view is being dragged over; -1 means none. SelectedWay is saved on entering
// from no tile, not when going from tile to tile, so leaving brings back the value from before.
void TNewColorWayForm::HoverTile(int t)
{
    if (t == HoveredTile)
        return;
    if (HoveredTile < 0)
        hoverSelectedWay_ = SelectedWay;
    HoveredTile = t;
    if (t >= 0) {
        const bool selected = t < int(SelectedTiles.size()) && SelectedTiles[size_t(t)];
        // A selected tile is told apart by 1000: tile 2 gives 2, or 1002 when selected.
        SelectedWay = t + (selected ? 1000 : 0);
    } else {
        SelectedWay = hoverSelectedWay_;
    }
    Strip->update();
}

// The hover is ended first, because that restores SelectedWay, which is then set to -1 after the
// way has been rendered from the working image.
void TNewColorWayForm::DropViewOnTile(int t)
{
    HoverTile(-1);
    if (t < 0 || t >= int(Book.Ways.size()))
        return;
    Book.RenderWay(t, WorkImage);
    SelectedWay = -1;
    Strip->update();
}

// Changes the zoom while the image pixel under screenPoint stays put; without a point the view's
// top left corner does. From 1:1 to 2:1 at position 100 and point 50 the pixel is 150, and the new
// position is 150 - 50 / 2 = 125.
void TNewColorWayForm::SetViewZoom(int in, int out, const QPoint* screenPoint)
{
    if (in != View->ZoomIn || out != View->ZoomOut) {
        const QPoint at = screenPoint ? *screenPoint : QPoint(0, 0);
        const QPoint pixel = View->Position + QPoint(at.x() * View->ZoomOut / View->ZoomIn, at.y() * View->ZoomOut / View->ZoomIn);
        // Both numbers must be set before SetPosition, which limits the position by the extent
        // visible at the new zoom.
        View->ZoomIn = in;
        View->ZoomOut = out;
        View->SetPosition(pixel.x() - at.x() * out / in, pixel.y() - at.y() * out / in);
    }
    const int step = zoomStepOf(in, out);
    {
        // Without the blocker the slider would call SetViewZoom again, and for a ratio outside the
        // table it would force 1:1.
        const QSignalBlocker block(ZoomTrackBar);
        ZoomTrackBar->setValue(step);
    }
    ZoomTrackBar->setToolTip(zoomText(ZoomSteps[size_t(step)]));
    ZoomEdit->setText(zoomText(ZoomSteps[size_t(step)]));
    // SetPosition returns early when the position stays the same, yet the range depends on the
    // zoom too.
    UpdateScrollBars();
    View->update();
}

void TNewColorWayForm::ExecuteCommand(const QString& command)
{
    const int step = zoomStepOf(View->ZoomIn, View->ZoomOut)
        + (command == QLatin1String("ZoomIn") ? 1 : command == QLatin1String("ZoomOut") ? -1 : 0);
    if (step < 0 || step >= int(ZoomSteps.size()) || step == zoomStepOf(View->ZoomIn, View->ZoomOut))
        return;
    QPoint at = View->mapFromGlobal(QCursor::pos());
    if (!View->rect().contains(at))
        at = View->rect().center();
    SetViewZoom(ZoomSteps[size_t(step)].x(), ZoomSteps[size_t(step)].y(), &at);
}

// The bars count in image pixels. An image 1000 wide in a view 400 wide gives a maximum of 600 at
// 1:1, with steps of 60 and 120; at 2:1 the view shows 200 and the maximum is 800. An image that
// fits gives 0.
void TNewColorWayForm::UpdateScrollBars()
{
    const QSize extent = View->VisibleExtent();
    const QSize size = WorkImage.size();
    for (auto [bar, maximum, position] : { std::tuple { sbHorz, std::max(size.width() - extent.width(), 0), View->Position.x() },
             std::tuple { sbVert, std::max(size.height() - extent.height(), 0), View->Position.y() } }) {
        const QSignalBlocker block(bar);
        bar->setRange(0, maximum);
        bar->setSingleStep(std::max(maximum / 10, 1));
        bar->setPageStep(std::max(maximum / 5, 1));
        bar->setValue(position);
    }
}

// Records the area under the mouse in three flags, of which one is set at a time; KeyScroll and
// MouseWheel pick what they move by them.
void TNewColorWayForm::MouseOver(QWidget* area)
{
    OverImage = area == View;
    OverWays = area == Strip;
    OverChips = area == Chips;
    // The keys go where the mouse is: the view's vertical scroll bar, the
    // strip or the chips.
    QWidget* keys = OverImage ? static_cast<QWidget*>(sbVert) : area;
    if (keys && !keys->hasFocus())
        keys->setFocus(Qt::MouseFocusReason);
}

bool TNewColorWayForm::AreaKey(int key)
{
    static const std::array<std::pair<int, int>, 4> keys { { { Qt::Key_Home, KeyHome }, { Qt::Key_End, KeyEnd },
        { Qt::Key_PageUp, KeyPageUp }, { Qt::Key_PageDown, KeyPageDown } } };
    for (const auto& [qt, code] : keys)
        if (key == qt) {
            KeyScroll(code);
            return true;
        }
    return false;
}

// Serves the chips and the strip; over the view there is no bar here, since the focus is given to
// sbVert, which handles its own keys. QScrollBar keeps the values set below within its range.
void TNewColorWayForm::KeyScroll(int key)
{
    QScrollBar* bar = OverChips ? ChipScrollBox->verticalScrollBar() : OverWays ? ImageScrollBox->verticalScrollBar() : nullptr;
    if (!bar)
        return;
    const int page = OverChips ? ChipScrollStep : StripScrollStep;
    switch (key) {
    case KeyHome:
        bar->setValue(0);
        break;
    case KeyEnd:
        bar->setValue(bar->maximum());
        break;
    case KeyPageUp:
        bar->setValue(bar->value() - page);
        break;
    case KeyPageDown:
        bar->setValue(bar->value() + page);
        break;
    default:
        break;
    }
}

// Over the image the view moves by delta in image pixels, 120 for one usual wheel notch. The strip
// and the chips look at the sign and move by a fixed step.
void TNewColorWayForm::MouseWheel(int delta)
{
    if (OverImage) {
        View->SetPosition(View->Position.x(), View->Position.y() - delta);
        return;
    }
    QScrollBar* bar = OverChips ? ChipScrollBox->verticalScrollBar() : OverWays ? ImageScrollBox->verticalScrollBar() : nullptr;
    if (bar)
        bar->setValue(bar->value() + (delta < 0 ? 1 : -1) * (OverChips ? ChipScrollStep : StripScrollStep));
}

// A wayIndex of -1 stands for the working colours. The canvas settings are copied from the design
// and given the working image's size. Both the failed and the finished path hand the palette
// window WorkPalette again.
void TNewColorWayForm::MakeNewCanvas(int wayIndex)
{
    if (!MainForm || !MainImageForm || WorkImage.isNull() || wayIndex >= int(Book.Ways.size()))
        return;
    CanvasSizeInfo size = MainImageForm->CanvasSize;
    size.PaperKind = pkCustom;
    size.Width = WorkImage.width();
    size.Height = WorkImage.height();
    TMessageCode code = NoError;
    if (!fillNewCanvas(size, wayIndex, code)) {
        ShowMessageCode(code, mbOK);
        showWorkPalette();
        return;
    }
    if (wayIndex >= 0)
        SelectedWay = -1;
    showWorkPalette();
}

// A new design of the working image in the way's colours (the working ones
// for -1), made under the hourglass.
bool TNewColorWayForm::fillNewCanvas(CanvasSizeInfo& size, int wayIndex, TMessageCode& code)
{
    // Ends when this function returns, so the caller's failure message appears without the
    // hourglass.
    const TWaitCursor busy;
    TMainImageForm* canvas = MainForm->NewResultCanvas(size, 8, code);
    if (!canvas)
        return false;
    canvas->Palette->Assign(wayIndex >= 0 ? Book.Ways[size_t(wayIndex)]->palette : Book.WorkPalette);
    canvas->ApplyPaletteToLayers();
    TUnionBitmap* layer = canvas->iMainImage->CurrentBitmap;
    if (layer->BeginLineAccess()) {
        for (int y = 0; y < WorkImage.height(); ++y) {
            std::memcpy(layer->ReadLine(y), WorkImage.constScanLine(y), size_t(WorkImage.width()));
            layer->WriteLine(y);
        }
        layer->EndLineAccess();
    }
    layer->MarkAllChanged();
    canvas->InitFullView();
    canvas->iMainImage->Invalidate();
    // The new window is no larger than the image and the scroll bars need.
    const QSize now = canvas->size();
    const QSize fitted(std::min(now.width(), sbVert->sizeHint().width() + WorkImage.width() + 4),
        std::min(now.height(), sbHorz->sizeHint().height() + WorkImage.height() + 4));
    if (fitted != now) {
        // In a sub-window the frame must shrink by the same amount: a frame of 508 x 530 round 500
        // x 500, fitted to 300 x 300, becomes 308 x 330.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(canvas->parentWidget()))
            frame->resize(frame->size() - now + fitted);
        else
            canvas->resize(fitted);
    }
    return true;
}

void TNewColorWayForm::SendtoUserColorClick()
{
    if (!UserColorLibForm)
        return;
    TDialogForm dialog(this);
    dialog.ShowNameInput(QStringLiteral("Input Box"), QStringLiteral("Name"));
    if ((ExecModal ? ExecModal(dialog) : dialog.exec()) != QDialog::Accepted)
        return;
    UserColorLibForm->LoadFromNewColorWay(dialog.InputEdit->text());
}

void TNewColorWayForm::PlaceInFrame()
{
    PlaceInFreeFramePart(*this, ToolPaletteWidth);
}

void TNewColorWayForm::OpenNewCanvasOfSelectedWays()
{
    for (int t = 0; t < int(Book.Ways.size()) && t < int(SelectedTiles.size()); ++t)
        if (SelectedTiles[size_t(t)])
            MakeNewCanvas(t);
}

void TNewColorWayForm::SelectAllClick()
{
    SelectedTiles.assign(Book.Ways.size(), true);
    Strip->update();
}

void TNewColorWayForm::ReleaseAllClick()
{
    SelectedTiles.assign(Book.Ways.size(), false);
    Strip->update();
}

void TNewColorWayForm::AllViewColorChipClick(bool imageOnly)
{
    StripView = imageOnly ? svImageOnly : svAll;
    stripChanged();
}

void TNewColorWayForm::ViewColorChipClick()
{
    StripView = svChips;
    stripChanged();
}

// Uses the way the context menu put into SelectedWay. The way and its entry in SelectedTiles go
// together, otherwise the selection of the later tiles would shift by one.
void TNewColorWayForm::DeleteClick()
{
    if (SelectedWay < 0 || SelectedWay >= int(Book.Ways.size()))
        return;
    Book.Ways.erase(Book.Ways.begin() + SelectedWay);
    if (SelectedWay < int(SelectedTiles.size()))
        SelectedTiles.erase(SelectedTiles.begin() + SelectedWay);
    SelectedWay = -1;
    stripChanged();
}

void TNewColorWayForm::DeleteAllClick()
{
    Book.Ways.clear();
    SelectedTiles.clear();
    SelectedWay = -1;
    stripChanged();
}

void TNewColorWayForm::stripChanged()
{
    ArrangeWayTiles(false);
    Strip->update();
}

// Settles the strip's size and the splitter's shares. The width is snapped for splitter drags;
// other callers keep the stored width, limited to MaxTileSize and replaced by MinStripWidth when
// not one column fits.
void TNewColorWayForm::ArrangeWayTiles(bool snapWidth)
{
    int width = std::min(Book.StripWidth, waytile::MaxTileSize);
    if (snapWidth)
        width = waytile::SnapStripWidth(width);
    if (width / waytile::ColumnPitch == 0)
        width = waytile::MinStripWidth;
    // Stored before the next lines, since Columns() reads it.
    Book.StripWidth = width;
    const int n = int(Book.Ways.size());
    // Rounds up: 7 ways in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = (n + Strip->Columns() - 1) / Strip->Columns();
    Strip->setFixedSize(width, std::max(rows * Strip->RowPitch() + 2, 1));
    const int area = stripAreaWidth(ImageScrollBox, width);
    const QList<int> sizes = Splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (total > area)
        Splitter->setSizes({ total - area, area });
    else
        ImageScrollBox->resize(area, ImageScrollBox->height());
}

// Draws an 80 x 100 preview, the working image 60 wide at the left and the ways 20 wide below each
// other at the right, and passes it to SaveColorWayFile. FileName changes only when that returns
// 0.
TMessageCode TNewColorWayForm::SaveToFile(const QString& path, uint8_t storage)
{
    QImage preview(80, 100, QImage::Format_RGB888);
    preview.fill(Qt::white);
    {
        QPainter p(&preview);
        // The height follows the width: 300 x 200 becomes 60 x 40. An image without width is left
        // out, as it would divide by zero.
        if (WorkImage.width() > 0)
            p.drawImage(QRect(0, 0, 60, WorkImage.height() * 60 / WorkImage.width()), WorkImage);
        for (size_t k = 0; k < Book.Ways.size(); ++k) {
            const QImage& picture = Book.Ways[k]->imagePicture;
            const int d = picture.height() * 20 / picture.width();
            if (int(k) * d > 100)
                break;
            p.drawImage(QRect(60, int(k) * d, 20, d), picture);
        }
    }
    CanvasSizeInfo size = MainImageForm ? MainImageForm->CanvasSize : CanvasSizeInfo {};
    // The working image of a work area is a size of its own.
    if (MainImageForm && MainImageForm->WorkArea && MainImageForm->WorkArea->Mask)
        size.PaperKind = pkCustom;
    const TMessageCode code = SaveColorWayFile(path, size, storage, Book, WorkImage, preview);
    if (code == 0)
        FileName = path;
    return code;
}

// Reads into local objects, so a failed read leaves the editor as it was.
TMessageCode TNewColorWayForm::ReadColorWays(const QString& path)
{
    TColorWayBook book;
    QImage image;
    if (TMessageCode code = ReadColorWayFile(path, book, image))
        return code;
    TakeColorWays(book, image, path);
    return 0;
}

// Replaces book and image, then what was sized by the old ones: the marks follow the new colour
// count and SelectedTiles the new ways. It also sets Initialised, so ways can be kept without
// InitColorWay.
void TNewColorWayForm::TakeColorWays(TColorWayBook& book, const QImage& workImage, const QString& path)
{
    Book.Take(book);
    WorkImage = workImage;
    TargetMarks.assign(size_t(Book.WorkColors.Count), false);
    TargetCount = 0;
    SelectedTiles.assign(Book.Ways.size(), false);
    SelectedWay = -1;
    FileName = path;
    Initialised = true;
    showWorkPalette();
    ApplyWorkPalette();
    ArrangeWayTiles(false);
    Strip->update();
}

// ---- view ---------------------------------------------------------------------

TColorWayView::TColorWayView(TNewColorWayForm* editor) : QWidget(editor), editor_(editor)
{
    setMinimumSize(200, 150);
    setMouseTracking(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) {
            editor_->RefreshItem->setEnabled(editor_->WorkDiffersFromBase());
            editor_->SendtoUserColorItem->setEnabled(UserColorLibForm != nullptr);
            editor_->ViewMenu->popup(mapToGlobal(at));
        });
}

// The view's size in image pixels, cut to whole ones: 401 points show 200 pixels at 2:1 and 1604
// at 1:4.
QSize TColorWayView::VisibleExtent() const
{
    return QSize(width() * ZoomOut / ZoomIn, height() * ZoomOut / ZoomIn);
}

// Keeps the view from scrolling past the image's far edge; an image smaller than the view stays at
// 0. Nothing happens when the position is unchanged after clamping.
void TColorWayView::SetPosition(int x, int y)
{
    const QSize extent = VisibleExtent();
    const QSize size = editor_->WorkImage.size();
    const QPoint next(std::clamp(x, 0, std::max(size.width() - extent.width(), 0)),
        std::clamp(y, 0, std::max(size.height() - extent.height(), 0)));
    if (next == Position)
        return;
    Position = next;
    editor_->UpdateScrollBars();
    update();
}

// The whole image in view points, with a negative corner once scrolled: position 50 at 2:1 gives
// left = -100.
QRect TColorWayView::ImageRect() const
{
    const QSize size = editor_->WorkImage.size();
    if (size.isEmpty())
        return QRect();
    return QRect(-Position.x() * ZoomIn / ZoomOut, -Position.y() * ZoomIn / ZoomOut, size.width() * ZoomIn / ZoomOut,
        size.height() * ZoomIn / ZoomOut);
}

// Turns a view point into an image pixel, (-1, -1) outside the image. With left = -100 at 2:1,
// point 30 gives 130 / 2 = 65. An empty image contains no point, so the divisions are not reached.
QPoint TColorWayView::BitmapPoint(const QPoint& at) const
{
    const QRect r = ImageRect();
    if (!r.contains(at))
        return QPoint(-1, -1);
    return QPoint((at.x() - r.left()) * editor_->WorkImage.width() / r.width(),
        (at.y() - r.top()) * editor_->WorkImage.height() / r.height());
}

void TColorWayView::resizeEvent(QResizeEvent*)
{
    // A larger view lowers the highest position, so the current one is clamped again. The bars are
    // updated apart from that, as their range changes even when the position does not.
    SetPosition(Position.x(), Position.y());
    editor_->UpdateScrollBars();
}

void TColorWayView::enterEvent(QEnterEvent*) { editor_->MouseOver(this); }

void TColorWayView::wheelEvent(QWheelEvent* event)
{
    editor_->MouseOver(this);
    editor_->MouseWheel(event->angleDelta().y());
    event->accept();
}

void TColorWayView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!editor_->WorkImage.isNull()) {
        // The extent is cut to whole pixels, so ZoomOut more are taken in to cover the right and
        // bottom edge: 401 points at 2:1 need 201 pixels, not 200.
        const QRect source(Position, VisibleExtent() + QSize(ZoomOut, ZoomOut));
        const QRect shown = source.intersected(editor_->WorkImage.rect());
        const QRect r = ImageRect();
        const QRect target(r.left() + shown.left() * ZoomIn / ZoomOut, r.top() + shown.top() * ZoomIn / ZoomOut,
            shown.width() * ZoomIn / ZoomOut, shown.height() * ZoomIn / ZoomOut);
        p.drawImage(target, editor_->WorkImage, shown);
    }
    if (banding_) {
        // The band's corners in view points, drawn inverted.
        const QRect r = ImageRect();
        const QSize size = editor_->WorkImage.size();
        const auto view = [&r, &size](const QPoint& b) {
            return QPoint(r.left() + b.x() * r.width() / size.width(), r.top() + b.y() * r.height() / size.height());
        };
        const QPoint a = view(bandFrom_), c = view(bandTo_);
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(Qt::white);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(QPoint(std::min(a.x(), c.x()) + 1, std::min(a.y(), c.y()) + 1),
            QPoint(std::max(a.x(), c.x()), std::max(a.y(), c.y()))));
    }
}

// Ctrl with the left button pans. The left button alone chooses the colour and may start a drag to
// the strip; the middle button changes the colour pool, by a single colour or by a band of two
// clicks.
void TColorWayView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
        Panning = true;
        panFrom_ = event->position().toPoint();
        setCursor(Qt::OpenHandCursor);
        return;
    }
    const QPoint b = BitmapPoint(event->position().toPoint());
    const bool inside = editor_->WorkImage.rect().contains(b);
    // Tested before the inside check, as the second corner need not lie on the image. During a run
    // the click is swallowed and the band stays open.
    if (event->button() == Qt::MiddleButton && banding_) {
        // The second corner may lie just past the image, so that the band
        // reaches its last row and column.
        if (!(editor_->RunActive && editor_->RunActive()))
            endBand(bandCorner(event->position().toPoint()));
        return;
    }
    if (!inside)
        return;
    const int index = editor_->WorkImage.pixelIndex(b);
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        // Indexes from 252 up are not chosen or highlighted, though the drag has already begun.
        if (index < 252) {
            if (PaletteForm)
                PaletteForm->DIB256Palette->SetChoiceIndex(uint8_t(index));
            editor_->MarkChip(index, true, false);
        }
    } else if (event->button() == Qt::MiddleButton && editor_->Selector && !(editor_->RunActive && editor_->RunActive())) {
        editor_->Selector->SetPalette(&editor_->Book.WorkPalette);
        if (!(editor_->BlockColors && editor_->BlockColors())) {
            // The first of two clicks: the band follows the mouse until
            // the second.
            banding_ = true;
            bandFrom_ = bandTo_ = b;
            update();
            return;
        }
        // InsertColor returning true makes the click take the colour out of the pool. Otherwise it
        // is added unless already there; GetNumber gives 255 when it is absent.
        const bool remove = editor_->InsertColor && editor_->InsertColor();
        if (remove)
            editor_->Selector->DeleteColor(index);
        else if (editor_->Selector->GetNumber(index) == 255)
            editor_->Selector->AddColor(index);
        editor_->MarkChip(index, false, !remove);
        editor_->Selector->update();
    }
}

// Unlike BitmapPoint this clamps, and its upper limit is the size itself: on an image 100 wide at
// 1:1, a point 130 from its left edge gives 100, one past the last column.
QPoint TColorWayView::bandCorner(const QPoint& at) const
{
    const QRect shown = ImageRect();
    const QSize size = editor_->WorkImage.size();
    if (shown.isEmpty())
        return QPoint(0, 0);
    return QPoint(std::clamp((at.x() - shown.left()) * size.width() / shown.width(), 0, size.width()),
        std::clamp((at.y() - shown.top()) * size.height() / shown.height(), 0, size.height()));
}

void TColorWayView::endBand(const QPoint& corner)
{
    banding_ = false;
    update();
    editor_->PickRect(PoolBand(bandFrom_, corner));
}

void TColorWayView::mouseMoveEvent(QMouseEvent* event)
{
    editor_->MouseOver(this);
    const QPoint b = BitmapPoint(event->position().toPoint());
    if (PaletteForm && editor_->WorkImage.rect().contains(b))
        PaletteForm->DIB256Palette->SetCursorIndex(uint8_t(editor_->WorkImage.pixelIndex(b)));
    if (banding_ && !(event->modifiers() & Qt::ControlModifier)) {
        bandTo_ = bandCorner(event->position().toPoint());
        update();
    }
    if (dragging_) {
        QPoint local;
        // Qt sends the moves to the widget where the button went down, also beyond its edge, so
        // the point goes through screen coordinates to find the strip.
        const bool overStrip = editor_->DropTarget(mapToGlobal(event->position().toPoint()), local) == editor_->Strip;
        editor_->HoverTile(overStrip ? editor_->Strip->TileAt(local) : -1);
    }
}

void TColorWayView::mouseReleaseEvent(QMouseEvent* event)
{
    if (Panning && event->button() == Qt::LeftButton) {
        // The view moves by the drag once, on release.
        Panning = false;
        unsetCursor();
        // The image follows the mouse, so the position moves the other way: 20 points to the right
        // at 2:1 lower it by 10.
        const QPoint moved = panFrom_ - event->position().toPoint();
        SetPosition(Position.x() + moved.x() * ZoomOut / ZoomIn, Position.y() + moved.y() * ZoomOut / ZoomIn);
        return;
    }
    if (std::exchange(dragging_, false) && event->button() == Qt::LeftButton) {
        QPoint local;
        if (editor_->DropTarget(mapToGlobal(event->position().toPoint()), local) == editor_->Strip)
            editor_->DropViewOnTile(editor_->Strip->TileAt(local));
        else
            editor_->HoverTile(-1);
    }
}

// Qt sends this event in place of the second press, so the middle button is passed on as a press.
// The left button keeps the working colours as a way.
void TColorWayView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Two quick middle clicks are the band's two corners.
    if (event->button() == Qt::LeftButton)
        editor_->PopupSelectClick();
    else
        mousePressEvent(event);
}

// ---- chips --------------------------------------------------------------------

TChipBox::TChipBox(TNewColorWayForm* editor) : QWidget(editor), editor_(editor)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

void TChipBox::keyPressEvent(QKeyEvent* event)
{
    if (!editor_->AreaKey(event->key()))
        QWidget::keyPressEvent(event);
}

void TChipBox::mouseMoveEvent(QMouseEvent*) { editor_->MouseOver(this); }

void TChipBox::enterEvent(QEnterEvent*) { editor_->MouseOver(this); }

// Chips stand 36 apart; the least of one column keeps the divisions by it valid in a very narrow
// box.
int TChipBox::Columns() const { return std::max(width() / 36, 1); }

int TChipBox::ChipAt(const QPoint& at) const
{
    for (int k = 0; k < editor_->Book.WorkColors.Count; ++k)
        if (ChipRect(k, Columns()).contains(at))
            return k;
    return -1;
}

// Rounds the rows up: 12 chips in a box 200 wide make 5 columns and 3 rows, 3 * 55 + 8 = 173.
int TChipBox::ContentHeight(int width) const
{
    const int columns = std::max(width / 36, 1);
    const int rows = (editor_->Book.WorkColors.Count + columns - 1) / columns;
    return rows * 55 + 8;
}

void TChipBox::resizeEvent(QResizeEvent*)
{
    // The scroll box scrolls once the chips need more rows than it shows.
    const int height = ContentHeight(width());
    if (minimumHeight() != height)
        setMinimumHeight(height);
}

// A square of 31 in a cell of 36 x 55, which leaves room for the number below: chip 7 in 5 columns
// starts at (2 * 36 + 8, 55 + 8) = (80, 63).
QRect TChipBox::ChipRect(int k, int columns) { return QRect((k % columns) * 36 + 8, (k / columns) * 55 + 8, 31, 31); }

// The border shows the target mark, the area inside it the highlight, and the inner square the
// colour read from WorkPalette at the time of painting.
void TChipBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const TColorWayBook& book = editor_->Book;
    for (int k = 0; k < book.WorkColors.Count; ++k) {
        const QRect frame = ChipRect(k, Columns());
        const bool target = k < int(editor_->TargetMarks.size()) && editor_->TargetMarks[size_t(k)];
        p.setPen(target ? Qt::black : Qt::white);
        p.setBrush(k == editor_->HighlightedChip ? palette().color(QPalette::Highlight) : QColor(Qt::white));
        p.drawRect(frame.adjusted(0, 0, -1, -1));
        p.fillRect(frame.adjusted(3, 3, -3, -3), PaletteColour(book.WorkPalette, book.WorkColors.Codes[size_t(k)]));
        p.setPen(Qt::black);
        p.drawText(frame.left() + 2, frame.bottom() + 14, QString::number(k + 1));
    }
}

void TChipBox::mousePressEvent(QMouseEvent* event)
{
    const TColorWayBook& book = editor_->Book;
    for (int k = 0; k < book.WorkColors.Count; ++k) {
        if (!ChipRect(k, Columns()).contains(event->position().toPoint()))
            continue;
        const int index = book.WorkColors.Codes[size_t(k)];
        if (event->button() == Qt::LeftButton) {
            editor_->MarkChip(index, true, false);
            if (PaletteForm)
                PaletteForm->DIB256Palette->SetChoiceIndex(uint8_t(index));
        } else if (event->button() == Qt::MiddleButton && !(editor_->RunActive && editor_->RunActive())) {
            editor_->MarkChip(index, false, !editor_->TargetMarks[size_t(k)]);
        }
        return;
    }
}

// ---- strip --------------------------------------------------------------------

TWayStrip::TWayStrip(TNewColorWayForm* editor) : QWidget(editor), editor_(editor)
{
    setFixedWidth(waytile::MinStripWidth);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Delete needs a way under the mouse.
        const int t = TileAt(at);
        // DeleteClick works on SelectedWay, so the way under the mouse is put there before the
        // menu opens. Beside the tiles the old value stays and Delete is disabled.
        if (t >= 0)
            editor_->SelectedWay = t;
        editor_->DeleteItem->setEnabled(t >= 0);
        editor_->StripOpenNewCanvasItem->setEnabled(t >= 0);
        const bool ways = !editor_->Book.Ways.empty();
        for (QAction* a : { editor_->SelectAllItem, editor_->ReleaseAllItem, editor_->ViewImageItem,
                 editor_->ViewColorChipItem, editor_->ViewAllItem, editor_->DeleteAllItem })
            a->setEnabled(ways);
        editor_->StripMenu->popup(mapToGlobal(at));
    });
}

// Reads the book's width rather than the widget's, because ArrangeWayTiles needs the columns
// before it resizes the strip.
int TWayStrip::Columns() const { return std::max(editor_->Book.StripWidth / waytile::ColumnPitch, 1); }

int TWayStrip::TileHeight() const
{
    const TColorWayBook& book = editor_->Book;
    switch (editor_->StripView) {
    case TNewColorWayForm::svImageOnly:
        return std::max(book.ThumbHeight, 1);
    case TNewColorWayForm::svChips:
        return std::max(book.ChipTileHeight, 1);
    default:
        return std::max(book.ImageTileHeight, 1);
    }
}

// The number above the frame, the frame 10 higher than the tile, then the
// gap to the next row.
int TWayStrip::RowPitch() const { return 25 + 22 + TileHeight(); }

// The offsets leave room for the frame and the number: the first tile is at (13, 35), its frame
// begins at (8, 30) and its number at (7, 2).
QRect TWayStrip::TileRect(int t) const
{
    const int n = Columns();
    return QRect((t % n) * waytile::ColumnPitch + 7 + 1 + 5, (t / n) * RowPitch() + 2 + 25 + 3 + 5, waytile::PictureWidth,
        TileHeight());
}

int TWayStrip::TileAt(const QPoint& at) const
{
    for (int t = 0; t < int(editor_->Book.Ways.size()); ++t)
        if (TileRect(t).contains(at))
            return t;
    return -1;
}

// The picture is cut to the tile's height, so the same one serves the image view and the full
// view.
QImage TWayStrip::TilePicture(int t) const
{
    const TImageData& way = *editor_->Book.Ways[size_t(t)];
    if (editor_->StripView == TNewColorWayForm::svChips)
        return way.chipPicture;
    return way.imagePicture.copy(0, 0, waytile::PictureWidth, TileHeight());
}

void TWayStrip::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    for (int t = 0; t < int(editor_->Book.Ways.size()); ++t) {
        const QRect tile = TileRect(t);
        // Skips tiles outside the area to be painted. The margins take in the frame and the
        // number, 33 above and 6 left of the picture.
        if (!event->rect().intersects(tile.adjusted(-6, -33, 5, 5)))
            continue;
        const bool selected = t < int(editor_->SelectedTiles.size()) && editor_->SelectedTiles[size_t(t)];
        p.setPen(selected ? QColor(Qt::blue) : QColor(Qt::black));
        p.setBrush(t == editor_->HoveredTile ? QColor(0xC0, 0xC0, 0xC0)
                : selected                   ? QColor(0xA6, 0xCA, 0xF0)
                                             : QColor(Qt::white));
        p.drawRect(tile.adjusted(-5, -5, 4, 4));
        p.drawImage(tile.topLeft(), TilePicture(t));
        // The way's number, drawn as text.
        p.setPen(Qt::black);
        p.drawText(QRect(tile.left() - 6, tile.top() - 33, 25, 25), Qt::AlignCenter, QString::number(t + 1));
    }
}

void TWayStrip::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const int t = TileAt(at);
    dragTile_ = -1;
    if (t < 0)
        return;
    editor_->SelectedWay = t;
    if (event->button() == Qt::LeftButton) {
        if (t < int(editor_->SelectedTiles.size()))
            editor_->SelectedTiles[size_t(t)] = !editor_->SelectedTiles[size_t(t)];
        // The colour under the mouse, to drop on the view or a chip.
        const QImage picture = TilePicture(t);
        const QPoint p = at - TileRect(t).topLeft();
        if (picture.rect().contains(p)) {
            const QRgb c = picture.pixel(p);
            // Packed with red lowest, as DropPickedColor unpacks it: red 0x10, green 0x20 and blue
            // 0x30 give 0x302010.
            editor_->PickedColor = uint32_t(qRed(c)) | uint32_t(qGreen(c)) << 8 | uint32_t(qBlue(c)) << 16;
            dragTile_ = t;
        }
    }
    update();
}

// Drops the picked colour on the view or a chip, if the press began on a tile's picture and
// SelectedWay is still that tile. A release over the strip itself does nothing more, so a plain
// click just switches the selection.
void TWayStrip::mouseReleaseEvent(QMouseEvent* event)
{
    const int from = std::exchange(dragTile_, -1);
    if (from < 0 || event->button() != Qt::LeftButton || editor_->SelectedWay != from)
        return;
    QPoint local;
    QWidget* target = editor_->DropTarget(mapToGlobal(event->position().toPoint()), local);
    if (target == editor_->View) {
        const QPoint b = editor_->View->BitmapPoint(local);
        if (b.x() >= 0 && b.y() >= 0 && b.x() < editor_->WorkImage.width() && b.y() < editor_->WorkImage.height())
            editor_->DropPickedColor(editor_->WorkImage.pixelIndex(b));
    } else if (target == editor_->Chips) {
        const int k = editor_->Chips->ChipAt(local);
        if (k >= 0 && !(editor_->RunActive && editor_->RunActive()))
            editor_->DropPickedColor(editor_->Book.WorkColors.Codes[size_t(k)]);
    }
}

void TWayStrip::mouseMoveEvent(QMouseEvent*) { editor_->MouseOver(this); }

void TWayStrip::keyPressEvent(QKeyEvent* event)
{
    if (!editor_->AreaKey(event->key()))
        QWidget::keyPressEvent(event);
}

void TWayStrip::enterEvent(QEnterEvent*) { editor_->MouseOver(this); }

void TWayStrip::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int t = TileAt(event->position().toPoint());
    if (t >= 0 && event->button() == Qt::LeftButton)
        editor_->LoadWay(t);
}
