/*
 * Shows the fabric of one slot at a chosen zoom and lets the user place the fitting point of the
 * current grid on it. Points are stored in fabric pixels and converted by Divisor on the way to
 * and from the view. ShowPattern builds the plain picture in Pattern, and Draw_s_point puts the
 * cross on a fresh copy of it, so a new picture has to be shown before its marker is drawn.
 * Changes reach the owner through optional callbacks.
 */
#include "mapping3d/ViewPattern_F.h"

#include "colour_controls/ColorPicker_F.h"
#include "foundation/DrawnGlyph.h"
#include "imaging/VQBitmap.h"
#include "mapping3d/FittingPoints.h"
#include "mapping3d/Menu3D_F.h"
#include "platform/kit/KitColor.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace {

const char* const ZoomTexts[] = { "1", "1/2", "1/4", "1/8", "1/16" };

// Takes red from the low byte and blue from the third: 0x0000FF is red.
QColor colourOf(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// A magnifying glass with a plus (zooming in) or a minus in its lens.
QIcon magnifierGlyph(bool plus)
{
    return DrawnGlyph([plus](QPainter& p) {
        p.setPen(GlyphPen(1.5, glyph_colour::Ink));
        p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
        p.setPen(GlyphPen(2.5, glyph_colour::Ink));
        p.drawLine(QPointF(10, 10), QPointF(14, 14));
        p.setPen(GlyphPen(1.5, glyph_colour::Ink));
        p.drawLine(QPointF(4.5, 6.5), QPointF(8.5, 6.5));
        if (plus)
            p.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 8.5));
    });
}

} // namespace

TPatternForm::TPatternForm(QWidget* owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("PatternForm"));
    setWindowTitle(QStringLiteral("PatternForm"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    // The button member is passed by reference and set here, so these calls must come before the
    // connections below, which use the members.
    auto tool = [this, top](QToolButton*& b, const char* name, const QString& text, const QString& hint) {
        b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        top->addWidget(b);
    };
    auto label = [this, top](QLabel*& l, const char* name) {
        l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setMinimumWidth(24);
        l->setAlignment(Qt::AlignCenter);
        top->addWidget(l);
    };
    top->addWidget(new QLabel(QStringLiteral("Group"), this));
    tool(sbGropuPre, "sbGropuPre", QStringLiteral("<-"), QStringLiteral("Previous Group"));
    label(stGroupIndex, "stGroupIndex");
    tool(sbGroupNext, "sbGroupNext", QStringLiteral("->"), QStringLiteral("Next Group"));
    top->addWidget(new QLabel(QStringLiteral("Grid"), this));
    tool(sbGridPre, "sbGridPre", QStringLiteral("<-"), QStringLiteral("Previous Grid"));
    label(stGridIndex, "stGridIndex");
    tool(sbGridNext, "sbGridNext", QStringLiteral("->"), QStringLiteral("Next Grid"));
    top->addWidget(new QLabel(QStringLiteral("Zoom"), this));
    tool(sbZoomIn, "sbZoomIn", QStringLiteral("+"), QStringLiteral("Zoom In"));
    PutGlyphOnButton(sbZoomIn, magnifierGlyph(true));
    label(stZoom, "stZoom");
    tool(sbZoomOut, "sbZoomOut", QStringLiteral("-"), QStringLiteral("Zoom Out"));
    PutGlyphOnButton(sbZoomOut, magnifierGlyph(false));
    shPoint = new QFrame(this);
    shPoint->setObjectName(QStringLiteral("shPoint"));
    shPoint->setFixedSize(16, 16);
    shPoint->setAutoFillBackground(true);
    // A plain frame has no clicked signal; its mouse presses arrive through eventFilter instead.
    shPoint->installEventFilter(this);
    top->addWidget(shPoint);
    layout->addLayout(top);
    // The number tells the direction: for groups and grids 0 goes back and 1 forward, for the zoom
    // 0 goes in and 1 out.
    connect(sbGropuPre, &QToolButton::clicked, this, [this] { sbGroupSelectClick(0); });
    connect(sbGroupNext, &QToolButton::clicked, this, [this] { sbGroupSelectClick(1); });
    connect(sbGridPre, &QToolButton::clicked, this, [this] { sbGridSelectClick(0); });
    connect(sbGridNext, &QToolButton::clicked, this, [this] { sbGridSelectClick(1); });
    connect(sbZoomIn, &QToolButton::clicked, this, [this] { sbZoomClick(0); });
    connect(sbZoomOut, &QToolButton::clicked, this, [this] { sbZoomClick(1); });

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    Image = new QLabel;
    Image->setObjectName(QStringLiteral("Image"));
    // Without tracking, Qt sends move events only while a button is held, and the position panel
    // would not follow the pointer.
    Image->setMouseTracking(true);
    // With the picture in the top left corner, a mouse position in the label is also the pixel
    // position in the picture, which the point handling relies on.
    Image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image->installEventFilter(this);
    // The scroll area takes ownership of the label, which is why it was made without a parent. The
    // area does not resize it, so the size set in ShowPattern decides when scroll bars appear.
    ScrollBox->setWidget(Image);
    layout->addWidget(ScrollBox, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    const int widths[] = { 120, 100, 100 };
    for (size_t i = 0; i < Panels.size(); ++i) {
        Panels[i] = new QLabel(StatusBar1);
        Panels[i]->setMinimumWidth(widths[i]);
        if (i < 2)
            Panels[i]->setAlignment(Qt::AlignCenter);
        StatusBar1->addWidget(Panels[i]);
    }
    layout->addWidget(StatusBar1);
    stZoom->setText(QString::fromLatin1(ZoomTexts[0]));
    paintSwatch();
    resize(420, 360);
}

void TPatternForm::paintSwatch() { TColorPicker::SetSwatchColor(shPoint, SwatchColor); }

void TPatternForm::SetSwatchColor(uint32_t colorRef)
{
    SwatchColor = colorRef;
    paintSwatch();
}

QString TPatternForm::PointText(TPointI p) const { return QStringLiteral("(%1, %2)").arg(p.X).arg(p.Y); }

// Empties the view first, so a null, non-24-bit or empty bitmap leaves no picture behind. Pattern
// is then null, which Draw_s_point and sbZoomClick test before drawing a marker.
void TPatternForm::ShowPattern(const VQBitmap* bitmap)
{
    Pattern = QImage();
    Image->clear();
    Image->resize(0, 0);
    // Level 1 shows "1" and level 3 shows "1/4"; the clamp keeps the index inside the five texts.
    stZoom->setText(QString::fromLatin1(ZoomTexts[std::clamp(ZoomLevel, 1, 5) - 1]));
    if (!bitmap || !bitmap->Bits || bitmap->BitsPerPixel != 24 || bitmap->Width < 1 || bitmap->Height < 1)
        return;
    const int d = Divisor();
    // Whole division: a fabric 10 pixels wide at a divisor of 16 gives 0, and the view stays
    // empty.
    const int w = bitmap->Width / d, h = bitmap->Height / d;
    if (w < 1 || h < 1)
        return;
    QImage full(bitmap->Width, bitmap->Height, QImage::Format_BGR888);
    if (full.isNull())
        return;
    // Rows are converted one by one because the bitmap and the QImage may pad their rows to
    // different lengths.
    for (int y = 0; y < bitmap->Height; ++y)
        kit::ConvertColorSpace(bitmap->Bits + size_t(y) * size_t(bitmap->BytesPerLine), full.scanLine(y),
            bitmap->Width, kit::ColorSpaceHls, kit::ColorSpaceBgr);
    // The fast transformation picks existing pixels and does not blend neighbours, so the reduced
    // view shows only colours of the fabric.
    Pattern = d == 1 ? full : full.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (Pattern.isNull()) {
        ShowPlainInformation(QStringLiteral("Pattern size is too small or large to zoom in or out!"));
        return;
    }
    Image->setPixmap(QPixmap::fromImage(Pattern));
    Image->resize(w, h);
    // The size shown is that of the fabric itself, whatever the zoom.
    Panels[2]->setText(QStringLiteral("Fabric Size :%1 X %2").arg(bitmap->Width).arg(bitmap->Height));
}

void TPatternForm::ShowGroupFabric()
{
    // A FabricNo below 1 means the slot has no fabric; the view is then cleared by passing null.
    const bool has = Data && CurrentGroup >= 0 && CurrentGroup < SlotCount
        && Data->Slots[size_t(CurrentGroup)].FabricNo >= 1;
    ShowPattern(has ? Data->Slots[size_t(CurrentGroup)].Bitmap : nullptr);
}

void TPatternForm::ShowGroupGridIndex()
{
    stGroupIndex->setText(QString::number(CurrentGroup + 1));
    stGridIndex->setText(QString::number(CurrentGrid + 1));
}

// Enables both grid buttons together, by the number of grids and not by the position in the list:
// at either end both stay enabled and the click does nothing. CurrentGroup must be a valid slot
// number here.
void TPatternForm::UpdateGridButtons()
{
    const bool two = Data && Data->Slots[size_t(CurrentGroup)].FabricNo >= 1
        && Data->SlotGrids[size_t(CurrentGroup)].Count >= 2;
    sbGridPre->setEnabled(two);
    sbGridNext->setEnabled(two);
}

// Tells the owner of the new grid, then refreshes the numbers and the marker. The fabric must be
// on view already, since the marker is drawn on the present picture.
void TPatternForm::showCurrentGroup()
{
    if (OnSelectGrid)
        OnSelectGrid(CurrentGrid);
    ShowGroupGridIndex();
    ShowStoredPoint();
}

void TPatternForm::ShowStoredPoint()
{
    if (!Data || CurrentGrid < 0 || CurrentGrid >= MaxGrids) {
        Panels[0]->setText(QStringLiteral("Select Point : "));
        return;
    }
    const TPointI p = Data->FittingPatternPoints[size_t(CurrentGrid)];
    Panels[0]->setText(QStringLiteral("Select Point : ") + PointText(p));
    // The stored point is in fabric pixels, so it is divided down to the view: (120, 48) at a
    // divisor of 4 is drawn at (30, 12).
    Draw_s_point(p.X / Divisor(), p.Y / Divisor());
}

void TPatternForm::sbGroupSelectClick(int tag)
{
    if (!Data)
        return;
    // Groups wrap around at both ends. Adding SlotCount - 1 steps back without going negative, so
    // slot 0 leads to the last slot.
    const int next = tag == 1 ? (CurrentGroup + 1) % SlotCount : (CurrentGroup + SlotCount - 1) % SlotCount;
    // A neighbour without fabric or grids is not skipped: nothing changes.
    if (Data->Slots[size_t(next)].FabricNo < 1 || Data->SlotGrids[size_t(next)].Count < 1)
        return;
    CurrentGroup = next;
    // The picture comes before showCurrentGroup, because a marker drawn earlier would be lost when
    // the picture is replaced.
    ShowPattern(Data->Slots[size_t(next)].Bitmap);
    CurrentGrid = Data->SlotGrids[size_t(next)].Grids[0];
    showCurrentGroup();
    UpdateGridButtons();
}

// Steps through the slot's own list, whose order need not follow the grid numbers, and stops at
// its ends: in a list of 2, 5, 7, going forward from 5 gives 7 and a further click changes
// nothing. A current grid that is not in the list also leaves things as they are.
void TPatternForm::sbGridSelectClick(int tag)
{
    if (!Data)
        return;
    const TSlotGrids& list = Data->SlotGrids[size_t(CurrentGroup)];
    if (list.Count <= 1)
        return;
    const auto end = list.Grids.begin() + list.Count;
    const auto at = std::find(list.Grids.begin(), end, CurrentGrid);
    if (at == end)
        return;
    if (tag == 1 && at + 1 != end)
        CurrentGrid = *(at + 1);
    else if (tag == 0 && at != list.Grids.begin())
        CurrentGrid = *(at - 1);
    else
        return;
    showCurrentGroup();
}

void TPatternForm::sbZoomClick(int tag)
{
    const int level = std::clamp(ZoomLevel + (tag == 1 ? 1 : -1), 1, 5);
    // At either end of the range the clamped level equals the present one, and the picture need
    // not be rebuilt.
    if (level == ZoomLevel)
        return;
    ZoomLevel = level;
    // The group is taken back from the label, which counts from 1: "3" means slot 2. A label still
    // without text reads as 0, gives -1 and shows no fabric.
    const int group = stGroupIndex->text().toInt() - 1;
    ShowPattern(Data && group >= 0 && group < SlotCount ? Data->Slots[size_t(group)].Bitmap : nullptr);
    // ShowPattern has put up the picture without a cross, so the marker is drawn again at its
    // place for the new zoom.
    if (!Pattern.isNull())
        ShowStoredPoint();
}

void TPatternForm::ImageMouseMove(int x, int y) { Panels[1]->setText(PointText({ x * Divisor(), y * Divisor() })); }

void TPatternForm::ImageMouseDown(int x, int y)
{
    // Picked points are multiples of the divisor, so a finer choice needs a closer zoom: at a
    // divisor of 4, view pixel 30 stands for fabric pixel 120.
    const TPointI at { x * Divisor(), y * Divisor() };
    if (!Data || CurrentGrid < 0 || CurrentGrid >= Data->GridCount) {
        if (OnNoGrid)
            OnNoGrid();
        return;
    }
    Panels[0]->setText(QStringLiteral("Select Point : ") + PointText(at));
    // The point is stored before OnPointPicked is called, so the receiver can read the new value
    // from the data.
    Data->FittingPatternPoints[size_t(CurrentGrid)] = at;
    if (OnPointPicked)
        OnPointPicked(CurrentGrid);
    Draw_s_point(x, y);
}

// Draws the cross in view coordinates on a new copy of Pattern, so the former cross disappears and
// Pattern itself stays unmarked. Without a picture it does nothing.
void TPatternForm::Draw_s_point(int x, int y)
{
    if (Pattern.isNull())
        return;
    QPixmap marked = QPixmap::fromImage(Pattern);
    QPainter painter(&marked);
    painter.setPen(QPen(colourOf(SwatchColor), 2));
    painter.drawLine(x, y - 5, x, y + 5);
    painter.drawLine(x - 5, y, x + 5, y);
    // The painter has to finish with the pixmap before the label is given it.
    painter.end();
    Image->setPixmap(marked);
}

// Moves on to the next marker colour and stores it with the data when there is any. The swatch is
// repainted here, but the cross takes the new colour only when Draw_s_point runs again.
void TPatternForm::shPointMouseDown()
{
    SwatchColor = fitting::NextMarkerColor(SwatchColor);
    if (Data)
        Data->FittingPointColor = SwatchColor;
    paintSwatch();
    if (OnMarkerColour)
        OnMarkerColour();
}

// Handles presses on the swatch and moves and presses on the picture, whichever button is used.
// Returning true keeps these events from the widgets themselves; the rest take the normal way.
bool TPatternForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == shPoint && event->type() == QEvent::MouseButtonPress) {
        shPointMouseDown();
        return true;
    }
    if (watched == Image && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress)) {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (event->type() == QEvent::MouseMove)
            ImageMouseMove(p.x(), p.y());
        else
            ImageMouseDown(p.x(), p.y());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TPatternForm::closeEvent(QCloseEvent* event)
{
    // Closing hides the view, which ends the fitting-point mode; the points
    // placed stay.
    event->accept();
    hide();
    // Called after hide, so the receiver finds the window already hidden.
    if (OnClosed)
        OnClosed();
}
