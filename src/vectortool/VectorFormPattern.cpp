// The fill tool's pages and its pattern page: the picture inside the
// design's work area becomes the pattern of the selected path. Its size and
// angle come from the edits, or from a drag on the selected path while
// "Pattern Size" or "Pattern Angle" is ticked (without either, the drag
// moves the tile); the release applies it as one undo step.
#include "vectortool/VectorForm.h"

#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "vector/VecPainter.h"
#include "vector/VecPatternMask.h"
#include "vector/VectorUndo.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

#include <cmath>
#include <numbers>

namespace {

// This is the upper limit for typed percentages as well as for those a drag produces, so a dragged
// size can be written back into the edits.
constexpr int MostPercent = 10000;

// The validator belongs to the edit and is deleted with it. It also holds back returnPressed while
// the text is empty or out of range, but it does not check text set from code.
QLineEdit* patternEdit(QWidget* parent, const char* name, int low, int high)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setValidator(new QIntValidator(low, high, edit));
    return edit;
}

// Text that is no whole number, such as an empty edit or a lone minus sign, gives the fallback.
// Nothing is clamped here.
int editValue(const QLineEdit* edit, int fallback)
{
    bool ok = false;
    const int v = edit->text().toInt(&ok);
    return ok ? v : fallback;
}

// The selected path of the layer that a pattern goes to.
TVecData* selectedPath(TMainImageForm& form)
{
    // The list is searched from its start, so with several paths selected the drag measures and
    // previews the first one. The result points into the form's list and is null when nothing
    // fits.
    const int32_t key = TVecDraw::LayerKeyOf(form);
    for (auto& object : form.VectorObjects())
        if (object->IsOnLayer(key) && object->Selected && object->IsCurve() && object->Count > 0)
            return object.get();
    return nullptr;
}

// Points holds a start point and then three points for each segment: with Count 2 the curves use
// p[1] to p[3] and p[4] to p[6], seven points in all. At least p[0] must exist, which selectedPath
// ensures by asking for Count above 0.
QPainterPath outlineOf(const TVecData& object)
{
    const auto& p = object.Points;
    QPainterPath path(p[0]);
    for (int i = 0; i < object.Count; ++i)
        path.cubicTo(p[size_t(3 * i + 1)], p[size_t(3 * i + 2)], p[size_t(3 * i + 3)]);
    path.closeSubpath();
    return path;
}

// The picture inside the work area's rectangle, at the design's depth.
bool workAreaPicture(TMainImageForm& form, TSarvikBitmap& picture)
{
    TUnionBitmap* image = form.iMainImage ? form.iMainImage->CurrentBitmap : nullptr;
    if (!image || !form.WorkArea || !form.WorkArea->Mask)
        return false;
    const QRect r = form.WorkArea->Bounds;
    // Create receives the palette at any depth, so it starts zeroed and is filled from the image
    // just for 8 bits per pixel.
    RGBQUAD palette[256] {};
    if (image->BitsPerPixel == 8)
        image->GetPalette(0, 256, palette);
    if (r.isEmpty() || !picture.Create(r.width(), r.height(), palette, image->BitsPerPixel))
        return false;
    // The right and bottom edges passed are one past the last pixel. With left 10 and width 5 this
    // gives 15, while QRect::right() would give 14 and lose a column.
    return image->GetRect(picture.KitHandle.pixels.data(), picture.KitHandle.bytesPerLine, r.left(), r.top(),
        r.left() + r.width(), r.top() + r.height());
}

} // namespace

// Pages and buttons are matched by pointer, so exactly the given pair ends up shown and checked.
// Going to another page also clears both pattern modes, after which patternMouseDown no longer
// takes presses on the path.
void TVectorForm::showFillPage(QWidget* page, QToolButton* button)
{
    for (QToolButton* b : { sbColorFill, sbPatternFill, sbGradientFill })
        b->setChecked(b == button);
    for (QWidget* p : { pnColorFill, pnPatternFill, pnGradientFill })
        p->setVisible(p == page);
    if (page != pnPatternFill) {
        PatternPreviewMode = 0;
        PatternAdjustMode = 0;
    }
    fitToPanel();
}

void TVectorForm::updateFillButtons(int count)
{
    // A gradient needs exactly one selected object and no mirror, while a pattern accepts several
    // objects but needs a work area with a mask to take its picture from.
    const bool mirror = form_ && form_->VectorState.MirrorOn;
    setAvailable(sbGradientFill, count == 1 && !mirror);
    setAvailable(sbPatternFill, count > 0 && form_ && form_->WorkArea && form_->WorkArea->Mask);
    // Outside the fill tool the pattern drag must be off, or a press on the selected path would
    // still be taken for it.
    if (ToolMode != 2 || VectorToolType != FillTag) {
        PatternPreviewMode = 0;
        PatternAdjustMode = 0;
    }
}

void TVectorForm::buildPatternPanel(QLayout* rows)
{
    pnPatternFill = new QWidget(PatternPanel);
    pnPatternFill->setObjectName(QStringLiteral("pnPatternFill"));
    auto* grid = new QGridLayout(pnPatternFill);
    grid->setContentsMargins(0, 0, 0, 0);
    ePatternX = patternEdit(pnPatternFill, "ePatternX", 1, MostPercent);
    ePatternY = patternEdit(pnPatternFill, "ePatternY", 1, MostPercent);
    ePatternAngle = patternEdit(pnPatternFill, "ePatternAngle", -360, 360);
    cbPatternSize = new QCheckBox(Strings.GetString(114), pnPatternFill);
    cbPatternSize->setObjectName(QStringLiteral("cbPatternSize"));
    cbPatternAngle = new QCheckBox(Strings.GetString(116), pnPatternFill);
    cbPatternAngle->setObjectName(QStringLiteral("cbPatternAngle"));
    sbPastSize = new QPushButton(tr("Past"), pnPatternFill);
    sbPastSize->setObjectName(QStringLiteral("sbPastSize"));
    sbPastSize->setToolTip(Strings.GetString(115));
    sbPastAngle = new QPushButton(tr("Past"), pnPatternFill);
    sbPastAngle->setObjectName(QStringLiteral("sbPastAngle"));
    sbPastAngle->setToolTip(Strings.GetString(117));
    auto* image = new QLabel(pnPatternFill);
    image->setObjectName(QStringLiteral("ImgPattern"));
    image->setFixedSize(64, 64);
    image->setAlignment(Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("X %"), pnPatternFill), 0, 0);
    grid->addWidget(ePatternX, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Y %"), pnPatternFill), 1, 0);
    grid->addWidget(ePatternY, 1, 1);
    grid->addWidget(cbPatternSize, 2, 0, 1, 2);
    grid->addWidget(sbPastSize, 2, 2);
    grid->addWidget(new QLabel(tr("Angle"), pnPatternFill), 3, 0);
    grid->addWidget(ePatternAngle, 3, 1);
    grid->addWidget(cbPatternAngle, 4, 0, 1, 2);
    grid->addWidget(sbPastAngle, 4, 2);
    // The picture sits in the third column beside both percentage rows, which leaves rows 2 and 4
    // of that column to the two buttons.
    grid->addWidget(image, 0, 2, 2, 1);
    rows->addWidget(pnPatternFill);
    pnPatternFill->hide();
    connect(sbPatternFill, &QToolButton::clicked, this, &TVectorForm::sbPatternFillClick);
    // The handlers look at the box as it was before the click.
    connect(cbPatternSize, &QCheckBox::clicked, this, [this] { cbPatternSizeMouseDown(); });
    connect(cbPatternAngle, &QCheckBox::clicked, this, [this] { cbPatternAngleMouseDown(); });
    // Enter in the X edit just moves on to Y; Enter in Y then takes over both values, so a pair
    // can be typed without a preview of the half-finished entry.
    connect(ePatternX, &QLineEdit::returnPressed, this, [this] { ePatternY->setFocus(); });
    connect(ePatternY, &QLineEdit::returnPressed, this, &TVectorForm::ePatternYEnter);
    connect(ePatternAngle, &QLineEdit::returnPressed, this, &TVectorForm::ePatternAngleEnter);
    connect(sbPastSize, &QPushButton::clicked, this, &TVectorForm::sbPastSizeClick);
    connect(sbPastAngle, &QPushButton::clicked, this, &TVectorForm::sbPastAngleClick);
}

// Takes the work area's picture anew on each call and prepares PatternPreview from it with the
// given scale and angle. If there is no form, no usable work area or the preparation fails, the
// small picture is cleared.
void TVectorForm::preparePattern(int xPercent, int yPercent, int angle)
{
    auto* image = pnPatternFill->findChild<QLabel*>(QStringLiteral("ImgPattern"));
    TSarvikBitmap picture;
    if (!form_ || !workAreaPicture(*form_, picture)
        || !PreparePatternPreview(PatternPreview, picture, xPercent, yPercent, angle)) {
        image->clear();
        return;
    }
    const kit::KitBitmap& shown = PatternPreview.Preview->KitHandle;
    // The QImage merely wraps the preview's pixels with their own line length, so
    // PatternPreview.Preview has to stay untouched until the pixmap has been made. The format
    // reads three bytes per pixel.
    const QImage view(shown.pixels.data(), shown.width, shown.height, shown.bytesPerLine, QImage::Format_BGR888);
    image->setPixmap(QPixmap::fromImage(view.scaled(image->size(), Qt::KeepAspectRatio)));
}

void TVectorForm::preparePatternFromEdits()
{
    preparePattern(editValue(ePatternX, 100), editValue(ePatternY, 100), editValue(ePatternAngle, 0));
}

// Opens the pattern page with neutral settings: 100 percent both ways, no turn, and neither box
// ticked. The floating content is discarded first, so the selection is counted afterwards.
void TVectorForm::sbPatternFillClick()
{
    if (!form_)
        return;
    DiscardFloating();
    TVecObjectEditor edit = objectMode_.EditorOf(*form_);
    if (edit.CountSelected() == 0 || !form_->WorkArea || !form_->WorkArea->Mask) {
        // The click may already have checked the button; it is released again because the page
        // does not open without a selection and a masked work area.
        sbPatternFill->setChecked(false);
        return;
    }
    showFillPage(pnPatternFill, sbPatternFill);
    ePatternX->setText(QStringLiteral("100"));
    ePatternY->setText(QStringLiteral("100"));
    ePatternAngle->setText(QStringLiteral("0"));
    // The boxes are connected through clicked, which setChecked does not emit, so clearing them
    // from code does not run their handlers and the mode is set separately below.
    cbPatternSize->setChecked(false);
    cbPatternAngle->setChecked(false);
    preparePatternFromEdits();
    PatternPreviewMode = 1;
    // The modes a drag works with are 1 for size, 2 for angle, 4 for moving the tile and 3 while
    // the button is held; 0 means that no drag is accepted.
    PatternAdjustMode = 4;
    if (form_->sbVertical && form_->sbHorizontal) {
        form_->sbVertical->setEnabled(false);
        form_->sbHorizontal->setEnabled(false);
    }
    repaintView();
}

void TVectorForm::cbPatternSizeMouseDown()
{
    if (!cbPatternSize->isChecked()) {
        PatternAdjustMode = cbPatternAngle->isChecked() && PatternAdjustMode != 3 ? 2 : 4;
        ePatternX->setText(QStringLiteral("100"));
        ePatternY->setText(QStringLiteral("100"));
        preparePattern(100, 100, 0);
    } else {
        PatternAdjustMode = 1;
        ePatternAngle->setText(QStringLiteral("0"));
    }
    repaintView();
}

void TVectorForm::cbPatternAngleMouseDown()
{
    if (!cbPatternAngle->isChecked()) {
        PatternAdjustMode = cbPatternSize->isChecked() ? 1 : 4;
        ePatternAngle->setText(QStringLiteral("0"));
        preparePatternFromEdits();
    } else {
        PatternAdjustMode = cbPatternSize->isChecked() && PatternAdjustMode != 3 ? 1 : 2;
    }
    repaintView();
}

// Typed percentages replace sizing by drag, so the size box is unticked. The next drag turns the
// pattern if the angle box is still ticked, and otherwise moves the tile.
void TVectorForm::ePatternYEnter()
{
    cbPatternSize->setChecked(false);
    PatternAdjustMode = cbPatternAngle->isChecked() ? 2 : 4;
    preparePatternFromEdits();
    repaintView();
}

void TVectorForm::ePatternAngleEnter()
{
    cbPatternAngle->setChecked(false);
    PatternAdjustMode = 4;
    preparePatternFromEdits();
    repaintView();
}

void TVectorForm::sbPastSizeClick()
{
    // The last values are those patternMouseUp stored after a pattern was applied successfully;
    // typed values alone do not change them.
    ePatternX->setText(QString::number(PatternPreview.LastScaleX));
    ePatternY->setText(QString::number(PatternPreview.LastScaleY));
    cbPatternSize->setChecked(false);
    switch (PatternAdjustMode) {
    case 1:
        preparePatternFromEdits();
        PatternAdjustMode = cbPatternAngle->isChecked() ? 2 : 4;
        break;
    case 2:
        preparePatternFromEdits();
        PatternAdjustMode = 4;
        break;
    case 3:
        preparePattern(PatternPreview.LastScaleX, PatternPreview.LastScaleY, 0);
        break;
    default:
        preparePatternFromEdits();
        break;
    }
    repaintView();
}

void TVectorForm::sbPastAngleClick()
{
    // Brings back the angle of the last applied drag. As with the size, the box is unticked,
    // because the value now comes from the edit and not from the next drag.
    ePatternAngle->setText(QString::number(PatternPreview.LastAngle));
    cbPatternAngle->setChecked(false);
    switch (PatternAdjustMode) {
    case 1:
        preparePattern(100, 100, PatternPreview.LastAngle);
        break;
    case 2:
    case 3:
        preparePatternFromEdits();
        PatternAdjustMode = 4;
        break;
    default:
        preparePatternFromEdits();
        break;
    }
    repaintView();
}

// ---- the drag on the selected path ------------------------------------------------

TPatternSettings TVectorForm::patternDragSettings() const
{
    // A drag changes the values in the edits rather than replacing them, so these are the starting
    // point for both the live picture and the release. Without a selected path they are returned
    // as they are, with no offset.
    TPatternSettings s { editValue(ePatternX, 100), editValue(ePatternY, 100), editValue(ePatternAngle, 0), 0, 0 };
    TVecData* path = form_ ? selectedPath(*form_) : nullptr;
    if (!path)
        return s;
    const QPointF c((path->Bounds.left + path->Bounds.right) / 2.0, (path->Bounds.top + path->Bounds.bottom) / 2.0);
    const bool size = cbPatternSize->isChecked(), turn = cbPatternAngle->isChecked();
    if (size) {
        // The size follows the distance from the centre of the path's bounds: pressing 50 away and
        // dragging to 100 away gives factor 2, so 100 percent becomes 200. A press less than one
        // unit from the centre keeps factor 1, which avoids dividing by almost nothing.
        const double from = std::hypot(patternFrom_.x() - c.x(), patternFrom_.y() - c.y());
        const double to = std::hypot(patternTo_.x() - c.x(), patternTo_.y() - c.y());
        const double f = from >= 1 ? to / from : 1;
        // A drag onto the centre would round to 0 percent; the clamp keeps at least 1.
        s.ScaleX = std::clamp(int(std::lround(s.ScaleX * f)), 1, MostPercent);
        s.ScaleY = std::clamp(int(std::lround(s.ScaleY * f)), 1, MostPercent);
    }
    // The turn is the change of direction as seen from the centre, converted from radians to whole
    // degrees. With 30 in the edit and a direction that grows by a quarter turn, the result is
    // 120. When both boxes are ticked, one drag scales and turns together.
    if (turn)
        s.Angle += int(std::lround((DirectionFrom(c, patternTo_) - DirectionFrom(c, patternFrom_)) * 180 / std::numbers::pi));
    if (!size && !turn) {
        // The offset runs against the drag: from x 100 to x 110 it is -10.
        s.OffsetX = patternFrom_.x() - patternTo_.x();
        s.OffsetY = patternFrom_.y() - patternTo_.y();
    }
    return s;
}

// Returns true when the press starts a pattern drag, so the caller can tell that it has been used.
// It must fall inside the closed outline of the selected path, on an open pattern page whose
// source picture has been prepared.
bool TVectorForm::patternMouseDown(int x, int y)
{
    if (VectorToolType != FillTag || !PatternPreviewMode || PatternAdjustMode == 0 || !PatternPreview.Source)
        return false;
    TVecData* path = selectedPath(*form_);
    if (!path || !outlineOf(*path).contains(QPointF(x, y)))
        return false;
    // Mode 3 stands just for the time of the drag; patternMouseUp works out the mode again from
    // the two boxes.
    PatternAdjustMode = 3;
    patternDragging_ = true;
    patternFrom_ = patternTo_ = QPoint(x, y);
    return true;
}

bool TVectorForm::patternMouseMove(int x, int y)
{
    if (!patternDragging_)
        return false;
    // Only the end point is kept; the paint that follows derives the settings from it through
    // patternDragSettings, so moves do not add up rounding errors.
    patternTo_ = QPoint(x, y);
    repaintView();
    return true;
}

bool TVectorForm::patternMouseUp(int x, int y)
{
    if (!patternDragging_)
        return false;
    patternDragging_ = false;
    patternTo_ = QPoint(x, y);
    // The settings have to be read before the edits are rewritten below, since they are built on
    // the edits' values. Reading them afterwards would apply the drag twice: 100 percent with
    // factor 2 would become 400.
    const TPatternSettings s = patternDragSettings();
    PatternAdjustMode = cbPatternSize->isChecked() ? 1 : cbPatternAngle->isChecked() ? 2 : 4;
    if (VecDraw && PatternPreview.Source
        && ApplyPatternFill(form_->VectorObjects(), TVecDraw::LayerKeyOf(*form_), &VecDraw->UndoOf(*form_),
            *PatternPreview.Source, s)) {
        // The edits and the last values change just when the fill was applied; otherwise they keep
        // what they had. The edits then serve as the base of the next drag.
        ePatternX->setText(QString::number(s.ScaleX));
        ePatternY->setText(QString::number(s.ScaleY));
        ePatternAngle->setText(QString::number(s.Angle));
        PatternPreview.LastScaleX = s.ScaleX;
        PatternPreview.LastScaleY = s.ScaleY;
        PatternPreview.LastAngle = s.Angle;
    }
    objectsChanged();
    return true;
}

void TVectorForm::paintPatternDrag(QPainter& painter, const TVecPaintSettings& settings)
{
    TVecData* path = form_ && patternDragging_ ? selectedPath(*form_) : nullptr;
    if (!path || !PatternPreview.Source)
        return;
    // The path as the release will leave it.
    const auto copy = CopyOf(*path, path->GetLayerKey());
    const TPatternSettings s = patternDragSettings();
    // The drag is shown on a copy, so the document's object stays unchanged until the release and
    // nothing has to be restored. The copy also gets its own tile, leaving the preview's source
    // picture where it is.
    copy->PatternTile = CopyBitmap(PatternPreview.Source.get());
    copy->HasPattern = 1;
    copy->HasGradient = 0;
    copy->PatternScaleX = s.ScaleX;
    copy->PatternScaleY = s.ScaleY;
    copy->PatternAngle = s.Angle;
    copy->PatternOffsetX = s.OffsetX;
    copy->PatternOffsetY = s.OffsetY;
    // The mask is built after the pattern fields are in place and before the copy is drawn, so the
    // picture shows the settings of the current mouse position.
    BuildObjectMask(*copy);
    TVecPainter(painter, settings).Draw(*copy);
}
