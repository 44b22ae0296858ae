// The pen window's airbrush: its panel (spray size and model, the colour
// mode, the colour bar with the shares of the Multi colours, the pattern
// picture and the live preview of a spray) and the spray on the canvas.
#include "pens/PenManager.h"

#include "colour_controls/ModeGlyphs.h"

#include "colour/Palette.h"
#include "foundation/Configuration.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "pens/PenHosts.h"
#include "pens/PenObject.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <algorithm>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <cmath>

namespace {

// Width of the colour bar in pixels. The edges in BarEdges and the x of a press are measured on
// the same scale, so 100 percent of the shares spans this width.
constexpr int BarWidth = 143;
constexpr int BarHeight = 29;
constexpr int PreviewSide = 45;

// Makes a widget of type W with its object name and place. The parent owns it and deletes it, so
// callers keep the plain pointer and must not free it.
template <typename W>
W* airNamed(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

// Unpacks a colour value with red in the low byte, then green, then blue: 0x0000FF becomes pure
// red.
QColor airQColor(uint32_t colorRef)
{
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

} // namespace

// ---- the panel --------------------------------------------------------------------------------

void TPenManagerForm::buildAirBrushPanel()
{
    QFrame* p = AirBrushPanel;
    imgSingle = airNamed<QLabel>(p, "imgSingle", 62, 2, 16, 16);
    imgMulti = airNamed<QLabel>(p, "imgMulti", 62, 18, 16, 16);
    imgPattern = airNamed<QLabel>(p, "imgPattern", 62, 34, 16, 16);
    PutGlyphOnLabel(imgSingle, TModeGlyph::SprayOne);
    PutGlyphOnLabel(imgMulti, TModeGlyph::SprayMany);
    PutGlyphOnLabel(imgPattern, TModeGlyph::SprayPattern);
    rbSingle = airNamed<QRadioButton>(p, "rbSingle", 80, 2, 76, 16);
    rbMulti = airNamed<QRadioButton>(p, "rbMulti", 80, 18, 76, 16);
    rbPattern = airNamed<QRadioButton>(p, "rbPattern", 80, 34, 76, 16);
    rbSingle->setChecked(true);
    Image1 = airNamed<QLabel>(p, "Image1", 157, 3, 43, 43);
    Image1->setFrameShape(QFrame::Box);
    Image1->setScaledContents(true);
    Image3 = airNamed<QLabel>(p, "Image3", 156, 2, PreviewSide, PreviewSide);
    Image2 = airNamed<QLabel>(p, "Image2", 2, 52, BarWidth, BarHeight);
    Image2->setMouseTracking(true);
    // QLabel has no signal for a mouse press, so the form watches the events of the bar through an
    // event filter.
    Image2->installEventFilter(this);
    Image2->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The three entries start without text; setAirBrushTexts fills them from the string table.
    Delete1 = PopupMenu1->addAction(QString());
    Delete1->setObjectName(QStringLiteral("Delete1"));
    DeleteAll = PopupMenu1->addAction(QString());
    DeleteAll->setObjectName(QStringLiteral("DeleteAll"));
    Reset = PopupMenu1->addAction(QString());
    Reset->setObjectName(QStringLiteral("Reset"));
    tbColorBar = airNamed<QSlider>(p, "tbColorBar", 2, 82, BarWidth, 16);
    tbColorBar->setOrientation(Qt::Horizontal);
    tbColorBar->setRange(0, 100);
    // The slider gets its range and value before its signal is connected further down, so building
    // the panel does not run tbColorBarChange.
    tbColorBar->setValue(1);
    tbColorBar->setEnabled(false);

    // One line of the panel: label, spin box and slider. The pointers to the form's own fields let
    // the loop below create each widget and store it in its field.
    struct Row {
        const char* label;
        const char* edit;
        const char* track;
        QLabel** l;
        QSpinBox** e;
        QSlider** t;
        int minimum, maximum, editValue, trackValue;
    };
    const Row rows[] = {
        { "lbDensity2", "rzspedSprayDensity", "tbSprayDensity", &lbDensity2, &rzspedSprayDensity, &tbSprayDensity, 1,
            20, 20, 3 },
        { "lbConcentration", "rzspedConcentration", "tbConcentration", &lbConcentration, &rzspedConcentration,
            &tbConcentration, 0, 9, 3, 3 },
        { "lbIrregularity", "rzspedIrregularity", "tbIrregularity", &lbIrregularity, &rzspedIrregularity,
            &tbIrregularity, 0, 20, 1, 1 },
        { "lbDropSize", "rzspedDropSize", "tbDropSize", &lbDropSize, &rzspedDropSize, &tbDropSize, 1, 20, 1, 1 },
    };
    int y = 99;
    for (const Row& r : rows) {
        *r.l = airNamed<QLabel>(p, r.label, 2, y, 74, 14);
        *r.e = airNamed<QSpinBox>(p, r.edit, 76, y - 1, 42, 15);
        (*r.e)->setRange(r.minimum, r.maximum);
        (*r.e)->setValue(r.editValue);
        *r.t = airNamed<QSlider>(p, r.track, 120, y, 82, 14);
        (*r.t)->setOrientation(Qt::Horizontal);
        (*r.t)->setRange(r.minimum, r.maximum);
        (*r.t)->setValue(r.trackValue);
        QSpinBox* edit = *r.e;
        QSlider* track = *r.t;
        // Connected only after the start values are set. SprayEditChange redraws the preview from
        // all four spin boxes, and those of the later rows do not exist yet at this point.
        connect(edit, &QSpinBox::valueChanged, this, [this, edit] { SprayEditChange(edit); });
        // A moved slider only sets its spin box, and SprayEditChange does the rest. The round trip
        // ends because Qt emits valueChanged only for a real change: slider to 7, box to 7, slider
        // already at 7.
        connect(track, &QSlider::valueChanged, this, [edit](int value) { edit->setValue(value); });
        y += 15;
    }

    // The clicked signal comes from the user and not from setChecked. Code that checks a button
    // itself therefore has to call rbSingleClick afterwards to bring WorkAreaMode into line.
    for (QRadioButton* rb : { rbSingle, rbMulti, rbPattern })
        connect(rb, &QRadioButton::clicked, this, [this] { rbSingleClick(); });
    connect(Image2, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { PopupMenu1->popup(Image2->mapToGlobal(at)); });
    connect(Delete1, &QAction::triggered, this, [this] { Delete1Click(); });
    connect(DeleteAll, &QAction::triggered, this, [this] { DeleteAllClick(); });
    connect(Reset, &QAction::triggered, this, [this] { ResetClick(); });
    connect(tbColorBar, &QSlider::valueChanged, this, [this] { tbColorBarChange(); });
    DrawAirBrushPreview();
    DrawColorBar();
}

void TPenManagerForm::setAirBrushTexts()
{
    const TStringTable& pm = Strings;
    rbSingle->setText(pm.GetString(9));
    rbMulti->setText(pm.GetString(10));
    rbPattern->setText(pm.GetString(11));
    for (QWidget* w : { static_cast<QWidget*>(rbSingle), static_cast<QWidget*>(imgSingle) })
        w->setToolTip(pm.GetString(9));
    for (QWidget* w : { static_cast<QWidget*>(rbMulti), static_cast<QWidget*>(imgMulti) })
        w->setToolTip(pm.GetString(10));
    for (QWidget* w : { static_cast<QWidget*>(rbPattern), static_cast<QWidget*>(imgPattern) })
        w->setToolTip(pm.GetString(11));
    lbDensity2->setText(pm.GetString(12));
    lbConcentration->setText(pm.GetString(36));
    lbIrregularity->setText(pm.GetString(37));
    lbDropSize->setText(pm.GetString(13));
    Delete1->setText(pm.GetString(38));
    DeleteAll->setText(pm.GetString(39));
    Reset->setText(pm.GetString(40));
}

void TPenManagerForm::enterAirBrush()
{
    Image2->show();
    Image3->show();
    const bool area = PenCanvas && PenCanvas->HasWorkArea();
    rbPattern->setEnabled(area);
    // Without a work area the panel falls back to Single, from Multi as well as from Pattern. This
    // must come before the tests of WorkAreaMode below, since rbSingleClick sets it to 0 and the
    // single colour is then read from the palette window.
    if (!area && !rbSingle->isChecked()) {
        rbSingle->setChecked(true);
        rbSingleClick();
    }
    // A single-colour spray takes the pen's current colour.
    if (WorkAreaMode == 0)
        AirSingleColor = uint8_t(std::clamp(paletteWindowIndex(), 0, 255));
    // Hiding the live preview uncovers the pattern picture in the same place. The pattern is read
    // again on each entry, so it shows the design as it is now.
    if (WorkAreaMode == 2) {
        Image3->hide();
        if (area && !buildAirPattern())
            reportNoMemory("TPenManagerForm::InitType", __LINE__);
    }
    DrawAirBrushPreview();
    DrawColorBar();
}

void TPenManagerForm::SprayEditChange(QSpinBox* edit)
{
    // Finds the slider that belongs to the spin box; a box that is none of the first three is
    // taken as the drop size.
    QSlider* track = edit == rzspedSprayDensity ? tbSprayDensity
        : edit == rzspedConcentration          ? tbConcentration
        : edit == rzspedIrregularity           ? tbIrregularity
                                               : tbDropSize;
    if (track->value() != edit->value())
        track->setValue(edit->value());
    DrawAirBrushPreview();
}

SprayModel TPenManagerForm::AirSprayModel() const
{
    // The spin boxes are the source of the spray values. The sliders are never read here, so a
    // slider counts only once its value has reached its box.
    SprayModel model;
    model.Density = rzspedSprayDensity->value();
    model.Concentration = rzspedConcentration->value();
    model.Irregularity = rzspedIrregularity->value();
    model.DropSize = rzspedDropSize->value();
    return model;
}

void TPenManagerForm::rbSingleClick()
{
    // Raised in this order, the live preview lies above the pattern picture, so showing or hiding
    // Image3 alone decides which of the two is seen.
    Image1->raise();
    Image3->raise();
    if (rbSingle->isChecked()) {
        WorkAreaMode = 0;
        Image2->show();
        Image3->show();
        tbColorBar->setEnabled(false);
    } else if (rbMulti->isChecked()) {
        WorkAreaMode = 1;
        Image2->show();
        Image3->show();
        tbColorBar->setEnabled(true);
    } else if (rbPattern->isChecked()) {
        WorkAreaMode = 2;
        Image2->show();
        Image3->hide();
        tbColorBar->setEnabled(false);
        if (PenCanvas && PenCanvas->HasWorkArea()) {
            // Qt stacks override cursors, so each one set needs its restore. It stands before the
            // failure branch so that both outcomes pass through it.
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            const bool built = buildAirPattern();
            QGuiApplication::restoreOverrideCursor();
            if (!built)
                reportNoMemory("TPenManagerForm::rbSingleClick", __LINE__);
        }
    }
    DrawAirBrushPreview();
    DrawColorBar();
}

void TPenManagerForm::WorkAreaChange()
{
    // With another pen there is nothing to update, as enterAirBrush looks at the work area afresh
    // when the airbrush is entered.
    if (PenKind != pkAirBrush)
        return;
    const bool area = PenCanvas && PenCanvas->HasWorkArea();
    if (WorkAreaMode == 2) {
        if (area) {
            rbPattern->setEnabled(true);
            if (!buildAirPattern())
                reportNoMemory("TPenManagerForm::WorkAreaChange", __LINE__);
        } else {
            // The button is checked first because rbSingleClick takes the mode from the buttons.
            // Pattern is disabled last, when it is no longer the mode in use.
            rbSingle->setChecked(true);
            rbSingleClick();
            rbPattern->setEnabled(false);
        }
        return;
    }
    if (area) {
        rbPattern->setEnabled(true);
    } else {
        // This applies the mode of whichever button is checked, so a panel in Multi stays in Multi
        // when the work area goes.
        rbSingleClick();
        rbPattern->setEnabled(false);
    }
}

// The work area's rectangle of the design as the pattern; false (the
// pattern as it was) when it cannot be read.
bool TPenManagerForm::buildAirPattern()
{
    TMainImageForm* canvas = MainImageForm;
    if (!canvas || !canvas->WorkArea || !canvas->WorkArea->Mask || !canvas->iMainImage)
        return false;
    TUnionBitmap* image = canvas->iMainImage->CurrentBitmap;
    // The area is clipped to the bitmap so that no row or column outside it is read. A null image
    // gives an empty rectangle, which the next test turns away.
    const QRect r = canvas->WorkArea->Bounds.intersected(QRect(0, 0, image ? image->Width : 0, image ? image->Height : 0));
    if (!image || r.isEmpty() || !image->BeginLineAccess())
        return false;
    std::vector<uint32_t> pattern;
    try {
        pattern.resize(size_t(r.width()) * size_t(r.height()));
    } catch (const std::bad_alloc&) {
        // From a successful BeginLineAccess on, every way out has to end the access, this one
        // included.
        image->EndLineAccess();
        return false;
    }
    QImage shown(r.width(), r.height(), QImage::Format_RGB32);
    // Pattern values take the same two forms as those of airColourValue: a palette index at 8
    // bits, otherwise a colour with red in the low byte. The row stores blue first, so the bytes
    // 1, 2, 3 become 0x010203.
    const bool eightBit = image->BitsPerPixel == 8;
    for (int y = 0; y < r.height(); ++y) {
        const uint8_t* row = image->ReadLine(r.top() + y);
        for (int x = 0; x < r.width(); ++x) {
            uint32_t value = 0;
            if (eightBit) {
                value = row[r.left() + x];
            } else {
                const uint8_t* p = row + size_t(r.left() + x) * 3;
                value = uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
            }
            pattern[size_t(y) * size_t(r.width()) + size_t(x)] = value;
            shown.setPixelColor(x, y, airQColor(eightBit ? paletteColour(int(value)) : value));
        }
    }
    image->EndLineAccess();
    // The fields are replaced only after the whole area has been read, and all three together,
    // because airDab finds a value at y * width + x and needs a width that fits the vector.
    AirPattern = std::move(pattern);
    AirPatternWidth = r.width();
    AirPatternHeight = r.height();
    Image1->setPixmap(QPixmap::fromImage(shown));
    return true;
}

// ---- colours and shares -----------------------------------------------------------------------

void TPenManagerForm::followAirDesign()
{
    // A change of design is recognised by the address of its palette. MaxAirColor, the highest
    // index added so far, then starts again from 1.
    const TPalette* palette = canvasPalette();
    if (palette != airPalette_)
        MaxAirColor = 1;
    airPalette_ = palette;
}

void TPenManagerForm::AddAirBrushColor(int index)
{
    // Has to run before the maximum is raised, or an index from the previous design would still
    // count. In Pattern mode nothing but this maximum changes.
    followAirDesign();
    MaxAirColor = std::max(MaxAirColor, index);
    if (WorkAreaMode == 1) {
        if (AirColors.Add(uint8_t(index))) {
            DrawAirBrushPreview();
            DrawColorBar();
        }
    } else if (WorkAreaMode == 0) {
        AirSingleColor = uint8_t(index);
        DrawAirBrushPreview();
        DrawColorBar();
    }
}

void TPenManagerForm::BalanceColorShares(int k, bool removal)
{
    AirColors.Balance(k, removal);
    DrawAirBrushPreview();
    DrawColorBar();
}

void TPenManagerForm::DeleteColorEntry(int i)
{
    // An index outside the list is ignored. The shares of the remaining entries are left as they
    // are, so the caller has to balance them afterwards.
    if (i >= 0 && i < AirColors.Count())
        AirColors.Entries.erase(AirColors.Entries.begin() + i);
}

int TPenManagerForm::ColorEntryAt(int x) const
{
    return AirColors.EntryAt(std::vector<int32_t>(BarEdges.begin(), BarEdges.end()), x);
}

void TPenManagerForm::Image2MouseDown(Qt::MouseButton button, int x)
{
    if (x < 0 || x > BarWidth || AirColors.Count() == 0)
        return;
    // Kept for every button, before the test for the left one, because Delete1Click later uses it
    // to find the entry to remove.
    BarClickX = x;
    const int i = ColorEntryAt(x);
    if (button != Qt::LeftButton)
        return;
    const int left = BarEdges[size_t(i)], right = BarEdges[size_t(i + 1)];
    // The nearer end of the pressed entry becomes the chosen boundary. For an entry between edges
    // 71 and 142, x = 100 gives 0.41 and its left edge, x = 120 gives 0.69 and its right edge. An
    // entry with no width gives 0.
    const double f = right > left ? double(x - left) / double(right - left) : 0.0;
    BarBoundary = f >= 0.5 ? i + 1 : i;
    BarPosition = AirColors.ShareLeftOf(BarBoundary);
    // setValue calls tbColorBarChange at once; the flag makes it return, so choosing a boundary
    // does not move it.
    inBarChange_ = true;
    tbColorBar->setValue(BarPosition);
    inBarChange_ = false;
    DrawColorBar();
}

void TPenManagerForm::tbColorBarChange()
{
    if (inBarChange_)
        return;
    const int position = tbColorBar->value();
    // Boundaries 0 and Count are the ends of the bar and cannot be moved; only those between two
    // entries can.
    if (BarBoundary < 1 || BarBoundary >= AirColors.Count() || position == BarPosition)
        return;
    inBarChange_ = true;
    // MoveBoundary may settle on another position than the one asked for. The slider is then set
    // to it under the flag, and its value is read back as the start of the next move.
    const int settled = AirColors.MoveBoundary(BarBoundary, position, BarPosition);
    if (settled != position)
        tbColorBar->setValue(settled);
    BarPosition = tbColorBar->value();
    inBarChange_ = false;
    DrawAirBrushPreview();
    DrawColorBar();
}

void TPenManagerForm::Delete1Click()
{
    if (BarClickX < 0 || BarClickX > BarWidth || AirColors.Count() == 0)
        return;
    const int i = ColorEntryAt(BarClickX);
    DeleteColorEntry(i);
    BalanceColorShares(i, true);
    // Boundary 0 means that none is chosen: the slider has no effect and no marker is drawn until
    // the bar is pressed again.
    BarBoundary = 0;
    BarPosition = 0;
    inBarChange_ = true;
    tbColorBar->setValue(0);
    inBarChange_ = false;
}

void TPenManagerForm::DeleteAllClick()
{
    const int32_t clickX = BarClickX;
    // Sets the click to x = 1 so that each Delete1Click removes the entry found there. The loop
    // ends only if ColorEntryAt gives an entry of the list each time, since DeleteColorEntry
    // ignores others. The real click position is put back afterwards.
    BarClickX = 1;
    while (AirColors.Count() > 0)
        Delete1Click();
    BarClickX = clickX;
}

void TPenManagerForm::ResetClick()
{
    // A copy is needed because DeleteAllClick empties the list. Only the indices are handed back,
    // in their old order, so the former shares are dropped.
    const std::vector<AirColorEntry> kept = AirColors.Entries;
    DeleteAllClick();
    for (const AirColorEntry& e : kept)
        AddAirBrushColor(e.Index);
}

// ---- drawing ----------------------------------------------------------------------------------

uint32_t TPenManagerForm::airColourValue(int index) const
{
    return canvasDepth() == 8 ? uint32_t(index & 0xFF) : paletteColour(index) & 0xFFFFFF;
}

void TPenManagerForm::DrawAirBrushPreview()
{
    if (!Image3)
        return;
    QImage preview(PreviewSide, PreviewSide, QImage::Format_RGB32);
    preview.fill(Qt::white);
    const SprayModel model = AirSprayModel();
    auto spray = [&](const SprayModel& m, uint8_t index) {
        std::vector<SprayDrop> drops;
        SprayDrops(drops, m, PreviewSide / 2, PreviewSide / 2, SprayPreviewRadius, SprayDropLimit(m));
        const QRgb colour = airQColor(paletteColour(index)).rgb();
        for (const SprayDrop& d : drops) {
            const SprayBox box = SprayDropBox(d);
            for (int32_t y = std::max(box.Top, 0); y < std::min(box.Bottom, PreviewSide); ++y) {
                // An empty run, in case SprayBoxRow finds nothing on this row. The last column
                // belongs to the run, while the Bottom row of the box does not.
                int32_t first = 0, last = -1;
                SprayBoxRow(box, y, first, last);
                for (int32_t x = std::max(first, 0); x <= std::min(last, PreviewSide - 1); ++x)
                    preview.setPixel(x, y, colour);
            }
        }
    };
    if (WorkAreaMode == 0) {
        spray(model, AirSingleColor);
    } else if (AirColors.Count() > 0) {
        // Later drops overwrite earlier ones. Going through the colours five times mixes them,
        // where a single pass would leave the last entry on top of all others.
        for (int pass = 0; pass < 5; ++pass)
            for (const AirColorEntry& e : AirColors.Entries) {
                SprayModel part = model;
                // Each colour gets its percentage of the density: 20 with a share of 25 gives 5.
                part.Density = std::trunc(model.Density) * e.Share * 0.01;
                spray(part, e.Index);
            }
    }
    QPainter painter(&preview);
    painter.setPen(Qt::black);
    // A one-pixel pen outlines one pixel more than the size given, so side minus one keeps the
    // frame inside the picture.
    painter.drawRect(0, 0, PreviewSide - 1, PreviewSide - 1);
    painter.end();
    Image3->setPixmap(QPixmap::fromImage(preview));
}

void TPenManagerForm::DrawColorBar()
{
    if (!Image2)
        return;
    QImage bar(BarWidth, BarHeight, QImage::Format_RGB32);
    bar.fill(Qt::white);
    QPainter painter(&bar);
    int x = 0;
    if (WorkAreaMode == 1) {
        // Entry i lies between edges i and i + 1, and edge 0 stays 0. The edges are renewed only
        // in Multi mode and serve the presses on the bar until the next such drawing.
        BarEdges.fill(0);
        for (int i = 0; i < AirColors.Count(); ++i) {
            // Each edge is cut to a whole pixel and added to the one before. Shares of 33, 33 and
            // 34 give the edges 47, 94 and 142, and the last column is left to the button colour
            // below.
            const int right = std::min(BarWidth, int(BarWidth * AirColors.Entries[size_t(i)].Share * 0.01 + x));
            BarEdges[size_t(i + 1)] = right;
            painter.fillRect(x, 0, right - x, BarHeight, airQColor(paletteColour(AirColors.Entries[size_t(i)].Index)));
            x = right;
        }
        painter.fillRect(x, 0, BarWidth - x, BarHeight, palette().color(QPalette::Button));
    } else if (WorkAreaMode == 0) {
        painter.fillRect(0, 0, BarWidth, BarHeight, airQColor(paletteColour(AirSingleColor)));
        x = BarWidth;
    }
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // The frame encloses the coloured part only. In Pattern mode or with an empty list x is 0, and
    // it goes round the whole bar.
    const int w = x > 0 ? x : BarWidth;
    painter.drawRect(0, 0, w - 1, BarHeight - 1);
    painter.end();
    // Drawn after the painter has ended, because the marker changes the pixels of the image
    // directly and inverts the frame as well.
    if (WorkAreaMode == 1)
        DrawColorBarMarker(bar);
    Image2->setPixmap(QPixmap::fromImage(bar));
}

void TPenManagerForm::DrawColorBarMarker(QImage& bar)
{
    if (BarBoundary < 1 || BarBoundary >= AirColors.Count())
        return;
    const int e = BarEdges[size_t(BarBoundary)];
    // Inverted one-pixel marks on both sides of the boundary.
    for (int x : { e - 1, e + 1 }) {
        // A boundary at the very edge of the bar has one of its marks outside the image: edge 143
        // would put one at 144.
        if (x < 0 || x >= bar.width())
            continue;
        for (int y = 0; y < bar.height(); ++y)
            bar.setPixel(x, y, bar.pixel(x, y) ^ 0x00FFFFFF);
    }
}

// ---- the spray on the canvas ------------------------------------------------------------------

void TPenManagerForm::AirBrushStroke(const QPoint& from, const QPoint& to, bool first)
{
    const int size = std::max(1, Pen ? Pen->GetPressureSize() : seSpraySize->value());
    // Dabs lie a quarter of the size apart in whole pixels, but at least one: size 10 gives 2,
    // size 3 gives 1 instead of 0.
    const double step = std::max(1, size / 4);
    airSpacing_.Piece(from, to, first, step, [this](int32_t x, int32_t y) { airDab(x, y); });
}

void TPenManagerForm::airDab(int32_t cx, int32_t cy)
{
    TMainImageForm* canvas = MainImageForm;
    if (!canvas || !canvas->iMainImage || !canvas->iMainImage->CurrentBitmap)
        return;
    if (PenCanvas && PenCanvas->MirrorPoint(cx, cy) && (cx < 0 || cy < 0))
        return;
    const int size = std::max(1, Pen ? Pen->GetPressureSize() : seSpraySize->value());
    const int32_t radius = std::max(1, size / 2);
    // The area of the dab relative to that of the preview. It scales the drop limit, so twice the
    // preview radius allows four times the drops and the spray looks as dense as in the panel.
    const double area = double(radius) * radius / (double(SprayPreviewRadius) * SprayPreviewRadius);
    const SprayModel model = AirSprayModel();
    // Drops are collected with their colours first, so that the canvas is opened once for the
    // whole dab, and not at all when there are none.
    struct Coloured {
        SprayDrop Drop;
        uint32_t Value;
    };
    std::vector<Coloured> drops;
    auto spray = [&](const SprayModel& m, bool pattern, uint32_t value) {
        std::vector<SprayDrop> made;
        SprayDrops(made, m, cx, cy, radius, SprayDropLimit(m) * area);
        for (const SprayDrop& d : made) {
            uint32_t v = value;
            if (pattern) {
                // The remainder of a negative number is negative in C++, hence the second step: -3
                // with a width of 10 gives -3, then 7. The tiles are counted from the origin of
                // the canvas, not from the dab, so neighbouring dabs continue the same pattern.
                const int32_t px = ((d.X % AirPatternWidth) + AirPatternWidth) % AirPatternWidth;
                const int32_t py = ((d.Y % AirPatternHeight) + AirPatternHeight) % AirPatternHeight;
                v = AirPattern[size_t(py) * size_t(AirPatternWidth) + size_t(px)];
            }
            drops.push_back({ d, v });
        }
    };
    if (WorkAreaMode == 0) {
        spray(model, false, airColourValue(AirSingleColor));
    } else if (WorkAreaMode == 1) {
        for (const AirColorEntry& e : AirColors.Entries) {
            SprayModel part = model;
            part.Density = std::trunc(model.Density) * e.Share * 0.01;
            spray(part, false, airColourValue(e.Index));
        }
    } else if (AirPatternWidth > 0 && AirPatternHeight > 0) {
        // The value 0 is not used, as each drop takes its own from the pattern. Both pattern sizes
        // must be above zero here because they are divisors.
        spray(model, true, 0);
    }
    // The order matters: with no drops BeginPenSpans is not called, so no EndPenSpans is owed.
    if (drops.empty() || !canvas->BeginPenSpans())
        return;
    for (const Coloured& c : drops) {
        const SprayBox box = SprayDropBox(c.Drop);
        for (int32_t y = box.Top; y < box.Bottom; ++y) {
            int32_t first = 0, last = -1;
            SprayBoxRow(box, y, first, last);
            // Both ends belong to the span, hence the + 1 in its length. Unlike in the preview,
            // the coordinates go on without being clipped here.
            if (first <= last)
                canvas->PenSpanOut(first, y, last - first + 1, c.Value);
        }
    }
    canvas->EndPenSpans();
}
