// The gradient fill panel of the Filling tool: two colour stops taken from
// the palette, the four kinds with a direction (or, radial, the parts of
// the fan) and Run, which gives the one selected path the gradient as one
// undo step. The kind glyphs are shaded by the gradient painter itself.
#include "vectortool/VectorForm.h"

#include "colour/Palette.h"
#include "platform/gdi/GradientFill.h"
#include "vector/VecGradient.h"
#include "vector/VectorUndo.h"
#include "vectortool/GradientStopShape.h"
#include "viewer/MainImage.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Both the painted glyph and the buttons' icon size use these, so a glyph is shown at the size it
// was drawn.
constexpr int GlyphWidth = 32, GlyphHeight = 20;

// Image 4 k + d: kind k in direction d, black to white.
QIcon gradientGlyph(int image)
{
    QImage glyph(GlyphWidth, GlyphHeight, QImage::Format_RGB32);
    glyph.fill(Qt::white);
    TVecData shape(0);
    shape.Kind = VecBezier;
    shape.GradientType = image / 4;
    // The number unpacks as image / 4 and image % 4: image 6 is kind 1 in direction 2. Kind 3 has
    // no direction and reads this field as a number of parts, so images 12 to 15 all give the same
    // glyph with 8 parts.
    shape.GradientDirection = shape.GradientType == 3 ? 8 : image % 4;
    shape.GradientColors = { StoredGradientColor(0x000000), StoredGradientColor(0xFFFFFF) };
    const std::vector<QPoint> corners { { 0, 0 }, { GlyphWidth, 0 }, { GlyphWidth, GlyphHeight }, { 0, GlyphHeight } };
    shape.Count = 4;
    std::vector<QPoint> points;
    // Builds the rectangle as a closed Bezier path of 1 + 4 * 3 = 13 points. The first corner goes
    // in once and each following one three times, as both handles and the end of its segment.
    // Handles lying on the end point keep the sides straight, and i % 4 brings the last segment
    // back to the first corner.
    for (int i = 0; i <= 4; ++i)
        for (int k = 0; k < (i == 0 ? 1 : 3); ++k)
            points.push_back(corners[size_t(i % 4)]);
    const TGradientMesh mesh = GradientMeshOf(shape, { 0, 0, GlyphWidth, GlyphHeight }, points);
    gdi::DeviceContext dc(glyph);
    // The painter takes triangles or rectangles through one untyped pointer, so the pointer, the
    // count and the mode must all follow the same mesh mode. The count is of these shapes, not of
    // vertices.
    const void* shapes = mesh.Mode == gdi::GRADIENT_FILL_TRIANGLE ? static_cast<const void*>(mesh.Triangles.data())
                                                                   : static_cast<const void*>(mesh.Rects.data());
    const size_t count = mesh.Mode == gdi::GRADIENT_FILL_TRIANGLE ? mesh.Triangles.size() : mesh.Rects.size();
    gdi::GradientFill(dc, mesh.Vertices.data(), uint32_t(mesh.Vertices.size()), shapes, uint32_t(count), mesh.Mode);
    return QIcon(QPixmap::fromImage(glyph));
}

} // namespace

// Needs PatternPanel and sbGradientFill to exist already. The direction actions are made before
// the kind buttons because the menus take them in, and the glyph and colour refresh comes last
// because it touches all four buttons and both stops. The panel stays hidden until
// sbGradientFillClick shows it.
void TVectorForm::buildGradientPanel(QLayout* rows)
{
    pnGradientFill = new QWidget(PatternPanel);
    pnGradientFill->setObjectName(QStringLiteral("pnGradientFill"));
    auto* column = new QVBoxLayout(pnGradientFill);
    column->setContentsMargins(0, 0, 0, 0);
    auto* kinds = new QHBoxLayout;
    const char* directions[] = { "0", "45", "90", "135" };
    for (int d = 0; d < 4; ++d) {
        miGradient[size_t(d)] = new QAction(QLatin1String(directions[d]), this);
        miGradient[size_t(d)]->setObjectName(QStringLiteral("miGradient%1").arg(d));
        connect(miGradient[size_t(d)], &QAction::triggered, this, [this, d] { GradientMenuItemClick(d); });
    }
    for (int k = 0; k < 4; ++k) {
        QToolButton* button = new QToolButton(pnGradientFill);
        button->setObjectName(QStringLiteral("mbtG%1").arg(k));
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setIconSize(QSize(GlyphWidth, GlyphHeight));
        mbtG[size_t(k)] = button;
        // Reacts to the press, not the click, so the kind is set and the controls below are
        // switched while the button is still held down.
        connect(button, &QToolButton::pressed, this, [this, k] { mbtGradientMouseDown(k); });
        // Kinds 0 to 2 get a direction menu; kind 3 is set by the slider instead.
        if (k < 3) {
            QMenu* menu = new QMenu(button);
            menu->setObjectName(QStringLiteral("GradientPopupMenu%1").arg(k));
            // The three menus share the same four actions, so their icons have to be repainted for
            // the kind whose menu is opening.
            for (QAction* item : miGradient)
                menu->addAction(item);
            // Opening the menu presses the button first, as a click would.
            connect(menu, &QMenu::aboutToShow, this, [this, k] {
                mbtGradientMouseDown(k);
                mbtGradientDropDown();
            });
            button->setMenu(menu);
            button->setPopupMode(QToolButton::MenuButtonPopup);
            GradientPopupMenu[size_t(k)] = menu;
        }
        kinds->addWidget(button);
    }
    column->addLayout(kinds);
    rgCenter = new QWidget(pnGradientFill);
    rgCenter->setObjectName(QStringLiteral("rgCenter"));
    auto* centre = new QHBoxLayout(rgCenter);
    centre->setContentsMargins(0, 0, 0, 0);
    const char* items[] = { "Points", "Angle" };
    for (int i = 0; i < 2; ++i) {
        rgCenterItems[size_t(i)] = new QRadioButton(tr(items[i]), rgCenter);
        centre->addWidget(rgCenterItems[size_t(i)]);
        connect(rgCenterItems[size_t(i)], &QRadioButton::clicked, this, [this, i] { rgCenterClick(i); });
    }
    // Checking the item from code emits no clicked signal, so rgCenterClick does not run here.
    rgCenterItems[0]->setChecked(true);
    column->addWidget(rgCenter);
    trbPart = new QSlider(Qt::Horizontal, pnGradientFill);
    trbPart->setObjectName(QStringLiteral("trbPart"));
    trbPart->setRange(3, 15);
    trbPart->setValue(3);
    column->addWidget(trbPart);
    pnGradientComp = new QWidget(pnGradientFill);
    pnGradientComp->setObjectName(QStringLiteral("pnGradientComp"));
    auto* comp = new QHBoxLayout(pnGradientComp);
    comp->setContentsMargins(0, 0, 0, 0);
    for (int tag = 0; tag < 2; ++tag) {
        shGradientColor[size_t(tag)] = new TGradientStopShape(pnGradientComp, tag, [this](int t) { shGradientColorMouseDown(t); });
        shGradientColor[size_t(tag)]->setObjectName(QStringLiteral("shGradientColor%1").arg(tag + 1));
        comp->addWidget(shGradientColor[size_t(tag)]);
    }
    sbDelete = new QToolButton(pnGradientComp);
    sbDelete->setObjectName(QStringLiteral("sbDelete"));
    sbDelete->setText(tr("Delete"));
    // Works as a switch: while it is down, the next click on a stop clears that stop, and
    // shGradientColorMouseDown lets it up again.
    sbDelete->setCheckable(true);
    comp->addWidget(sbDelete);
    sbGradientRun = new QPushButton(Strings.GetString(111), pnGradientComp);
    sbGradientRun->setObjectName(QStringLiteral("sbGradientRun"));
    comp->addWidget(sbGradientRun);
    column->addWidget(pnGradientComp);
    rows->addWidget(pnGradientFill);
    pnGradientFill->hide();
    connect(sbGradientFill, &QToolButton::clicked, this, &TVectorForm::sbGradientFillClick);
    connect(sbGradientRun, &QPushButton::clicked, this, &TVectorForm::sbGradientRunClick);
    ResetGradientImages();
    ShowGradientColors();
}

// Opens the panel for the current selection and puts it in its starting state: kind 0, the first
// stop active, the radial controls hidden. The stop colours are kept from the last use.
void TVectorForm::sbGradientFillClick()
{
    if (!form_)
        return;
    DiscardFloating();
    TVecObjectEditor edit = objectMode_.EditorOf(*form_);
    if (edit.CountSelected() == 0) {
        // The click has already checked the button, so with nothing selected it is released again;
        // SetGradientColor takes a checked button as the sign that the panel is in use.
        sbGradientFill->setChecked(false);
        return;
    }
    showFillPage(pnGradientFill, sbGradientFill);
    if (form_->sbVertical && form_->sbHorizontal) {
        form_->sbVertical->setEnabled(false);
        form_->sbHorizontal->setEnabled(false);
    }
    GradientKind = 0;
    GradientColorCount = 2;
    GradientStop = 0;
    shGradientColor[0]->setPenWidth(2);
    shGradientColor[1]->setPenWidth(1);
    ShowGradientColors();
    mbtG[0]->setChecked(true);
    rgCenterItems[0]->setChecked(true);
    rgCenter->hide();
    trbPart->hide();
    ResetGradientImages();
    PatternPreviewMode = 0;
    repaintView();
}

// Gives the active stop a palette colour, but only while the Filling tool is chosen with its
// gradient button down. The mask keeps the index within 0 to 255, so 256 would read entry 0.
void TVectorForm::SetGradientColor(int index)
{
    if (VectorToolType != FillTag || !sbGradientFill->isChecked() || !form_ || !form_->Palette)
        return;
    GradientColors[size_t(GradientStop)] = form_->Palette->GetColorRef(index & 0xFF);
    ShowGradientColors();
}

void TVectorForm::ShowGradientColors()
{
    shGradientColor[0]->setBrush(GradientColors[0]);
    shGradientColor[1]->setBrush(GradientColors[1]);
}

// Makes the clicked stop the one that the next palette colour goes to, marked by the thicker
// outline. The tag must be 0 or 1, since 1 - tag picks the other stop.
void TVectorForm::shGradientColorMouseDown(int tag)
{
    GradientStop = tag;
    shGradientColor[size_t(tag)]->setPenWidth(2);
    shGradientColor[size_t(1 - tag)]->setPenWidth(1);
    if (sbDelete->isChecked()) {
        // Deleting a stop turns it white; the gradient still has two colours.
        GradientColors[size_t(tag)] = 0xFFFFFF;
        ShowGradientColors();
        sbDelete->setChecked(false);
    }
}

// Also called as a direction menu opens, where no click checks the button, so it is checked here.
// GradientKind must be set before mbtGradientDropDown, which draws its icons from it.
void TVectorForm::mbtGradientMouseDown(int tag)
{
    GradientKind = uint8_t(tag);
    mbtG[size_t(tag)]->setChecked(true);
    ResetGradientImages();
    if (tag == 3) {
        trbPart->show();
        trbPart->setEnabled(true);
        trbPart->setMinimum(3);
        // A curved selection takes its parts from the slider alone. Otherwise Points or Angle is
        // offered, and the slider can be moved only under Angle.
        if (form_ && IsSelectionCurved(form_->VectorObjects(), TVecDraw::LayerKeyOf(*form_))) {
            rgCenter->hide();
        } else {
            rgCenter->show();
            trbPart->setEnabled(!rgCenterItems[0]->isChecked());
        }
    } else {
        rgCenter->hide();
        trbPart->hide();
    }
}

void TVectorForm::mbtGradientDropDown()
{
    // For kind 2 the menu shows images 8 to 11.
    for (int d = 0; d < 4; ++d)
        miGradient[size_t(d)]->setIcon(gradientGlyph(GradientKind * 4 + d));
}

void TVectorForm::GradientMenuItemClick(int tag)
{
    GradientDirection = tag;
    // The actions don't know which menu they were chosen from; the checked button tells the kind
    // whose glyph is to change.
    for (int k = 0; k < 4; ++k)
        if (mbtG[size_t(k)]->isChecked()) {
            mbtG[size_t(k)]->setIcon(gradientGlyph(k * 4 + tag));
            mbtG[size_t(k)]->setProperty("glyph", k * 4 + tag);
            break;
        }
}

void TVectorForm::ResetGradientImages()
{
    for (int k = 0; k < 4; ++k) {
        mbtG[size_t(k)]->setIcon(gradientGlyph(k * 4));
        mbtG[size_t(k)]->setProperty("glyph", k * 4);
    }
}

// Either choice takes the slider back to its minimum of 3, so a part count set under Angle does
// not survive a change to Points and back.
void TVectorForm::rgCenterClick(int item)
{
    trbPart->setValue(trbPart->minimum());
    trbPart->setEnabled(item == 1);
}

// One number with two meanings: a direction from 0 to 3 for the first three kinds, a part count
// for kind 3. There, 0 stands for Points, and counts only while that choice is on show; with a
// curved selection and the slider at 6 the result is 6, even if Points is still checked.
int TVectorForm::gradientPosition() const
{
    if (GradientKind != 3)
        return GradientDirection;
    return rgCenter->isVisible() && rgCenterItems[0]->isChecked() ? 0 : trbPart->value();
}

// Does nothing without a document or without VecDraw, which supplies the undo list that
// SetGradientFill is given. The view is told of the change only afterwards.
void TVectorForm::sbGradientRunClick()
{
    if (!form_ || !VecDraw)
        return;
    SetGradientFill(form_->VectorObjects(), TVecDraw::LayerKeyOf(*form_), &VecDraw->UndoOf(*form_), GradientKind,
        GradientColorCount, gradientPosition(), GradientColors.data());
    objectsChanged();
}
