/*
 * Shows one design region in four slots, each with its own colours for the same pixel indices, and
 * runs colour combinations over them. InitCombo takes the region and used colours from the main
 * window; after that Sheet holds the state that the views, selectors and buttons draw from and
 * change. Clicks on shapes or picks in a view change the marks and the pool, and end in
 * PrepareRun, which readies the run that NextCombo steps through. Slot colours are also mirrored
 * in reserved entries of the design palette, and PaletteChanged brings edits made there back to
 * the slots.
 */
#include "combo/ComboForms.h"

#include "colour/ChoiceColor.h"
#include "colour_controls/ColorSelector.h"
#include "colour_controls/DIB256Palette.h"
#include "combo/CloseQuestion.h"
#include "combo/ComboWriteBack.h"
#include "combo/FreeFramePlace.h"
#include "combo/PoolPick.h"
#include "combo/ColorWayBook.h"
#include "foundation/Configuration.h"
#include "foundation/ProgramFont.h"
#include "foundation/StatusBar.h"
#include "foundation/StringTable.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "palette/PaletteForm.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "viewer/ToolWindowPlaces.h"
#include "views/VQLayerImage.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// The quadrant sizes are the distance from one slot to the next. Frames are 5 pixels narrower, and
// the selector fits below them: it starts at 380 and is 40 high, ending at 420 of 425.
constexpr int QuadrantWidth = 498, QuadrantHeight = 425;
constexpr int FrameWidth = 493, FrameHeight = 375;
constexpr int SelectorTop = 380;
constexpr int NoSlot = -1;
// The four slots with their selectors and buttons at scale 1.
constexpr int SheetWidth = 1000, SheetHeight = 860;
// Item of the "ComboForm" texts: the caption.
constexpr int ComboFormCaption = 0;


} // namespace

// ---- selector -------------------------------------------------------------------

TComboSelector::TComboSelector(TComboForms* form, int slot) : QWidget(form), form_(form), slot_(slot)
{
    setObjectName(QStringLiteral("SlotSelector%1").arg(slot + 1));
    setMouseTracking(true);
}

// Eighteen shapes stand in a row. Only their positions scale, while the size stays 25 x 20: at
// scale 0.5, shape 20 is in column 2 of row 1 and starts at (25, 10).
QRect TComboSelector::ShapeRect(int i) const
{
    return QRect(int((i % 18) * 25 * Scale), int((i / 18) * 20 * Scale), 25, 20);
}

int TComboSelector::ShapeAt(const QPoint& at) const
{
    // On a small screen the shapes overlap; the later one lies on top.
    for (int i = ShapeCount - 1; i >= 0; --i)
        if (ShapeRect(i).contains(at))
            return i;
    return -1;
}

// Shape numbers start at 1, marks at 0. A number outside the used colours changes no mark.
void TComboSelector::ToggleShape(int number)
{
    std::vector<bool>& marks = form_->Sheet.Marks[size_t(slot_)];
    if (number >= 1 && number <= int(marks.size()))
        marks[size_t(number - 1)] = !marks[size_t(number - 1)];
    update();
}

int TComboSelector::MarkedCount() const
{
    const std::vector<bool>& marks = form_->Sheet.Marks[size_t(slot_)];
    return int(std::count(marks.begin(), marks.end(), true));
}

void TComboSelector::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const TComboSheet& sheet = form_->Sheet;
    const std::vector<bool>& marks = sheet.Marks[size_t(slot_)];
    for (int i = 0; i < ShapeCount; ++i) {
        const bool used = i < sheet.UsedCount();
        const bool marked = used && marks[size_t(i)];
        p.setPen(marked ? Qt::white : Qt::black);
        p.setBrush(used ? PaletteColour(sheet.Slots[size_t(slot_)], sheet.Used[size_t(i)]) : QColor(Qt::white));
        // Qt draws an outline one pixel beyond a rectangle's width and height, so the right and
        // bottom edges are pulled in to stay inside the shape.
        p.drawRect(ShapeRect(i).adjusted(0, 0, -1, -1));
        if (marked) {
            p.setPen(Qt::black);
            p.setBrush(Qt::NoBrush);
            p.drawRect(ShapeRect(i).adjusted(2, 2, -3, -3));
        }
    }
}

void TComboSelector::mousePressEvent(QMouseEvent* event)
{
    const int i = ShapeAt(event->position().toPoint());
    // Shapes past the used colours have no mark to toggle, and the marks must not change under an
    // active run.
    if (i < 0 || i >= form_->Sheet.UsedCount() || (form_->RunActive && form_->RunActive()))
        return;
    form_->ShapeClicked(slot_, i + 1);
}

void TComboSelector::mouseMoveEvent(QMouseEvent* event)
{
    const int i = ShapeAt(event->position().toPoint());
    const int n = form_->Sheet.UsedCount();
    if (i >= 0 && i < n && PaletteForm && PaletteForm->DIB256Palette)
        PaletteForm->DIB256Palette->SetCursorIndex(uint8_t(TComboSheet::ReservedEntry(n, slot_, i) & 0xFF));
}

// ---- slot view ------------------------------------------------------------------

TComboSlotView::TComboSlotView(TComboForms* form, int slot) : QWidget(form), form_(form), slot_(slot)
{
    setObjectName(QStringLiteral("PImage%1").arg(slot + 1));
    // Without tracking, moves arrive only while a button is held, and the band could not follow
    // the mouse between its two clicks.
    setMouseTracking(true);
}

QRect TComboSlotView::ImageRect() const
{
    const QImage& image = form_->SlotImages[size_t(slot_)];
    if (image.isNull())
        return QRect();
    // The smaller ratio shows the whole image with its proportions kept: an 800 x 300 image in a
    // 400 x 300 view gets 0.5 and is drawn 400 x 150 from the top left corner.
    const double z = std::min(double(width()) / image.width(), double(height()) / image.height());
    return QRect(0, 0, int(image.width() * z), int(image.height() * z));
}

// Reverses the scaling of ImageRect. A point beside the drawn image gives coordinates outside the
// bitmap, so callers have to clip or test the result; (-1, -1) stands for no visible image.
QPoint TComboSlotView::BitmapPoint(const QPoint& at) const
{
    const QImage& image = form_->SlotImages[size_t(slot_)];
    const QRect r = ImageRect();
    if (r.isEmpty())
        return QPoint(-1, -1);
    const double z = double(r.width()) / image.width();
    return QPoint(int(at.x() / z), int(at.y() / z));
}

void TComboSlotView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QImage& image = form_->SlotImages[size_t(slot_)];
    if (!image.isNull())
        p.drawImage(ImageRect(), image);
    if (form_->BandSlot == slot_) {
        // Drawing white with exclusive-or inverts the pixels beneath, so the band does not depend
        // on one fixed line colour standing out from the image.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(Qt::white);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(form_->BandFrom, form_->BandTo).normalized());
    }
}

void TComboSlotView::mousePressEvent(QMouseEvent* event)
{
    // The middle button, or the left one with Shift, picks colours for the pool; a plain left
    // click only makes this slot current.
    const bool pick = event->button() == Qt::MiddleButton
        || (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier));
    if (!pick) {
        if (event->button() == Qt::LeftButton)
            form_->SelectSlot(slot_);
        return;
    }
    if (form_->RunActive && form_->RunActive())
        return;
    const QPoint at = event->position().toPoint();
    // With BlockColors on, a single click picks the one pixel under the mouse, and a band already
    // begun is dropped.
    if (form_->BlockColors && form_->BlockColors()) {
        form_->EndBand();
        form_->PickRect(QRect(BitmapPoint(at), QSize(1, 1)));
        return;
    }
    // Two clicks span the band: the first sets both corners, the moves
    // between drag the second, the second click picks.
    if (form_->BandSlot != slot_) {
        // A band begun in another slot is ended first, while BandSlot still names that slot, so
        // that its view is repainted without the band.
        form_->EndBand();
        form_->BandSlot = slot_;
        form_->BandFrom = form_->BandTo = at;
        update();
        return;
    }
    form_->BandTo = at;
    const QPoint a = BitmapPoint(form_->BandFrom), b = BitmapPoint(form_->BandTo);
    form_->EndBand();
    form_->PickRect(PoolBand(a, b));
}

void TComboSlotView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // While a band is open in this view, moves only drag its corner and leave the palette window's
    // cursor alone.
    if (form_->BandSlot == slot_) {
        form_->BandTo = at;
        update();
        return;
    }
    const QImage& image = form_->SlotImages[size_t(slot_)];
    const QPoint b = BitmapPoint(at);
    if (!image.rect().contains(b) || !PaletteForm || !PaletteForm->DIB256Palette)
        return;
    const int n = form_->Sheet.UsedCount();
    const auto found = std::find(form_->Sheet.Used.begin(), form_->Sheet.Used.end(), uint8_t(image.pixelIndex(b)));
    // The pixel holds a palette index, but the reserved entries are addressed by position in Used.
    // An index missing from Used is passed on as 255.
    const int position = found == form_->Sheet.Used.end() ? 255 : int(found - form_->Sheet.Used.begin());
    PaletteForm->DIB256Palette->SetCursorIndex(uint8_t(TComboSheet::ReservedEntry(n, slot_, position) & 0xFF));
}


// ---- form -----------------------------------------------------------------------

TComboForms::TComboForms(QWidget* owner) : QWidget(owner, Qt::Window | Qt::Tool)
{
    setObjectName(QStringLiteral("ComboForms"));
    TToolWindowPlaces::PlacesItself(*this);
    ApplyProgramFont(this);
    TStringTable texts;
    texts.LoadStrings(BinFolder, LanguageName, QStringLiteral("ComboForm"));
    setWindowTitle(texts.GetString(ComboFormCaption));
    resize(SheetWidth, SheetHeight);
    for (int k = 0; k < TComboSheet::SlotCount; ++k) {
        // Slots run left to right, then down: k = 3 gives column 1, row 1 and the offset (498,
        // 425). These are scale 1 positions, which recordLayout later saves as the base for
        // scaling.
        const QPoint q(QuadrantWidth * (k % 2), QuadrantHeight * (k / 2));
        Views[size_t(k)] = new TComboSlotView(this, k);
        Views[size_t(k)]->setGeometry(q.x() + 3, q.y() + 3, ViewWidth, ViewHeight);
        SlotSelectors[size_t(k)] = new TComboSelector(this, k);
        SlotSelectors[size_t(k)]->setGeometry(q.x(), q.y() + SelectorTop, 450, 40);
        auto* fix = new QToolButton(this);
        fix->setObjectName(QStringLiteral("SpeedButton%1").arg(k + 1));
        fix->setText(QString::number(k + 1));
        fix->setCheckable(true);
        fix->setGeometry(q.x() + 450, q.y() + SelectorTop, 43, 40);
        connect(fix, &QToolButton::clicked, this, [this, k] { FixClick(k); });
        FixButtons[size_t(k)] = fix;
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Edit%1").arg(k + 1));
        edit->setValidator(new QIntValidator(0, 1 << 30, edit));
        edit->setGeometry(q.x() + 8, q.y() + 8, 43, 17);
        edit->hide();
        connect(edit, &QLineEdit::returnPressed, this, [this, k] { PageEditEntered(k); });
        PageEdits[size_t(k)] = edit;
    }
    // A replaceable function supplies the size; this default falls back to the reference size when
    // no screen exists.
    ScreenSize = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->size() : QSize(ReferenceWidth, ReferenceHeight);
    };
}

// The frame is computed from scale_ on each call, as painting and hit testing both use it. For k =
// 1 at scale 0.5 it starts at x = 249 and is 246 x 187.
QRect TComboForms::slotFrame(int k) const
{
    return QRect(int(QuadrantWidth * (k % 2) * scale_), int(QuadrantHeight * (k / 2) * scale_),
        int(FrameWidth * scale_), int(FrameHeight * scale_));
}

void TComboForms::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    for (int k = 0; k < TComboSheet::SlotCount; ++k) {
        p.setPen(QPen(k == Sheet.CurrentSlot ? QColor(Qt::magenta) : QColor(Qt::blue), 2));
        // The pen is two pixels wide, so the outline is drawn one pixel in to keep it within the
        // frame.
        p.drawRect(slotFrame(k).adjusted(1, 1, -1, -1));
    }
}

void TComboForms::mousePressEvent(QMouseEvent* event)
{
    for (int k = 0; k < TComboSheet::SlotCount; ++k)
        if (slotFrame(k).contains(event->position().toPoint())) {
            SelectSlot(k);
            return;
        }
}

void TComboForms::closeEvent(QCloseEvent* event)
{
    // Qt never closes the form by itself here: the event is refused, and after a yes to the
    // question OnClosed decides what happens.
    event->ignore();
    if (FormCloseQuery() && OnClosed)
        OnClosed();
}

bool TComboForms::FormCloseQuery() { return AskCloseQuestion(QStringLiteral("ComboForm")); }

// Sets the sheet up from the current 8-bit design, using the masked work area when there is one
// and the whole bitmap otherwise. The colour count and the reserved entries are checked before
// Sheet.Init, so a design refused by those checks leaves the earlier sheet in place.
bool TComboForms::InitCombo()
{
    TMainImageForm* window = MainImageForm;
    TUnionBitmap* design = window && window->iMainImage ? window->iMainImage->CurrentBitmap : nullptr;
    if (!design || design->BitsPerPixel != 8 || !window->Palette)
        return false;
    const bool selection = window->WorkArea && window->WorkArea->Mask;
    TChoiceColor used;
    if (!(selection ? window->CollectMaskedColors(used) : window->CollectUsedColors(used)))
        return false;
    if (used.Count > TComboSheet::MaxUsed) {
        ShowMessageCode(0xC0000018u, mbOK);
        return false;
    }
    // The slots' colours take the entries just below 252; a design whose
    // pixels use one of them would change colour under the combo.
    const int reserved = TComboSheet::ReservedBase(used.Count);
    // The layers share the palette that the slot colours are written into, so a reserved index
    // used in another layer matters as much as one in the current bitmap.
    for (int i = 0; i < window->iMainImage->LayerCount(); ++i) {
        TUnionBitmap* layer = window->iMainImage->GetLayerBitmap(i);
        if (layer && UsesIndexIn(*layer, reserved, 251)) {
            ShowMessageCode(ComboPaletteFull, mbOK);
            return false;
        }
    }
    std::vector<uint8_t> codes(used.Codes.begin(), used.Codes.begin() + used.Count);
    Sheet.Init(codes, *window->Palette);
    ComboRegion = selection ? window->WorkArea->Bounds : QRect(0, 0, design->Width, design->Height);
    QImage region(ComboRegion.size(), QImage::Format_Indexed8);
    // The region is tested before line access begins, so this return never leaves the access open.
    if (region.isNull() || !design->BeginLineAccess())
        return false;
    // Rows are copied singly because QImage pads its lines to four bytes and the region may start
    // inside a design line.
    for (int y = 0; y < region.height(); ++y)
        std::memcpy(region.scanLine(y), design->ReadLine(ComboRegion.top() + y) + ComboRegion.left(),
            size_t(region.width()));
    design->EndLineAccess();
    // The four images hold the same indices and differ only in the colour table that RefreshSlot
    // gives them.
    for (QImage& image : SlotImages)
        image = region.copy();
    ReleaseFixes();
    SetComboImage();
    RefreshImageAndPalette();
    // The layout has to be recorded before FitToScreen, which does nothing while the record is
    // empty.
    recordLayout();
    FitToScreen();
    return true;
}

// Writes the slot colours to the design palette, then redraws the slots from the sheet and hides
// the page numbers. Without a main window palette only the form is refreshed.
void TComboForms::SetComboImage()
{
    if (MainImageForm && MainImageForm->Palette)
        Sheet.CopyAllToPalette(*MainImageForm->Palette);
    for (int k = 0; k < TComboSheet::SlotCount; ++k)
        RefreshSlot(k);
    ShowPageEdits(false);
    update();
}

// A colour change needs no new pixels: replacing the colour table recolours the whole slot image.
void TComboForms::RefreshSlot(int k)
{
    SlotImages[size_t(k)].setColorTable(PaletteColourTable(Sheet.Slots[size_t(k)]));
    Views[size_t(k)]->update();
    SlotSelectors[size_t(k)]->update();
}

// The list borrows the pool's colour pointers in pool order and is built anew for each use.
// Without a pool it is empty.
std::vector<const TColorData*> TComboForms::PoolColours() const
{
    std::vector<const TColorData*> pool;
    for (int i = 0; Pool && i < Pool->GetCount(); ++i)
        pool.push_back(Pool->GetColorMap(i));
    return pool;
}

// Points the pool at the current slot's palette and readies a run, so it has to follow changes of
// slot, marks, fixes or pool. OnPrepared, when set, hears of each outcome, with true only when the
// sheet accepts the run.
void TComboForms::PrepareRun()
{
    const int poolCount = Pool ? Pool->GetCount() : 0;
    if (Pool) {
        Pool->SetPalette(&Sheet.Slots[size_t(Sheet.CurrentSlot)]);
        Pool->update();
    }
    // Hue mode counts the marked shapes of the current slot as targets and reports no combination
    // run as ready.
    if (HueMode && HueMode()) {
        Sheet.ComboStep = 0;
        Sheet.RunTargets = SlotSelectors[size_t(Sheet.CurrentSlot)]->MarkedCount();
        if (OnPrepared)
            OnPrepared(false);
        return;
    }
    if (poolCount > TComboSheet::MaxUsed) {
        ShowMessageCode(0xC0000001u, mbOK);
        // A count of 0 also makes PageEditEntered ignore typed page numbers.
        Sheet.ComboCount = 0;
        if (OnPrepared)
            OnPrepared(false);
        return;
    }
    const bool ready = Sheet.PrepareRun(poolCount);
    if (OnPrepared)
        OnPrepared(ready);
}

bool TComboForms::NextCombo()
{
    // Without a Direction function the step is asked for with direction 2.
    if (!Sheet.NextCombo(PoolColours(), Direction ? Direction() : 2))
        return false;
    for (int k = 0; k < TComboSheet::SlotCount; ++k) {
        // Fixed slots keep their picture and their page number while the others move on.
        if (Sheet.Fixed[size_t(k)])
            continue;
        PageEdits[size_t(k)]->setText(QString::number(Sheet.ShownPage[size_t(k)]));
        RefreshSlot(k);
    }
    return true;
}

void TComboForms::CopySlotToPalette(int k)
{
    if (MainImageForm && MainImageForm->Palette)
        Sheet.CopySlotToPalette(k, *MainImageForm->Palette);
}

void TComboForms::PaletteChanged(int a)
{
    if (!MainImageForm || !MainImageForm->Palette)
        return;
    // The sheet may switch its current slot while taking the edit; the old value tells whether the
    // frames need repainting.
    const int before = Sheet.CurrentSlot;
    // The palette window also reports its colours when it shows them again
    // (after a file was read); an entry that still mirrors its slot colour
    // was not edited and must not change the current slot.
    const int n = Sheet.UsedCount();
    if (n > 0 && a >= TComboSheet::ReservedBase(n) && a < 252) {
        // Reserved entries are grouped by slot, with n colours in each: for n = 5, offset 14 is
        // slot 2 and used colour 4.
        const int o = a - TComboSheet::ReservedBase(n);
        if (Sheet.Slots[size_t(o / n)].GetColorRef(Sheet.Used[size_t(o % n)]) == MainImageForm->Palette->GetColorRef(a))
            return;
    }
    if (!Sheet.PaletteChanged(a, *MainImageForm->Palette))
        return;
    for (int k = 0; k < TComboSheet::SlotCount; ++k)
        RefreshSlot(k);
    if (Sheet.CurrentSlot != before)
        update();
    if (Pool) {
        Pool->SetPalette(&Sheet.Slots[size_t(Sheet.CurrentSlot)]);
        Pool->update();
    }
}

// CurrentSlot must be set before PrepareRun, which takes the pool's palette and the hue targets
// from that slot.
void TComboForms::SelectSlot(int k)
{
    Sheet.CurrentSlot = k;
    update();
    PrepareRun();
}

// Sheet.Fixed decides the new state. Qt has already toggled the checkable button when clicked
// arrives, so setChecked brings it in line with the sheet.
void TComboForms::FixClick(int k)
{
    const bool fixed = !Sheet.Fixed[size_t(k)];
    Sheet.Fixed[size_t(k)] = fixed;
    QToolButton* button = FixButtons[size_t(k)];
    button->setChecked(fixed);
    button->setText(fixed ? QStringLiteral("FIX") : QString::number(k + 1));
    QPalette colours = button->palette();
    colours.setColor(QPalette::ButtonText, fixed ? Qt::blue : Qt::black);
    button->setPalette(colours);
    PrepareRun();
}

// Resets the buttons as FixClick does when releasing, but does not prepare a run.
void TComboForms::ReleaseFixes()
{
    for (int k = 0; k < TComboSheet::SlotCount; ++k) {
        Sheet.Fixed[size_t(k)] = false;
        FixButtons[size_t(k)]->setChecked(false);
        FixButtons[size_t(k)]->setText(QString::number(k + 1));
        FixButtons[size_t(k)]->setPalette(palette());
    }
}

void TComboForms::ShowPageEdits(bool show)
{
    for (QLineEdit* edit : PageEdits)
        edit->setVisible(show);
}

// Jumps one slot to a typed combination. It needs a prepared run, a slot that is not fixed and at
// least as many pool colours as targets.
void TComboForms::PageEditEntered(int k)
{
    if (Sheet.Fixed[size_t(k)] || Sheet.ComboCount <= 0 || Sheet.RunTargets <= 0)
        return;
    const std::vector<const TColorData*> pool = PoolColours();
    if (int(pool.size()) < Sheet.RunTargets)
        return;
    int v = PageEdits[size_t(k)]->text().toInt();
    // Pages are counted from 1 and combinations from 0: 7 shows combination 6, while 0 or a number
    // past ComboCount is replaced by 1.
    if (v < 1 || v > Sheet.ComboCount) {
        v = 1;
        PageEdits[size_t(k)]->setText(QStringLiteral("1"));
    }
    Sheet.ShowCombination(k, v - 1, pool);
    RefreshSlot(k);
    CopySlotToPalette(k);
}

void TComboForms::ClearMarks()
{
    for (std::vector<bool>& marks : Sheet.Marks)
        marks.assign(marks.size(), false);
    for (TComboSelector* selector : SlotSelectors)
        selector->update();
}

// Rebuilds the marks from the pool, alike in the four slots. It looks at no more than the first 13
// pool colours and skips those that are not among the used ones.
void TComboForms::MarkPoolShapes()
{
    ClearMarks();
    for (int i = 0; Pool && i < std::min(Pool->GetCount(), 13); ++i) {
        const auto found = std::find(Sheet.Used.begin(), Sheet.Used.end(), uint8_t(Pool->GetCode(i)));
        if (found == Sheet.Used.end())
            continue;
        for (std::vector<bool>& marks : Sheet.Marks)
            marks[size_t(found - Sheet.Used.begin())] = true;
    }
    for (TComboSelector* selector : SlotSelectors)
        selector->update();
}

// Toggles a used colour in all four selectors, lets the pool gain or lose it, and makes slot k
// current. shape counts from 1.
void TComboForms::ShapeClicked(int k, int shape)
{
    const int n = Sheet.UsedCount();
    if (shape < 1 || shape > n)
        return;
    // The new state is worked out before the loop below toggles the marks; read afterwards, it
    // would come out reversed.
    const bool marked = !Sheet.Marks[size_t(k)][size_t(shape - 1)];
    for (TComboSelector* selector : SlotSelectors)
        selector->ToggleShape(shape);
    if (Pool) {
        const int index = Sheet.Used[size_t(shape - 1)];
        Pool->SetPalette(&Sheet.Slots[size_t(k)]);
        // AddColor is called only when GetNumber answers 255, so a colour that already has a place
        // in the pool is not added again.
        if (marked && Pool->GetNumber(index) == 255)
            Pool->AddColor(index);
        else if (!marked)
            Pool->DeleteColor(index);
        Pool->update();
    }
    Sheet.CurrentSlot = k;
    update();
    // The palette window's cursor, not its choice: a chosen reserved entry
    // would be offered to the pool.
    if (PaletteForm && PaletteForm->DIB256Palette)
        PaletteForm->DIB256Palette->SetCursorIndex(uint8_t(TComboSheet::ReservedEntry(n, k, shape - 1) & 0xFF));
    PrepareRun();
}

void TComboForms::PickRect(const QRect& bitmapRect)
{
    // The first slot's image serves for picks in the others as well, since the pixel indices are
    // the same in all four.
    const QImage& image = SlotImages[0];
    const QRect r = bitmapRect.intersected(image.rect());
    if (!Pool || r.isEmpty())
        return;
    Pool->SetPalette(&Sheet.Slots[size_t(Sheet.CurrentSlot)]);
    PickPoolColours(*Pool, image, r, InsertColor && InsertColor(), TComboSheet::MaxUsed);
    Pool->update();
    // The marks are brought up to date before PrepareRun, because hue mode counts them.
    MarkPoolShapes();
    PrepareRun();
}

// Keeps the first geometry, taken at scale 1. Recording again after a fit would save scaled
// positions and shrink or enlarge them twice.
void TComboForms::recordLayout()
{
    if (!layout_.empty())
        return;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        layout_.push_back({ child, child->geometry() });
}

void TComboForms::EndBand()
{
    // BandSlot is cleared before the repaint, so the view draws itself without the band. With no
    // band open nothing is repainted.
    const int slot = std::exchange(BandSlot, NoSlot);
    if (slot >= 0 && slot < TComboSheet::SlotCount)
        Views[size_t(slot)]->update();
}

// Chooses the form's place and one scale for the whole sheet, then lays the children out from the
// recorded geometry, so rounding does not build up over repeated calls.
void TComboForms::FitToScreen()
{
    if (layout_.empty())
        return;
    const QSize screen = ScreenSize ? ScreenSize() : QSize(ReferenceWidth, ReferenceHeight);
    // The smaller ratio keeps the proportions; on a screen larger than the reference it exceeds 1.
    scale_ = std::min(double(screen.width()) / ReferenceWidth, double(screen.height()) / ReferenceHeight);
    const int palette = ToolPaletteWidth ? ToolPaletteWidth() : -1;
    const QSize free = palette >= 0 && MainForm ? FreeFramePlace(ToolPaletteWidth).size() : QSize();
    // Beside the tool windows while the slots keep half their size there at least.
    if (std::min(double(free.width()) / SheetWidth, double(free.height()) / SheetHeight) >= 0.5) {
        // The 0.5 limit means at least 500 x 430 free pixels: 700 x 500 gives 0.7 and 0.58 and is
        // taken. The form's size may then lower the scale but not raise it.
        PlaceInFreeFramePart(*this, ToolPaletteWidth);
        scale_ = std::min({ scale_, double(width()) / SheetWidth, double(height()) / SheetHeight });
    } else if (palette >= 0 && MainForm) {
        move(0, 0);
        // Hidden bars take no room, so their height counts only while they are visible.
        const int menu = MainForm->menuBar() && MainForm->menuBar()->isVisible() ? MainForm->menuBar()->height() : 0;
        const int status = MainForm->StatusBar && MainForm->StatusBar->isVisible() ? MainForm->StatusBar->height() : 0;
        resize(MainForm->width() - palette - 4, MainForm->height() - menu - status - 4);
        // A frame smaller than the screen's share would cut the slots off:
        // the layout shrinks until it fits the form.
        scale_ = std::min({ scale_, double(width()) / SheetWidth, double(height()) / SheetHeight });
    } else {
        // Without a tool palette width or main frame, the form itself takes the scaled sheet size.
        move(0, 0);
        resize(int(SheetWidth * scale_), int(SheetHeight * scale_));
    }
    for (const LayoutRecord& r : layout_)
        r.widget->setGeometry(int(r.at.left() * scale_), int(r.at.top() * scale_), int(r.at.width() * scale_),
            int(r.at.height() * scale_));
    for (TComboSelector* selector : SlotSelectors) {
        // The selectors compute their shapes themselves, so new geometry alone would leave the
        // shapes at the old spacing.
        selector->Scale = scale_;
        selector->update();
    }
    update();
}
