// The pen window's water and mask panels: the water functions with their
// colour and effect shares and the water pen's mixing on the canvas; the
// mask pen's Draw / Fill choice, "Delete", "Reverse" and "Delete All".
#include "pens/PenManager.h"

#include "colour/Palette.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "imaging/TakenTiles.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "pens/DrawPolygonFill.h"
#include "pens/DrawSpanWriter.h"
#include "pens/PenHosts.h"
#include "pens/PenObject.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <cstring>

namespace {

// The parent owns the widget, so nothing here deletes it. The position counts from the parent's
// top left corner.
template <typename W>
W* waterNamed(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

// The range is whole per cent, while WaterColor and WaterEffect hold shares from 0 to 1; the
// handlers convert between the two.
QSlider* waterTrack(QWidget* parent, const char* name)
{
    auto* track = waterNamed<QSlider>(parent, name, 4, 4, 132, 16);
    track->setOrientation(Qt::Horizontal);
    track->setRange(0, 100);
    return track;
}

} // namespace

void TPenManagerForm::buildWaterAndMaskPanels()
{
    QFrame* w = WaterPanel;
    const char* names[] = { "sbWSimple", "sbWSpatter", "sbWPure", "sbWDiffuse", "BtnAvg" };
    // The addresses of the members are listed because the buttons do not exist yet; the loop
    // creates each one and stores it through its address. The position in the list is also the
    // number of the water mode.
    QToolButton** buttons[] = { &sbWSimple, &sbWSpatter, &sbWPure, &sbWDiffuse, &BtnAvg };
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        QToolButton* b = waterNamed<QToolButton>(w, names[i], 2 + 40 * i, 2, 40, 24);
        b->setCheckable(true);
        // A button group is exclusive by default, so pressing one function lets the others up.
        group->addButton(b, i);
        *buttons[i] = b;
        connect(b, &QToolButton::clicked, this, [this, b] { WaterFuctionClick(b); });
    }
    sbWSimple->setChecked(true);
    lbColor = waterNamed<QLabel>(w, "lbColor", 2, 32, 50, 16);
    rznumedColor = waterNamed<QLineEdit>(w, "rznumedColor", 52, 30, 32, 20);
    rzmtbColor = waterNamed<QToolButton>(w, "rzmtbColor", 84, 30, 16, 20);
    lbEffect = waterNamed<QLabel>(w, "lbEffect", 104, 32, 48, 16);
    rznumedEffect = waterNamed<QLineEdit>(w, "rznumedEffect", 152, 30, 32, 20);
    rzmtbEffect = waterNamed<QToolButton>(w, "rzmtbEffect", 184, 30, 16, 20);
    // The numbers only mirror the track bars, so they cannot be typed over.
    for (QLineEdit* edit : { rznumedColor, rznumedEffect })
        edit->setReadOnly(true);
    for (QToolButton* drop : { rzmtbColor, rzmtbEffect })
        drop->setArrowType(Qt::DownArrow);
    lbDensity = waterNamed<QLabel>(w, "lbDensity", 2, 58, 50, 16);
    spEditDensity = waterNamed<QSpinBox>(w, "spEditDensity", 52, 56, 48, 20);
    // The same 1 to 5 is given to the effect track in mode 4, where the two controls mirror each
    // other.
    spEditDensity->setRange(1, 5);
    spEditDensity->setValue(3);
    lbDensity->hide();
    spEditDensity->hide();
    rzpnColor = waterNamed<QFrame>(w, "rzpnColor", 52, 52, 140, 24);
    rzpnEffect = waterNamed<QFrame>(w, "rzpnEffect", 60, 52, 140, 24);
    for (QFrame* dropPanel : { rzpnColor, rzpnEffect }) {
        dropPanel->setFrameShape(QFrame::Box);
        dropPanel->hide();
    }
    trbColor = waterTrack(rzpnColor, "trbColor");
    trbEffect = waterTrack(rzpnEffect, "trbEffect");
    connect(trbColor, &QSlider::valueChanged, this, [this] { trbColorChange(); });
    connect(trbEffect, &QSlider::valueChanged, this, [this] { trbEffectChange(); });
    // Letting go of the slider closes its drop-down; keyboard changes leave it open.
    connect(trbColor, &QSlider::sliderReleased, this, [this] { rzpnColor->hide(); });
    connect(trbEffect, &QSlider::sliderReleased, this, [this] { rzpnEffect->hide(); });
    // A click on the panel and the track bar losing the focus close a drop-down.
    for (QWidget* watched : std::initializer_list<QWidget*> { w, trbColor, trbEffect })
        watched->installEventFilter(this);
    connect(spEditDensity, &QSpinBox::valueChanged, this, [this] { spEditDensityChange(); });
    connect(rzmtbColor, &QToolButton::clicked, this, [this] { rzmtbColorClick(); });
    connect(rzmtbEffect, &QToolButton::clicked, this, [this] { rzmtbEffectClick(); });
    // Checking a button from code does not emit clicked, so the first mode is set up by hand. This
    // has to follow the creation of all the controls above, since WaterFuctionClick touches nearly
    // every one of them.
    WaterFuctionClick(sbWSimple);

    QFrame* m = MaskPanel;
    // Only placed here, not created, so this check box must exist before the panels are built.
    rzckDelete->setGeometry(2, 2, 98, 18);
    rzbitbtnReverse = waterNamed<QPushButton>(m, "rzbitbtnReverse", 104, 2, 98, 22);
    rzrbDraw = waterNamed<QRadioButton>(m, "rzrbDraw", 2, 27, 48, 18);
    rzrbFill = waterNamed<QRadioButton>(m, "rzrbFill", 52, 27, 48, 18);
    rzbitbtnDelAll = waterNamed<QPushButton>(m, "rzbitbtnDelAll", 104, 27, 98, 22);
    // Radio buttons with the same parent exclude each other by default, so "Draw" and "Fill" need
    // no group.
    rzrbDraw->setChecked(true);
    connect(rzckDelete, &QCheckBox::clicked, this, [this] { rzckDeleteClick(); });
    connect(rzrbFill, &QRadioButton::clicked, this, [this] { rzckDeleteClick(); });
    connect(rzbitbtnReverse, &QPushButton::clicked, this, [this] { rzbitbtnReverseClick(); });
    connect(rzbitbtnDelAll, &QPushButton::clicked, this, [this] { rzbitbtnDelAllClick(); });
}

void TPenManagerForm::setWaterAndMaskTexts()
{
    const TStringTable& pm = Strings;
    // String numbers, matched to the buttons below by position; both lists must keep the same
    // order.
    const int hints[] = { 4, 22, 23, 24, 35 };
    QToolButton* buttons[] = { sbWSimple, sbWSpatter, sbWPure, sbWDiffuse, BtnAvg };
    for (int i = 0; i < 5; ++i) {
        buttons[i]->setToolTip(pm.GetString(hints[i]));
        buttons[i]->setText(pm.GetString(hints[i]));
    }
    // The widths are measured from the captions, so this must follow the loop that sets them.
    layoutWaterButtons();
    lbDensity->setText(pm.GetString(12));
    // Selecting the current mode again renews the labels that depend on it. The clamp keeps a
    // stray WaterMode inside the array: -1 gives the first button and 7 the fourth.
    WaterFuctionClick(WaterMode == 4 ? BtnAvg : buttons[std::clamp(WaterMode, 0, 3)]);
    rzrbDraw->setText(pm.GetString(45));
    rzrbFill->setText(pm.GetString(32));
    rzbitbtnReverse->setText(pm.GetString(34));
    rzbitbtnDelAll->setText(pm.GetString(30));
}

// ---- the water functions ----------------------------------------------------------------------

void TPenManagerForm::WaterFuctionClick(QObject* sender)
{
    const QToolButton* buttons[] = { sbWSimple, sbWSpatter, sbWPure, sbWDiffuse, BtnAvg };
    // A sender that is none of the five leaves WaterMode as it is, and the panel is simply set up
    // again for it.
    for (int i = 0; i < 5; ++i)
        if (sender == buttons[i])
            WaterMode = i;
    const TStringTable& pm = Strings;
    trbColor->setEnabled(true);
    // The positions below are the mode's own: the change handlers must not
    // store them into the mode's shares while they are set.
    const QSignalBlocker blockColor(trbColor), blockEffect(trbEffect);
    // The range goes back to 0 to 100 before any value is set. Coming from mode 4 it is still 1 to
    // 5, and a share of 50 would be cut to 5.
    trbEffect->setRange(0, 100);
    for (QWidget* c : std::initializer_list<QWidget*> { lbColor, rznumedColor, rzmtbColor })
        c->show();
    if (WaterMode < 4) {
        lbColor->setText(pm.GetString(WaterMode == 1 ? 28 : 15));
        lbEffect->setText(pm.GetString(WaterMode == 1 ? 29 : WaterMode == 3 ? 26 : 25));
        trbColor->show();
        // The small addend makes up for binary fractions: 29 is stored as 0.29, and 0.29 * 100
        // comes out just under 29, which the cast alone would cut to 28.
        trbColor->setValue(int(WaterColor[size_t(WaterMode)] * 100 + 1e-9));
        trbEffect->setValue(int(WaterEffect[size_t(WaterMode)] * 100 + 1e-9));
        lbDensity->setVisible(WaterMode == 1);
        spEditDensity->setVisible(WaterMode == 1);
    } else {
        lbColor->setText(QString());
        lbEffect->setText(pm.GetString(12));
        trbColor->hide();
        // In mode 4 the effect track stands for the density, so it takes the spin box's range.
        // Every entry into this mode puts the density back to 3.
        trbEffect->setRange(1, 5);
        trbEffect->setValue(3);
        for (QWidget* c : std::initializer_list<QWidget*> { lbColor, rznumedColor, rzmtbColor, lbDensity, spEditDensity })
            c->hide();
        // The spin box is hidden but must agree with the track, because CurrentWaterSettings reads
        // the density from it. Mode 1 shares the box and will show this 3 as well.
        const QSignalBlocker blockDensity(spEditDensity);
        spEditDensity->setValue(3);
    }
    // The change handlers were blocked and could not write the numbers, so both are written here.
    rznumedColor->setText(QString::number(trbColor->value()));
    rznumedEffect->setText(QString::number(trbEffect->value()));
}

// The five water functions share the panel's first row, each as wide as
// its caption is at the window's font, the room left over shared out; a
// face too wide for the row shrinks them all alike.
void TPenManagerForm::layoutWaterButtons()
{
    QToolButton* const buttons[] = { sbWSimple, sbWSpatter, sbWPure, sbWDiffuse, BtnAvg };
    constexpr int count = 5, left = 2;
    const int room = WaterPanel->width() - 2 * left;
    int need[count];
    int total = 0;
    for (int i = 0; i < count; ++i) {
        const QToolButton* b = buttons[i];
        const int frame = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        // The caption's width plus the frame on both sides is the least a button needs to show its
        // text.
        need[i] = b->fontMetrics().horizontalAdvance(b->text()) + 2 * frame;
        total += need[i];
    }
    const int spare = std::max(0, room - total);
    int x = left;
    for (int i = 0; i < count; ++i) {
        // Too wide a row is scaled: a need of 50 with room 200 and total 250 becomes 40. Otherwise
        // the spare room is split as differences of running shares, so no pixel is lost to
        // rounding: 7 spare pixels go out as 1, 1, 2, 1, 2.
        const int width = total > room ? need[i] * room / total : need[i] + spare * (i + 1) / count - spare * i / count;
        buttons[i]->setGeometry(x, 2, width, 24);
        x += width;
    }
}

void TPenManagerForm::BtnAvgClick()
{
    WaterFuctionClick(BtnAvg);
}

void TPenManagerForm::trbColorChange()
{
    // Mode 4 has no colour share, so nothing is stored for it.
    if (WaterMode < 4)
        WaterColor[size_t(WaterMode)] = trbColor->value() * 0.01;
    rznumedColor->setText(QString::number(trbColor->value()));
}

void TPenManagerForm::trbEffectChange()
{
    // In mode 4 the value is a density and goes to the spin box; storing it as a share would also
    // index past the four modes. The blocker keeps the spin box from answering back through
    // spEditDensityChange.
    if (WaterMode == 4) {
        const QSignalBlocker block(spEditDensity);
        spEditDensity->setValue(trbEffect->value());
    } else {
        WaterEffect[size_t(WaterMode)] = trbEffect->value() * 0.01;
    }
    rznumedEffect->setText(QString::number(trbEffect->value()));
}

void TPenManagerForm::spEditDensityChange()
{
    // In the other modes the track shows the effect share and must not follow the density, which
    // is read straight from the spin box when a dab is mixed.
    if (WaterMode != 4)
        return;
    const QSignalBlocker block(trbEffect);
    trbEffect->setValue(spEditDensity->value());
    rznumedEffect->setText(QString::number(spEditDensity->value()));
}

void TPenManagerForm::rzmtbColorClick()
{
    // Only one drop-down is open at a time, and a second click on the same arrow closes it again.
    rzpnEffect->hide();
    rzpnColor->move(rznumedColor->x(), rznumedColor->y() + rznumedColor->height());
    rzpnColor->setVisible(!rzpnColor->isVisible());
    rzpnColor->raise();
    if (rzpnColor->isVisible())
        trbColor->setFocus(Qt::PopupFocusReason);
}

void TPenManagerForm::rzmtbEffectClick()
{
    rzpnColor->hide();
    // The right edges of the drop-down and its arrow button are lined up. With the built sizes
    // that is 184 + 16 - 140 = 60 across and 30 + 20 = 50 down.
    rzpnEffect->move(rzmtbEffect->x() + rzmtbEffect->width() - rzpnEffect->width(),
        rznumedEffect->y() + rznumedEffect->height());
    rzpnEffect->setVisible(!rzpnEffect->isVisible());
    rzpnEffect->raise();
    if (rzpnEffect->isVisible())
        trbEffect->setFocus(Qt::PopupFocusReason);
}

void TPenManagerForm::WaterPanelClick()
{
    rzpnColor->hide();
    rzpnEffect->hide();
}

WaterSettings TPenManagerForm::CurrentWaterSettings() const
{
    WaterSettings settings;
    settings.Mode = WaterMode;
    // Mode 4 has no shares, so Color and Effect keep the defaults of the settings there.
    if (WaterMode >= 0 && WaterMode < 4) {
        settings.Color = WaterColor[size_t(WaterMode)];
        settings.Effect = WaterEffect[size_t(WaterMode)];
    }
    settings.Density = spEditDensity->value();
    // The mask keeps the index within the 256 palette entries.
    const int index = Hooks::PaletteWindow().ChoiceIndex() & 0xFF;
    const uint32_t colour = paletteColour(index);
    // The COLORREF is taken apart with blue first and red last, so pure red, 0x0000FF, becomes 0,
    // 0, 255.
    settings.Pen[0] = uint8_t(colour >> 16);
    settings.Pen[1] = uint8_t(colour >> 8);
    settings.Pen[2] = uint8_t(colour);
    return settings;
}

void TPenManagerForm::WaterStroke(const QPoint& from, const QPoint& to, bool first)
{
    // Dabs are a quarter of the pen's size apart, in whole pixels and at least 1: size 10 gives 2,
    // size 3 gives 1. Without a pen the step is 1.
    const double step = std::max(1, (Pen ? Pen->GetPressureSize() : 1) / 4);
    waterSpacing_.Piece(from, to, first, step, [this](int32_t x, int32_t y) { waterDab(x, y); });
}

// The runs the pen's footprint covers at the dab are gathered first; then
// the pixels they read are copied and the runs mixed from the copy.
void TPenManagerForm::waterDab(int32_t x, int32_t y)
{
    TMainImageForm* canvas = MainImageForm;
    VQLayerImage* view = canvas ? canvas->iMainImage : nullptr;
    TUnionBitmap* image = view ? view->CurrentBitmap : nullptr;
    if (!image || image->BitsPerPixel != 24)
        return;
    std::vector<WaterRun> runs;
    // The span writer is set aside while the zero-length segment is sent, so its runs are
    // collected and not painted. It must be put back before this method ends, because the
    // collector refers to the local list of runs.
    const TPenSpanEvent writer = canvas->OnPenSpan;
    canvas->OnPenSpan = [&runs](int32_t x, int32_t y, int32_t length, uint32_t) { runs.push_back({ x, y, length }); };
    canvas->MirrorSegment(x, y, x, y, 0);
    canvas->OnPenSpan = writer;
    if (runs.empty())
        return;
    const WaterSettings settings = CurrentWaterSettings();
    const int32_t reach = WaterReach(settings);
    // The box starts inside out, so the first run replaces all four sides.
    int32_t left = image->Width, right = -1, top = image->Height, bottom = -1;
    for (const WaterRun& r : runs) {
        left = std::min(left, r.X), right = std::max(right, r.X + r.Length - 1);
        top = std::min(top, r.Y), bottom = std::max(bottom, r.Y);
    }
    WaterRows before;
    // The box grows by the reach of the mixing and is cut at the image's edges. With a width of
    // 100, runs over 2 to 10 and a reach of 3, Left is 0 and Width is 14.
    before.Left = std::max(0, left - reach);
    before.Top = std::max(0, top - reach);
    before.Width = std::min(image->Width - 1, right + reach) - before.Left + 1;
    before.Height = std::min(image->Height - 1, bottom + reach) - before.Top + 1;
    before.ImageWidth = image->Width;
    before.ImageHeight = image->Height;
    // A mask is used only if its size and tiles match the image's and it has one bit per pixel,
    // since mixRuns applies the same tile bounds to both. Otherwise the dab is mixed without it.
    TUnionBitmap* viewMask = PenCanvas && PenCanvas->MaskArea() ? view->Mask.get() : nullptr;
    if (viewMask && (viewMask->Width != image->Width || viewMask->Height != image->Height
                        || viewMask->TileSize != image->TileSize || viewMask->BitsPerPixel != 1))
        viewMask = nullptr;
    if (!image->BeginLineAccess())
        return;
    // Line access must end once for each successful begin, so a failure on the mask first releases
    // the image.
    if (viewMask && !viewMask->BeginLineAccess()) {
        image->EndLineAccess();
        return;
    }
    // Rows are packed at three bytes a pixel with no padding. Mixing from this copy keeps pixels
    // already changed by one run out of the next one's result.
    before.Pixels.resize(size_t(before.Width) * size_t(before.Height) * 3);
    for (int32_t y = 0; y < before.Height; ++y)
        image->CopyLineSpan(before.Top + y, before.Left, before.Width,
            before.Pixels.data() + size_t(y) * size_t(before.Width) * 3);
    mixRuns(*image, viewMask, before, settings, runs);
    if (viewMask)
        viewMask->EndLineAccess();
    image->EndLineAccess();
}

// Each run is mixed part by part where its pixels lie, each tile taken
// (captured and marked) as a line write of the run would take it; the mask
// area holds back the pixels under the canvas mask.
void TPenManagerForm::mixRuns(TUnionBitmap& image, TUnionBitmap* viewMask, const WaterRows& before,
    const WaterSettings& settings, const std::vector<WaterRun>& runs)
{
    TTakenTiles tiles;
    TTakenTiles maskTiles;
    tiles.Reset(&image);
    maskTiles.Reset(viewMask);
    std::vector<uint8_t> kept;
    for (const WaterRun& r : runs) {
        // The run is cut at tile borders, right being the first column past the tile. With a tile
        // over 0 to 63, a run from 60 to 70 is mixed as 60 to 63 and then from 64 on.
        for (int32_t at = r.X, last = r.X + r.Length - 1; at <= last;) {
            int32_t left = 0, right = 0;
            uint8_t* row = tiles.RowToWrite(at, r.Y, left, right);
            // This call sets left and right again from the mask's tile; waterDab has checked that
            // both images have the same tile size, so the offsets below hold for either row.
            const uint8_t* maskRow = viewMask ? maskTiles.RowToRead(at, r.Y, left, right) : nullptr;
            const int32_t end = std::min(right - 1, last);
            const size_t bytes = size_t(end - at + 1) * 3;
            // A part whose row cannot be had is skipped, and the loop still moves on past it.
            if (row && (maskRow || !viewMask)) {
                uint8_t* out = row + size_t(at - left) * 3;
                const bool keep = maskRow != nullptr;
                // The whole part is mixed in one go, so the old pixels are saved first to put back
                // those under the mask.
                if (keep)
                    kept.assign(out, out + bytes);
                WaterMixPixels(before, r.Y, at, end, settings, out);
                // The mask's leftmost pixel is the highest bit of its byte. An offset of 10 from
                // the tile's left is byte 1, bit 0x20; a set bit restores the three bytes of that
                // pixel.
                for (int32_t x = at; keep && x <= end; ++x)
                    if (maskRow[(x - left) >> 3] & (0x80 >> ((x - left) & 7)))
                        std::memcpy(out + size_t(x - at) * 3, kept.data() + size_t(x - at) * 3, 3);
            }
            at = end + 1;
        }
    }
}

// ---- the mask panel ---------------------------------------------------------------------------

void TPenManagerForm::rzckDeleteClick()
{
    // Both the "Delete" box and the "Fill" choice come here, since either changes the options the
    // pen draws with.
    updatePenOptions();
}

void TPenManagerForm::rzbitbtnReverseClick()
{
    TMainImageForm* canvas = MainImageForm;
    VQLayerImage* view = canvas ? canvas->iMainImage : nullptr;
    TUnionBitmap* mask = view ? view->Mask.get() : nullptr;
    if (!mask)
        return;
    // The history step must be taken before the first row changes. If line access then fails, the
    // step is dropped again, so no undo is left for a change that never happened.
    canvas->SaveUndo(hkViewMask, TileRect { 0, 0, mask->Width, mask->Height });
    if (!mask->BeginLineAccess()) {
        if (canvas->Undo)
            canvas->Undo->CancelNewest();
        reportNoMemory("TPenManagerForm::rzbitbtnReverseClick", __LINE__);
        return;
    }
    const bool eightBit = mask->BitsPerPixel == 8;
    // One-bit rows are rounded up to whole bytes: a width of 10 takes 2, and the unused bits of
    // the last byte are flipped along with the rest.
    const size_t bytes = eightBit ? size_t(mask->Width) : size_t(mask->Width + 7) / 8;
    for (int32_t y = 0; y < mask->Height; ++y) {
        uint8_t* row = mask->ReadLine(y);
        // In an eight-bit mask only the low four bits are flipped, so 0 becomes 15 and 3 becomes
        // 12. A one-bit mask has every bit flipped.
        for (size_t i = 0; i < bytes; ++i)
            row[i] ^= eightBit ? 15 : 0xFF;
        mask->WriteLine(y);
    }
    mask->EndLineAccess();
    view->Invalidate();
    if (PenCanvas)
        PenCanvas->RefreshImageViews();
}

void TPenManagerForm::rzbitbtnDelAllClick()
{
    TMainImageForm* canvas = MainImageForm;
    VQLayerImage* view = canvas ? canvas->iMainImage : nullptr;
    TUnionBitmap* mask = view ? view->Mask.get() : nullptr;
    if (!mask)
        return;
    // Taken over the whole mask before it is cleared, so one undo brings all of it back.
    canvas->SaveUndo(hkViewMask, TileRect { 0, 0, mask->Width, mask->Height });
    mask->FillRect(0, 0, 0, mask->Width, mask->Height);
    if (PenCanvas)
        PenCanvas->RefreshImageViews();
}

void TPenManagerForm::MaskStrokePoint(const QPoint& point, bool first)
{
    // A new stroke drops points left by one that never reached its end. Repeats of the last point
    // are skipped, so a pen held still adds no corners.
    if (first)
        maskStroke_.clear();
    if (maskStroke_.empty() || maskStroke_.back() != point)
        maskStroke_.push_back(point);
}

// "Fill": the closed outline of the stroke is filled in the canvas mask,
// inside the stroke's history step.
void TPenManagerForm::MaskStrokeEnd()
{
    std::vector<QPoint> points;
    // The swap empties the member on every way out, including the early return below, so no points
    // carry over into the next stroke.
    points.swap(maskStroke_);
    TMainImageForm* canvas = MainImageForm;
    VQLayerImage* view = canvas ? canvas->iMainImage : nullptr;
    // Fewer than three points enclose no area. In "Draw" mode the collected points are simply
    // dropped here.
    if (!rzrbFill->isChecked() || points.size() < 3 || !view || !view->Mask || !view->CurrentBitmap)
        return;
    std::vector<DrawPoint> outline;
    outline.reserve(points.size());
    for (const QPoint& p : points)
        outline.push_back(DrawPoint { p.x(), p.y() });
    DrawCanvas target;
    target.Image = view->CurrentBitmap;
    target.ViewMask = view->Mask.get();
    target.Palette = canvas->Palette.get();
    target.MaskValue = canvas->PenMaskValue;
    DrawPen pen;
    pen.MaskPen = true;
    pen.DeleteChecked = rzckDelete->isChecked();
    // Any result other than 0 is reported as a lack of memory.
    if (FillPolygon(outline, target, pen) != 0)
        reportNoMemory("TPenManagerForm::MaskStrokeEnd", __LINE__);
}
