/*
 * Casts a flat shadow of the selected motif and shows it live before it is written. InitForm
 * checks canvas and selection, opens a history step, then InitShadow cuts the motif into Object
 * and switches on the canvas's sub view. Slider moves and colour changes all end in DrawShadow,
 * which rebuilds Preview from Object and puts it in the sub view without touching the layer. Apply
 * writes that same Preview into the layer, and applied_ then tells CloseTool to keep the step
 * instead of cancelling it. InitForm has to succeed first, since the other methods rely on view_,
 * step_ and Object.
 */
#include "effects/Shadow_F.h"

#include "colour/Palette.h"
#include "colour_controls/DIB256Palette.h"
#include "foundation/Configuration.h"
#include "foundation/DrawnGlyph.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "palette/PaletteForm.h"
#include "tools/MainMenu.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QToolButton>
#include <algorithm>

TShadowForm* ShadowForm = nullptr;

namespace {

enum ShadowText { TxtShadowColor = 0, TxtShadowAngle = 1, TxtShadowDistance = 2, TxtShadowApply = 3 };
// Equal to the top of the distance slider, so the rectangle given to SaveUndo reaches as far as
// the shadow can be moved. Raise both together.
constexpr int ShadowMargin = 100;

// The range is set before the value because a slider clamps to its current range: with Qt's
// default top of 99, a start value of 315 would be cut to 99.
QSlider* shadowTrack(QWidget* parent, const char* name, int high, int value)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(0, high);
    s->setValue(value);
    return s;
}

QLabel* shadowLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The marks beside the two track bars: an angle's two arms with the arc
// between them, and a distance between two end bars.
QIcon angleGlyph()
{
    return DrawnGlyph([](QPainter& p) {
        p.setPen(GlyphPen(1.4, glyph_colour::Ink));
        p.drawLine(QPointF(2, 13), QPointF(14, 13));
        p.drawLine(QPointF(2, 13), QPointF(12, 3));
        p.setPen(GlyphPen(1.2, glyph_colour::Blue));
        // Qt counts arcs in sixteenths of a degree, so 45 * 16 is 45 degrees. The box runs from -5
        // to 9 and from 6 to 20, which centres it on (2, 13), the corner where the two arms meet.
        p.drawArc(QRectF(-5, 6, 14, 14), 0, 45 * 16);
    });
}

QIcon distanceGlyph()
{
    return DrawnGlyph([](QPainter& p) {
        p.setPen(GlyphPen(1.4, glyph_colour::Ink));
        p.drawLine(QPointF(1.5, 4), QPointF(1.5, 12));
        p.drawLine(QPointF(14.5, 4), QPointF(14.5, 12));
        p.setPen(GlyphPen(1.2, glyph_colour::Blue));
        // The line stops 2 units short of each end bar, 3.5 against 1.5 and 12.5 against 14.5, so
        // the arrow heads stay clear of the bars.
        p.drawLine(QPointF(3.5, 8), QPointF(12.5, 8));
        GlyphArrowHead(p, QPointF(3.5, 8), -1, 0);
        GlyphArrowHead(p, QPointF(12.5, 8), 1, 0);
    });
}

QLabel* markLabel(QWidget* parent, const char* name, const QIcon& glyph)
{
    auto* l = shadowLabel(parent, name, QString());
    l->setFixedSize(16, 16);
    l->setPixmap(glyph.pixmap(QSize(16, 16)));
    return l;
}

} // namespace

TShadowForm::TShadowForm(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("ShadowForm"));
    setWindowFlags(Qt::Tool);
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Shadow_F"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    ImgAngle = markLabel(this, "ImgAngle", angleGlyph());
    ImgDistance = markLabel(this, "ImgDistance", distanceGlyph());
    rztrackbarAngle = shadowTrack(this, "rztrackbarAngle", 359, 315);
    rztrackbarDistance = shadowTrack(this, "rztrackbarDistance", 100, 4);
    // The sliders got their values before any signal was connected, so these texts are not filled
    // in by the handlers and must match the start values 315 and 4.
    lbAngle = shadowLabel(this, "lbAngle", QStringLiteral("315"));
    lbDistance = shadowLabel(this, "lbDistance", QStringLiteral("4"));
    lbColor = shadowLabel(this, "lbColor", Strings.GetString(TxtShadowColor));
    lbColor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    shColor = new QFrame(this);
    shColor->setObjectName(QStringLiteral("shColor"));
    shColor->setFrameShape(QFrame::Box);
    shColor->setFixedSize(36, 20);
    shColor->setAutoFillBackground(true);
    rzbitRun = new QToolButton(this);
    rzbitRun->setObjectName(QStringLiteral("rzbitRun"));
    rzbitRun->setText(Strings.GetString(TxtShadowApply));
    ImgAngle->setToolTip(Strings.GetString(TxtShadowAngle));
    ImgDistance->setToolTip(Strings.GetString(TxtShadowDistance));
    grid->addWidget(ImgAngle, 0, 0);
    grid->addWidget(rztrackbarAngle, 0, 1);
    grid->addWidget(lbAngle, 0, 2);
    grid->addWidget(ImgDistance, 1, 0);
    grid->addWidget(rztrackbarDistance, 1, 1);
    grid->addWidget(lbDistance, 1, 2);
    grid->addWidget(lbColor, 2, 0, 1, 2);
    grid->addWidget(shColor, 2, 2);
    grid->addWidget(rzbitRun, 3, 0, 1, 3);
    ApplyProgramFont(this);
    resize(ClientWidth, ClientHeight);
    connect(rztrackbarAngle, &QSlider::valueChanged, this, &TShadowForm::rztrackbarAngleChange);
    connect(rztrackbarDistance, &QSlider::valueChanged, this, &TShadowForm::rztrackbarDistanceChange);
    connect(rzbitRun, &QToolButton::clicked, this, &TShadowForm::rzbitRunClick);
    ShadowForm = this;
}

// Ends the preview here too, in case the window is deleted without CloseTool. The global is
// cleared only while it still points at this window, so a newer one stays registered.
TShadowForm::~TShadowForm()
{
    endSubView();
    if (ShadowForm == this)
        ShadowForm = nullptr;
}

// Method and line go to the log only, while the user sees the message of the code. Setting
// startFailed_ is what lets StartFailed report a failed opening.
void TShadowForm::fail(const char* method, int line)
{
    WriteErrorLog(ErrNoMemory, QStringLiteral("Shadow_F"), QString::fromLatin1(method), line);
    ShowMessageCode(ErrNoMemory, mbOK);
    startFailed_ = true;
}

void TShadowForm::InitForm(int)
{
    resize(ClientWidth, ClientHeight);
    TMainImageForm* canvas = MainImageForm;
    view_ = canvas ? canvas->iMainImage : nullptr;
    TUnionBitmap* image = view_ ? view_->CurrentBitmap : nullptr;
    VQWorkArea* area = canvas ? canvas->WorkArea.get() : nullptr;
    // Without an image and a selection mask there is nothing to cast. This exit comes before
    // SaveUndo, so step_ stays null and CloseTool has no step to cancel.
    if (!image || !area || !area->Mask) {
        startFailed_ = true;
        return;
    }
    const QRect b = area->Bounds;
    // Right and bottom are built from left + width and top + height, one past the last pixel,
    // unlike QRect::right(). With left 250 and width 50 in an image 380 wide, the rectangle runs
    // from 150 to min(380, 400) = 380; a left of 30 would give max(0, -70) = 0.
    const TileRect grown { std::max(0, b.left() - ShadowMargin), std::max(0, b.top() - ShadowMargin),
        std::min(image->Width, b.left() + b.width() + ShadowMargin),
        std::min(image->Height, b.top() + b.height() + ShadowMargin) };
    if (!canvas->SaveUndo(hkImage, grown) || !canvas->Undo || canvas->Undo->Entries.empty()) {
        fail("TShadowForm::InitForm", __LINE__);
        return;
    }
    // A borrowed pointer: the undo list owns the step. It is kept to recognise the step later, and
    // ownStepIsNewest compares it without following it.
    step_ = canvas->Undo->Entries.back().get();
    // Apply writes into this step, which must stay the newest: the colour
    // editors, whose edits are steps of their own, wait for the tool.
    if (PaletteForm)
        PaletteForm->SetColorEditorsEnabled(false);
    if (!InitShadow()) {
        fail("TShadowForm::InitShadow", __LINE__);
        return;
    }
    // Sets the shadow colour and, through DrawShadow, paints the first preview, so it has to
    // follow InitShadow. Index 2 stands in when there is no palette window.
    ChoiceColorChanged(PaletteForm && PaletteForm->DIB256Palette ? PaletteForm->DIB256Palette->GetChoiceIndex() : 2);
}

// Relies on the checks InitForm has made for view_, the image and the work area. The sub view is
// enabled only after the motif has been cut out, and success also needs its bitmap and mask to
// exist, because DrawShadow writes into both.
bool TShadowForm::InitShadow()
{
    TUnionBitmap* image = view_->CurrentBitmap;
    uint32_t background = 0;
    if (image->BitsPerPixel != 8 && PaletteForm && PaletteForm->DIB256Palette)
        background = PaletteForm->DIB256Palette->GetBGCOLORREF(24);
    if (!MakeShadowObject(*image, view_->CurrentMask, *MainImageForm->WorkArea, background, Object))
        return false;
    view_->SetSubEnabled(true);
    return view_->SubBitmap && view_->SubMask;
}

QPoint TShadowForm::UpdateShadowPosition() const
{
    return ShadowPosition(rztrackbarAngle->value(), rztrackbarDistance->value(), Object.Left, Object.Top);
}

// Returns quietly when there is nothing to draw or the shadow is already applied, so a late
// palette message cannot bring the preview back. If building or filling fails, the sub view's
// rectangle and visibility stay as they were.
void TShadowForm::DrawShadow()
{
    if (!view_ || !view_->SubBitmap || !view_->SubMask || Object.Width <= 0 || applied_)
        return;
    const QPoint at = UpdateShadowPosition();
    if (!BuildShadowPreview(*view_->CurrentBitmap, view_->CurrentMask, Object, at, ShadowColor, Preview)
        || !FillShadowSubView(*view_->SubBitmap, *view_->SubMask, Preview, *view_->CurrentBitmap))
        return;
    view_->SubRect = QRect(at.x(), at.y(), Object.Width, Object.Height);
    view_->SetSubVisible(true);
    view_->Invalidate();
}

void TShadowForm::rztrackbarAngleChange()
{
    lbAngle->setText(QString::number(rztrackbarAngle->value()));
    DrawShadow();
}

void TShadowForm::rztrackbarDistanceChange()
{
    lbDistance->setText(QString::number(rztrackbarDistance->value()));
    DrawShadow();
}

void TShadowForm::ChoiceColorChanged(int index)
{
    TMainImageForm* canvas = MainImageForm;
    if (!canvas || !canvas->Palette || !view_ || !view_->CurrentBitmap)
        return;
    // Out-of-range indexes go to the nearest end: 300 becomes 255 and -1 becomes 0.
    index = std::clamp(index, 0, 255);
    const uint32_t rgb = canvas->Palette->GetColorRef(index);
    // An 8-bit layer stores palette indexes, so the shadow takes the index itself. The swatch
    // below needs the real colour at either depth and unpacks it with red in the low byte:
    // 0x0080FF gives red 255, green 128, blue 0.
    ShadowColor = view_->CurrentBitmap->BitsPerPixel == 8 ? uint32_t(index) : rgb;
    QPalette p = shColor->palette();
    p.setColor(QPalette::Window, QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF)));
    shColor->setPalette(p);
    DrawShadow();
}

// On 8 bits the sub view has its own copy of the 256 colours, which is renewed before the redraw;
// otherwise the preview would show the old palette.
void TShadowForm::PaletteChanged(int index)
{
    if (view_ && view_->SubBitmap && view_->CurrentBitmap && view_->CurrentBitmap->BitsPerPixel == 8
        && view_->CurrentBitmap->Palette && view_->SubBitmap->Width > 0)
        view_->SubBitmap->SetPalette(0, 256, view_->CurrentBitmap->Palette.get());
    ChoiceColorChanged(index);
}

// True only if the step is last in the list and also the current position: with three steps,
// Current must be 2. Both Apply and CloseTool ask this before they write into the step or cancel
// it.
bool TShadowForm::ownStepIsNewest() const
{
    const TMainImageForm* canvas = MainImageForm;
    const TUndo* undo = canvas ? canvas->Undo.get() : nullptr;
    return step_ && undo && !undo->Entries.empty() && undo->Entries.back().get() == step_
        && undo->Current == undo->Count() - 1;
}

void TShadowForm::rzbitRunClick()
{
    if (!view_ || applied_ || Object.Width <= 0)
        return;
    if (!ownStepIsNewest()) {
        fail("TShadowForm::rzbitRunClick", __LINE__);
        return;
    }
    // Brings Preview up to date with the sliders and colour, because the test and the write below
    // both work from it.
    DrawShadow();
    // A shadow hidden under its motif (distance 0) would change nothing:
    // the tool stays open for another distance, and closing it records nothing.
    if (!ShadowPreviewChangesImage(*view_->CurrentBitmap, view_->CurrentMask, Preview)) {
        ShowMessageCode(InfoFilterChangedNothing, mbOK);
        return;
    }
    if (!ApplyShadowPreview(*view_->CurrentBitmap, view_->CurrentMask, Preview)) {
        fail("TShadowForm::rzbitRunClick", __LINE__);
        return;
    }
    // Set before the preview ends and the close is requested: from here on CloseTool keeps the
    // step, and a second click on Apply returns at once.
    applied_ = true;
    endSubView();
    view_->Invalidate();
    if (MainMenuForm && ToolFormOf(tiShadow) == this)
        MainMenuForm->PostCloseActiveTool();
}

// Cancels the step only if nothing was applied and it is still the newest, so a later step is
// never dropped in its place. The colour editors are switched on again whatever the outcome.
bool TShadowForm::CloseTool(bool)
{
    endSubView();
    if (!applied_ && ownStepIsNewest())
        MainImageForm->CancelNewestStep();
    step_ = nullptr;
    if (PaletteForm)
        PaletteForm->SetColorEditorsEnabled(true);
    return true;
}

void TShadowForm::endSubView()
{
    // Compares view_ with the canvas's present view before using it, so a view that has been
    // replaced is not touched. Calling this repeatedly is expected: Apply, CloseTool and the
    // destructor all do.
    if (!view_ || MainImageForm == nullptr || MainImageForm->iMainImage != view_)
        return;
    view_->SetSubVisible(false);
    view_->SetSubEnabled(false);
    view_->Invalidate();
}

void TShadowForm::closeEvent(QCloseEvent* event)
{
    // The window does not close itself. If it is the active tool, the main menu is asked to close
    // it, so that CloseTool gets its turn.
    event->ignore();
    if (MainMenuForm && ToolFormOf(tiShadow) == this)
        MainMenuForm->PostCloseActiveTool();
}
