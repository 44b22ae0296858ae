// The Fill tool's pattern: its source, expansion and rotation, the preview
// on the form and the see-through preview over the canvas.
#include "fill/Fill_F.h"

#include "colour/Palette.h"
#include "fill/PatternListBox.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/StatusProgress.h"
#include "foundation/WaitCursor.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "viewer/CaptureData.h"
#include "viewer/FullView.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <numbers>

namespace {

// Items of the "Fill" section naming the capture list's entries.
constexpr int TxtWindowPiece = 29;
constexpr int TxtCapturePiece = 30;

// Both preview labels, single and multi page, get this fixed size, in pixels. The drawing and
// click code ask the label for its size instead of using these.
constexpr int PatternPreviewWidth = 80;
constexpr int PatternPreviewHeight = 50;

double degreesToRadians(int degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

int radiansToDegrees(double radians)
{
    return int(std::trunc(radians * 180.0 / std::numbers::pi)) % 360;
}

// The colour refs hold red in the low byte while RGBQUAD starts with blue, so the bytes swap ends:
// ref 0x0000FF, pure red, becomes {0, 0, 255, 0}.
std::array<RGBQUAD, 256> canvasQuads(const TPalette& palette)
{
    std::array<RGBQUAD, 256> quads {};
    for (int i = 0; i < 256; ++i) {
        const uint32_t ref = palette.GetColorRef(i);
        quads[size_t(i)] = RGBQUAD {uint8_t(ref >> 16), uint8_t(ref >> 8), uint8_t(ref), 0};
    }
    return quads;
}

QLabel* patternImageLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFixedSize(PatternPreviewWidth, PatternPreviewHeight);
    l->setFrameShape(QFrame::Box);
    return l;
}

} // namespace

// Makes the pattern panels of both pages, the range label and the rest timer, then connects the
// handlers. The tab sheets and the controls connected here must exist already, and cbRepeatType
// must be editable, since its line edit is used without a check.
void TFillForm::buildPatternControls()
{
    PatternPanel = new QFrame(TabSheetSingle);
    PatternPanel->setObjectName(QStringLiteral("PatternPanel"));
    auto* p = new QHBoxLayout(PatternPanel);
    PatternImage = patternImageLabel(PatternPanel, "PatternImage");
    auto* patternList = new TPatternListBox(PatternPanel);
    patternList->setObjectName(QStringLiteral("cbPattern"));
    // Opening the list shows the captures as they are now.
    patternList->OnDropDown = [this] {
        // Refilling may find no captures and switch the tool to a single colour; the result tells
        // the list box whether there is anything to show.
        cbPatternDropDown();
        return !CaptureList.empty();
    };
    cbPattern = patternList;
    p->addWidget(PatternImage);
    p->addWidget(cbPattern);
    if (auto* grid = qobject_cast<QGridLayout*>(TabSheetSingle->layout()))
        grid->addWidget(PatternPanel, 2, 0, 1, 2);
    // Stays hidden until RunPattern shows it on the single page; the multi page's panel is shown
    // by rzbitbtnMultiPatternClick.
    PatternPanel->hide();

    MPatternPanel = new QFrame(TabSheetMulti);
    MPatternPanel->setObjectName(QStringLiteral("MPatternPanel"));
    auto* mp = new QHBoxLayout(MPatternPanel);
    MPatternImage = patternImageLabel(MPatternPanel, "MPatternImage");
    rzckMAllArea = new QCheckBox(MPatternPanel);
    rzckMAllArea->setObjectName(QStringLiteral("rzckMAllArea"));
    rzckMAllArea->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    mp->addWidget(MPatternImage);
    mp->addWidget(rzckMAllArea);
    if (auto* grid = qobject_cast<QGridLayout*>(TabSheetMulti->layout()))
        grid->addWidget(MPatternPanel, 5, 0, 1, 3);
    MPatternPanel->hide();

    lbRange = new QLabel(this);
    lbRange->setObjectName(QStringLiteral("lbRange"));
    // Relies on the options grid being the second item in the layout around spRange. If the item
    // there is another kind of layout, the label is made but not placed.
    if (auto* options = qobject_cast<QGridLayout*>(spRange->parentWidget()->layout()->itemAt(1)->layout()))
        options->addWidget(lbRange, 3, 4);

    MouseStop = new QTimer(this);
    MouseStop->setObjectName(QStringLiteral("MouseStop"));
    // The timer repeats, so MouseStopTimer stops it itself once it has acted on a rest. It is not
    // started here.
    MouseStop->setInterval(500);
    connect(MouseStop, &QTimer::timeout, this, &TFillForm::MouseStopTimer);

    // A QLabel has no click signal, so presses on the previews, like Enter in spExp, come in
    // through eventFilter.
    PatternImage->installEventFilter(this);
    MPatternImage->installEventFilter(this);
    spExp->installEventFilter(this);
    // clicked is not sent by setChecked, so code that presses one of these buttons itself must
    // also call its handler.
    connect(rzbitbtnSinglePattern, &QToolButton::clicked, this, &TFillForm::rzbitbtnSinglePatternClick);
    connect(rzbitbtnMultiPattern, &QToolButton::clicked, this, &TFillForm::rzbitbtnMultiPatternClick);
    connect(rzcbRotate, &QCheckBox::clicked, this, &TFillForm::rzcbRotateClick);
    // activated comes from the user's choice and not from setCurrentIndex, which is why RunPattern
    // calls cbPatternChange directly after setting the index.
    connect(cbPattern, &QComboBox::activated, this, &TFillForm::cbPatternChange);
    // valueChanged also fires when code sets the value, so the places that set spDeg or spRange
    // themselves block its signals first.
    connect(spDeg, &QSpinBox::valueChanged, this, &TFillForm::spDegChange);
    connect(sbBeforeDeg, &QToolButton::clicked, this, &TFillForm::sbBeforeDegClick);
    connect(sbBeforeShape, &QToolButton::clicked, this, &TFillForm::sbBeforeShapeClick);
    connect(sbExp, &QToolButton::clicked, this, &TFillForm::sbExpClick);
    connect(cbRepeatType, &QComboBox::currentIndexChanged, this, &TFillForm::cbRepeatTypeChange);
    // textEdited reports typing but not setEditText, so putting the kept text back in
    // cbRepeatTypeChange does not come round to here.
    connect(cbRepeatType->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& typed) { TypedRepeatText = typed; });
    connect(spRange, &QSpinBox::valueChanged, this, &TFillForm::spRangeChange);
}

// Returning true swallows the event: the label does not see the press, and the spin box does not
// handle Enter on its own.
bool TFillForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == PatternImage || watched == MPatternImage) && event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        PatternImageMouseDown(at.x(), at.y());
        return true;
    }
    if (watched == spExp && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            spExpKeyDown();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- modes ----------------------------------------------------------------------------------

void TFillForm::rzbitbtnSinglePatternClick()
{
    patternModeClick(false);
}

void TFillForm::rzbitbtnMultiPatternClick()
{
    MultiPanel->hide();
    MPatternPanel->show();
    MPatternPanel->raise();
    patternModeClick(true);
}

// Common end of both pattern buttons. A held library item goes through RunPatternForLib, which
// turns it into source pixels or a capture before RunPattern. If no pattern can be made, the
// single page falls back to one colour; the multi page stays where it is.
void TFillForm::patternModeClick(bool multi)
{
    setClientHeight(PatternModeHeight);
    Expansion = sbExp->isChecked();
    const bool rotate = rzcbRotate->isChecked();
    if (!(LibraryHeld() ? RunPatternForLib(rotate) : RunPattern(rotate)) && !multi) {
        rzbitbtnSingleSingle->setChecked(true);
        rzbitbtnSingleSingleClick();
    }
}

void TFillForm::rzcbRotateClick()
{
    // The box can be clicked while another fill mode is active; then nothing is remade, and the
    // next pattern click reads its state.
    const bool inPattern = MultiPage ? rzbitbtnMultiPattern->isChecked() : rzbitbtnSinglePattern->isChecked();
    if (inPattern && (patternMode() || MultiPage))
        LibraryHeld() ? RunPatternForLib(rzcbRotate->isChecked()) : RunPattern(rzcbRotate->isChecked());
}

// Makes the pattern from its source in a fixed order: pixels read, stretched if Expansion is on,
// then turned. On 8 bits the source is the library pattern or the work area; in full colour
// cbPatternChange does the same steps for the chosen capture. Returns false when there is no
// canvas image, no capture or no pattern.
bool TFillForm::RunPattern(bool rotate)
{
    TMainImageForm* c = canvas();
    if (!c || !c->iMainImage || !c->iMainImage->CurrentBitmap)
        return false;
    FillMode = rotate ? fmRotated : fmPattern;
    // Colour choosing on the multi page takes precedence over both pattern modes.
    if (MultiPage && rzcbSelectColor->isChecked())
        FillMode = fmChoosing;
    if (!MultiPage) {
        TSPanel->hide();
        PatternPanel->show();
    }
    // MakeFillImage copies the pattern into the view's sub bitmap only while SubEnabled is set, so
    // this comes before the pattern is made.
    c->iMainImage->SetSubEnabled(true);
    subHeld_ = true;
    setClientHeight(PatternModeHeight);
    spDeg->setEnabled(rotate);
    // Before Degree needs turning on and expansion off, Before Shape needs expansion on, so the
    // two are not enabled together here.
    sbBeforeDeg->setEnabled(rotate && !sbExp->isChecked());
    sbBeforeShape->setEnabled(sbExp->isChecked());
    // An anchor picked in the preview lasts until the next run, which puts it back to the centre.
    AnchorType = AnchorCentre;
    bool ok;
    if (eightBit()) {
        cbPattern->hide();
        SourcePixels.clear();
        if (!LibraryPattern.empty()) {
            // The library pattern stands in for the work area.
            SourcePixels = LibraryPattern;
            ok = true;
            PatternWidth = LibraryWidth;
            PatternHeight = LibraryHeight;
        } else {
            // The pixels are read from the canvas anew on each run, so changing the expansion does
            // not stretch an already stretched pattern.
            ok = ReadPatternPixels(*c->iMainImage->CurrentBitmap, WorkRect.left, WorkRect.top, WorkRect.width(),
                WorkRect.height(), SourcePixels);
            PatternWidth = WorkRect.width();
            PatternHeight = WorkRect.height();
        }
        // Stretching comes before turning because MakeFillImage turns whatever SourcePixels holds,
        // at the size in PatternWidth and PatternHeight.
        if (ok && Expansion && ExpandedRect.width() > 0 && ExpandedRect.height() > 0)
            MakeExpandedPattern();
        ok = ok && MakeFillImage(rotate ? spDeg->value() : 0);
    } else {
        cbPattern->show();
        cbPattern->setEnabled(true);
        cbPatternDropDown();
        // With no captures, cbPatternDropDown has already gone back to a single colour, so this
        // leaves without an error message.
        if (CaptureList.empty())
            return false;
        // The list may have become shorter since the index was kept: index 3 with two captures
        // left becomes 1.
        PatternIndex = std::min(PatternIndex, int(CaptureList.size()) - 1);
        cbPattern->setCurrentIndex(PatternIndex);
        cbPatternChange(PatternIndex);
        // cbPatternChange returns nothing; it empties Pattern when the capture's pixels cannot be
        // read.
        ok = !Pattern.Empty();
    }
    if (!ok) {
        WriteErrorLog(ErrNoMemory, QStringLiteral("Fill_F"), QStringLiteral("TFillForm::RunPattern"), __LINE__);
        ShowMessageCode(ErrNoMemory, mbOK);
        // With the source emptied, drawPatternPreview below shows plain white with the anchor box,
        // and a later MakeFillImage refuses to run.
        SourcePixels.clear();
        Pattern = FillPattern {};
    }
    // The repeat range depends on the pattern's size, which may just have changed. This also sets
    // the range back to half that size.
    cbRepeatTypeChange(cbRepeatType->currentIndex());
    previewReset();
    drawPatternPreview();
    return ok;
}

// The list as the capture list is now; with no captures left the tool goes
// back to a single colour.
void TFillForm::cbPatternDropDown()
{
    const QSignalBlocker block(cbPattern);
    // Read before clear(), which drops the current index to -1.
    const int keep = cbPattern->currentIndex();
    cbPattern->clear();
    const bool any = !CaptureList.empty();
    rzbitbtnSinglePattern->setEnabled(any);
    rzcbRotate->setEnabled(any);
    if (!any) {
        rzbitbtnSingleSingle->setChecked(true);
        rzbitbtnSingleSingleClick();
        return;
    }
    int number = 0;
    // Entries are added in CaptureList order, so an index in the box is also an index in the list.
    // Only pieces that are not CaptureKindFill are counted: a fill piece between two captures
    // leaves them numbered 1 and 2.
    for (const auto& piece : CaptureList)
        cbPattern->addItem(piece->Kind == CaptureKindFill
                ? Strings.GetString(TxtWindowPiece)
                : Strings.GetString(TxtCapturePiece).trimmed() + QLatin1Char(' ') + QString::number(++number));
    cbPattern->setCurrentIndex(keep >= 0 && keep < cbPattern->count() ? keep : 0);
}

// Makes the pattern from one capture of a full-colour canvas. The old preview is hidden first,
// since the pattern behind it is about to be replaced.
void TFillForm::cbPatternChange(int index)
{
    if (index < 0 || index >= int(CaptureList.size()) || !CaptureList[size_t(index)]->Image)
        return;
    hideSubView();
    TUnionBitmap& image = *CaptureList[size_t(index)]->Image;
    PatternIndex = index;
    PatternWidth = image.Width;
    PatternHeight = image.Height;
    SourcePixels.clear();
    // The rest of the full-colour path counts three bytes a pixel, so a piece of another depth is
    // refused and leaves an empty Pattern.
    if (image.BitsPerPixel != 24 || !ReadPatternPixels(image, 0, 0, image.Width, image.Height, SourcePixels)) {
        Pattern = FillPattern {};
        return;
    }
    if (Expansion && ExpandedRect.width() > 0 && ExpandedRect.height() > 0)
        MakeExpandedPattern();
    MakeFillImage(FillMode == fmRotated ? spDeg->value() : 0);
    drawPatternPreview();
}

// ---- the preview on the form --------------------------------------------------------------

void TFillForm::PatternImageMouseDown(int x, int y)
{
    // On the multi page the button's own state is tested as well, so the preview answers there
    // when patternMode() is false.
    if (!patternMode() && !(MultiPage && rzbitbtnMultiPattern->isChecked()))
        return;
    QLabel* shown = MultiPage ? MPatternImage : PatternImage;
    // Moves the anchor that AnchoredTopLeft uses to place the pattern. The pattern itself is
    // unchanged, so redrawing the preview is enough.
    AnchorType = AnchorFromPreviewPoint(x, y, shown->width(), shown->height());
    drawPatternPreview();
}

// Draws SourcePixels, so the preview shows the pattern stretched but not turned, filling the whole
// label whatever its proportions. The anchor box is drawn over it, even when there is no pattern.
void TFillForm::drawPatternPreview()
{
    QLabel* shown = MultiPage ? MPatternImage : PatternImage;
    const int w = shown->width(), h = shown->height();
    QImage preview(w, h, QImage::Format_RGB32);
    preview.fill(Qt::white);
    const TMainImageForm* c = canvas();
    const int bytes = eightBit() ? 1 : 3;
    // The size test keeps the loops below from reading past the end when the sizes and the pixels
    // do not belong together.
    if (!SourcePixels.empty() && PatternWidth > 0 && PatternHeight > 0 && c && c->Palette
        && SourcePixels.size() >= size_t(PatternWidth) * size_t(PatternHeight) * size_t(bytes)) {
        for (int y = 0; y < h; ++y) {
            // Nearest-pixel scaling: with a pattern 100 high and a label 50 high, row 10 reads
            // source row 20 and the last row, 49, reads 98. The result stays below PatternHeight,
            // and 64 bits keep the product from overflowing.
            const int sy = int(int64_t(y) * PatternHeight / h);
            auto* line = reinterpret_cast<QRgb*>(preview.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const int sx = int(int64_t(x) * PatternWidth / w);
                const uint8_t* p = SourcePixels.data() + (size_t(sy) * size_t(PatternWidth) + size_t(sx)) * size_t(bytes);
                if (bytes == 1) {
                    const uint32_t ref = c->Palette->GetColorRef(p[0]);
                    line[x] = qRgb(int(ref & 0xFF), int(ref >> 8) & 0xFF, int(ref >> 16) & 0xFF);
                } else {
                    // Full-colour pixels are stored blue, green, red.
                    line[x] = qRgb(p[2], p[1], p[0]);
                }
            }
        }
    }
    QPainter painter(&preview);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    switch (AnchorType) {
    case AnchorTopLeft: painter.drawRect(QRect(QPoint(3, 3), QPoint(13, 13))); break;
    case AnchorTopRight: painter.drawRect(QRect(QPoint(w - 13, 3), QPoint(w - 3, 13))); break;
    case AnchorBottomLeft: painter.drawRect(QRect(QPoint(3, h - 13), QPoint(13, h - 3))); break;
    case AnchorBottomRight: painter.drawRect(QRect(QPoint(w - 13, h - 13), QPoint(w - 3, h - 3))); break;
    // Any other anchor is drawn as the centre: on an 80 by 50 label the box runs from (35, 20) to
    // (45, 30).
    default: painter.drawRect(QRect(QPoint(w / 2 - 5, h / 2 - 5), QPoint(w / 2 + 5, h / 2 + 5))); break;
    }
    painter.end();
    shown->setPixmap(QPixmap::fromImage(preview));
    shown->setProperty("anchor", AnchorType);
}

// ---- the fill image -------------------------------------------------------------------------

bool TFillForm::MakeRotationPreview(int degrees)
{
    const TWaitCursor wait;
    return MakeFillImage(degrees, StatusProgress);
}

// Turns SourcePixels into Pattern and makes FillImage and FillMask from it, plus the view's copy
// when there is one. It starts from the unturned source, not the last Pattern, so repeated turns
// do not add up their losses. Returns false when the source is missing or too short, or the images
// cannot be made.
bool TFillForm::MakeFillImage(int degrees, TStatusProgress* progress)
{
    TMainImageForm* c = canvas();
    const int bytes = eightBit() ? 1 : 3;
    if (!c || !c->Palette || PatternWidth <= 0 || PatternHeight <= 0
        || SourcePixels.size() < size_t(PatternWidth) * size_t(PatternHeight) * size_t(bytes))
        return false;
    uint32_t fill = 0;
    if (bytes == 3)
        fill = SearchFillColor(SourcePixels.data(), size_t(PatternWidth) * size_t(PatternHeight));
    Pattern = RotatePattern(SourcePixels, PatternWidth, PatternHeight, bytes, degrees, fill, progress);
    const int showMode = FullViewForm ? FullViewForm->FloatingShowMode : 0;
    MarkPatternOpaque(Pattern, showMode, fill, c->Palette->GetColorRef(1));
    // Kept in 0..359, so -90 is stored as 270. spDegChange compares against it to skip a turn
    // already made.
    PatternDegrees = ((degrees % 360) + 360) % 360;
    // Once set, this stays set through later runs without turning.
    turned_ = turned_ || FillMode == fmRotated;
    RotationAngle = degreesToRadians(PatternDegrees);
    const std::array<RGBQUAD, 256> quads = canvasQuads(*c->Palette);
    FillImage = std::make_unique<TUnionBitmap>();
    FillMask = std::make_unique<TUnionBitmap>();
    // The leading :: picks the free function, which the member of the same name would otherwise
    // hide. On failure both images go together, and CommonMouseMove then draws nothing.
    if (!::MakeFillImage(Pattern, quads.data(), *FillImage, *FillMask)) {
        FillImage.reset();
        FillMask.reset();
        WriteErrorLog(ErrNoMemory, QStringLiteral("Fill_F"), QStringLiteral("TFillForm::MakeFillImage"), __LINE__);
        ShowMessageCode(ErrNoMemory, mbOK);
        return false;
    }
    VQLayerImage* view = c->iMainImage;
    // The result is not needed here: CommonMouseMove makes the view's copy again if its size
    // differs or its first tile is empty.
    if (view && view->SubEnabled && view->SubBitmap && view->SubMask)
        ::MakeFillImage(Pattern, quads.data(), *view->SubBitmap, *view->SubMask);
    return true;
}

QPoint TFillForm::AnchoredTopLeft(int32_t x, int32_t y) const
{
    const TMainImageForm* c = canvas();
    const TUnionBitmap* image = c && c->iMainImage ? c->iMainImage->CurrentBitmap : nullptr;
    if (!image)
        return QPoint(x, y);
    // Takes the size before turning as well as after, so RotationAngle has to match Pattern;
    // MakeFillImage sets both.
    return ::AnchoredTopLeft(x, y, RotationAngle, AnchorType, PatternWidth, PatternHeight, Pattern.Width,
        Pattern.Height, image->Width, image->Height);
}

// Shows the pattern with its top left at x, y. The point is used as it is, so the anchor must
// already be worked in, as MouseStopTimer does through AnchoredTopLeft.
void TFillForm::CommonMouseMove(int32_t x, int32_t y)
{
    TMainImageForm* c = canvas();
    VQLayerImage* view = c ? c->iMainImage : nullptr;
    if (!view || !c->Palette || !view->SubEnabled || !FillImage || !FillMask || !view->SubBitmap || !view->SubMask)
        return;
    if ((view->SubBitmap->Width != FillImage->Width || view->SubBitmap->Height != FillImage->Height
            || view->SubBitmap->Tiles[0].empty())
        && !::MakeFillImage(Pattern, canvasQuads(*c->Palette).data(), *view->SubBitmap, *view->SubMask))
        return;
    const QRect previous = view->SubRect;
    view->SubRect = QRect(x, y, FillImage->Width, FillImage->Height);
    view->SetSubVisible(true);
    // Old and new places are painted together so no trace stays behind: a pattern 40 wide moved
    // from x 10 to x 30 repaints 60 columns from x 10.
    view->RectPaint(previous.isValid() ? previous.united(view->SubRect) : view->SubRect, false);
}

// ---- expansion ----------------------------------------------------------------------------------

void TFillForm::MakeExpandedPattern()
{
    const int bytes = eightBit() ? 1 : 3;
    const int32_t w = ExpandedRect.width(), h = ExpandedRect.height();
    if (w <= 0 || h <= 0 || PatternWidth <= 0 || PatternHeight <= 0
        || SourcePixels.size() < size_t(PatternWidth) * size_t(PatternHeight) * size_t(bytes))
        return;
    // Replaces the source itself, so this runs once after each fresh read; a second call would
    // resample pixels already stretched.
    SourcePixels = StretchPatternPixels(SourcePixels, PatternWidth, PatternHeight, bytes, w, h);
    PatternWidth = w;
    PatternHeight = h;
}

void TFillForm::sbExpClick()
{
    if (sbExp->isChecked()) {
        sbBeforeShape->setEnabled(true);
        sbBeforeDeg->setChecked(false);
    } else {
        sbBeforeShape->setEnabled(false);
        // Turning expansion off forgets the stretched shape, so the next expansion starts from the
        // work area's size.
        ExpandedRect = WorkRect;
    }
    Expansion = sbExp->isChecked();
    if (patternMode() || (MultiPage && rzbitbtnMultiPattern->isChecked()))
        RunPattern(rzcbRotate->isChecked());
}

// Enter in the per-cent edit stretches the pattern to that share of the work
// area as it is now (Whole or Invert may have changed it since the tool
// opened); a library pattern keeps its own size as the base.
void TFillForm::spExpKeyDown()
{
    TileRect base = WorkRect;
    const TMainImageForm* c = canvas();
    if (!LibraryHeld() && c && c->WorkArea && c->WorkArea->Mask) {
        const QRect b = c->WorkArea->Bounds;
        // Built from width and height because QRect's right() and bottom() are one less than the
        // exclusive edges TileRect uses.
        base = TileRect {b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    }
    reshapePattern([&base, this] {
        const double p = spExp->value() * 0.01;
        const int32_t l = base.left, t = base.top;
        // The top left stays put and the far edge moves: left 10, width 200 at 150 per cent gives
        // right 310. The lower limit keeps one pixel, so width 30 at 1 per cent, truncated to
        // nothing, still ends at 11.
        const int32_t r = std::max(l + 1, int32_t(std::trunc(l + base.width() * p)));
        const int32_t b = std::max(t + 1, int32_t(std::trunc(t + base.height() * p)));
        return TileRect {l, t, r, b};
    }());
}

void TFillForm::sbBeforeShapeClick()
{
    reshapePattern(SavedShape);
}

// Enter in the per-cent edit and Before Shape: a turned pattern goes back
// to no turn (the before angle kept for Before Degree), an expanded one
// takes the shape given, and the keys go back to the canvas.
void TFillForm::reshapePattern(const TileRect& shape)
{
    TWaitCursor wait;
    hideSubView();
    const bool rotate = rzcbRotate->isChecked();
    if (rotate) {
        RotationAngle = degreesToRadians(BeforeDegrees);
        // Blocked so that spDegChange does not make a pattern here; it is made once, further down,
        // with the new shape.
        const QSignalBlocker block(spDeg);
        spDeg->setValue(0);
        MouseStopState = 0;
    }
    const bool inPattern = patternMode() || (MultiPage && rzbitbtnMultiPattern->isChecked());
    if (sbExp->isChecked()) {
        // RunPattern reads ExpandedRect and Expansion, so both are set before it. It also takes
        // its angle from spDeg, now 0 if turning is on.
        ExpandedRect = shape;
        Expansion = true;
        if (inPattern)
            RunPattern(rotate);
    } else if (inPattern && !Pattern.Empty()) {
        MakeFillImage(0);
    }
    // Comes after RunPattern, which sets these same two buttons by its own rule and would undo
    // this.
    if (rotate) {
        sbBeforeShape->setEnabled(false);
        sbBeforeDeg->setEnabled(true);
    }
    if (TMainImageForm* c = canvas(); c && c->iMainImage) {
        c->iMainImage->Invalidate();
        c->window()->activateWindow();
        c->setFocus();
    }
}

// ---- rotation -------------------------------------------------------------------------------------

void TFillForm::spDegChange(int value)
{
    // Outside turning mode the number just waits in the box until RunPattern reads it.
    if (FillMode != fmRotated || value == PatternDegrees)
        return;
    hideSubView();
    // MouseStopTimer acts on state 1 alone, so a tick still to come cannot replace the typed angle
    // with the pointer's.
    MouseStopState = 2;
    MakeRotationPreview(value);
    if (TMainImageForm* c = canvas(); c && c->iMainImage)
        c->iMainImage->Invalidate();
}

void TFillForm::sbBeforeDegClick()
{
    // "Before Degree" and "Expansion" are one group: one pressed at most.
    if (sbBeforeDeg->isChecked() && sbExp->isChecked()) {
        sbExp->setChecked(false);
        // setChecked does not send clicked, so the handler is called by hand. It remakes the
        // pattern unstretched before the turn below.
        sbExpClick();
    }
    hideSubView();
    MouseStopState = 2;
    const int degrees = ((BeforeDegrees % 360) + 360) % 360;
    {
        // The turn is made once, below, and not a second time through spDegChange.
        const QSignalBlocker block(spDeg);
        spDeg->setValue(degrees);
    }
    if (FillMode == fmRotated)
        MakeRotationPreview(degrees);
}

// The pointer rested while turning: the pattern is shown at the angle it
// gives.
void TFillForm::MouseStopTimer()
{
    if (MouseStopState != 1)
        return;
    MouseStop->stop();
    MouseStopState = 0;
    // Brings the angle into the box's terms: -0.5 radians is about -28.6 degrees, truncated to -28
    // and stored as 332.
    const int degrees = ((radiansToDegrees(RotationAngle) % 360) + 360) % 360;
    if (!MakeRotationPreview(degrees))
        return;
    {
        const QSignalBlocker block(spDeg);
        spDeg->setValue(degrees);
    }
    // Worked out after the turn, because MakeRotationPreview has replaced both the pattern's size
    // and RotationAngle, now a whole number of degrees.
    const QPoint at = AnchoredTopLeft(rotationCentre_.x(), rotationCentre_.y());
    CommonMouseMove(at.x(), at.y());
}

// ---- repeat ---------------------------------------------------------------------------------------

void TFillForm::cbRepeatTypeChange(int index)
{
    // An index outside the three types, such as -1 for no choice, keeps the last RepeatType and
    // puts back the text the user typed.
    if (index < 0 || index > 2) {
        cbRepeatType->setEditText(TypedRepeatText);
        return;
    }
    RepeatType = index;
    // Changing the maximum or the value would otherwise call spRangeChange while the limits are
    // half set.
    const QSignalBlocker block(spRange);
    if (index == 1) {
        spRange->setEnabled(true);
        lbRange->setEnabled(true);
        spRange->setMaximum(std::max(PatternHeight, 0));
        // Starts at half the pattern, rounded down: a height of 75 gives 37 in a range of 0 to 75.
        // Type 2 does the same with the width.
        spRange->setValue(PatternHeight / 2);
        lbRange->setText(QStringLiteral("(0 - %1)").arg(PatternHeight));
    } else if (index == 2) {
        spRange->setEnabled(true);
        lbRange->setEnabled(true);
        spRange->setMaximum(std::max(PatternWidth, 0));
        spRange->setValue(PatternWidth / 2);
        lbRange->setText(QStringLiteral("(0 - %1)").arg(PatternWidth));
    } else {
        spRange->setMaximum(std::max(PatternWidth, 0));
        spRange->setEnabled(false);
        lbRange->setEnabled(false);
        lbRange->setText(QStringLiteral("(0 - %1)").arg(PatternWidth));
    }
}

void TFillForm::spRangeChange(int value)
{
    // For types other than 1 and 2 the value is its own limit, so only a negative one is
    // corrected.
    const int limit = RepeatType == 1 ? PatternHeight : RepeatType == 2 ? PatternWidth : value;
    if (value < 0 || value > limit) {
        const QSignalBlocker block(spRange);
        spRange->setValue(std::clamp(value, 0, std::max(limit, 0)));
    }
}
