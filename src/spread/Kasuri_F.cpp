// The kasuri pen window: counts, the profile editor, the crayon texture and
// its preview, the canvas points and Apply.
#include "spread/Kasuri_F.h"

#include "viewer/CanvasHookTakers.h"

#include "colour/Palette.h"
#include "colour_controls/DIB256Palette.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "imaging/UnionBitmap.h"
#include "palette/PaletteForm.h"
#include "pens/PenButtonGlyphs.h"
#include "pens/PenManager.h"
#include "pens/PenObject.h"
#include "pens/Shape.h"
#include "spread/Kasuri_sub.h"
#include "tools/MainMenu.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>

// Clicks on the canvas gather control points in a TKasuri engine until AllPlaced holds;
// RebuildShape then turns them into rows, and PaintShape draws them through the canvas paint hook.
// Changing a count, cancelling or applying goes through NewEngine, which starts over with no
// points placed. The form keeps its own copy of counts, profile, density, colour and crayon state,
// since engines are replaced often and NewEngine must hand these on. Init is expected before use,
// and CloseHook must run before the form goes, as the canvas hooks capture it.
TKasuriForm* KasuriPenForm = nullptr;

namespace {

// The values are passed straight to Strings.GetString as text numbers, so renumbering an entry
// would put another caption on its control.
enum KasuriText {
    KasPoint = 0,
    KasBranch = 1,
    KasTwigs = 2,
    KasDistance = 3,
    KasPenApply = 4,
    KasCrayon = 5,
    KasDensity = 6,
    KasApply = 7,
    KasCancel = 8,
    KasOption = 9,
    KasCaption = 10,
    KasScrapePen = 11,
    KasPreview = 12,
};
// These limits are tighter than the 99 that both count boxes accept; setCount cuts the value down
// and writes it back into the box.
constexpr int PointsMaximum = 15;
constexpr int BranchesMaximum = 10;

std::array<QPointF, 4> defaultKasuriProfile()
{
    // Both end points lie on the same truncated middle line. DrawPenImage mirrors the profile
    // about the height of point 0, so the two halves of the lens meet at the right end only while
    // point 3 shares that height.
    const double w = TKasuriForm::PreviewWidth, h = TKasuriForm::PreviewHeight;
    return {QPointF(0, int(h) / 2), QPointF(w / 2, int(h) / 5), QPointF(9 * w / 10, 0), QPointF(w, int(h) / 2)};
}

QSlider* kasuriSlider(QWidget* parent, const char* name, int low, int high, int value)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(low, high);
    s->setValue(value);
    return s;
}

QSpinBox* kasuriSpin(QWidget* parent, const char* name, int low, int high, int value)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(low, high);
    s->setValue(value);
    return s;
}

QLineEdit* kasuriEdit(QWidget* parent, const char* name, int value)
{
    auto* e = new QLineEdit(QString::number(value), parent);
    e->setObjectName(QString::fromLatin1(name));
    // The validator belongs to the edit and is freed with it. It lets through 0 to 999, far beyond
    // the sliders, so the Return handlers drop zero and cut large values to the slider's maximum.
    e->setValidator(new QIntValidator(0, 999, e));
    return e;
}

// A cardinal curve of tension 0.5 through the points as Bezier pieces.
void addCardinal(QPainterPath& path, const std::vector<QPointF>& pts, bool start)
{
    if (pts.empty())
        return;
    // A first run opens the path; a later run is joined by a straight line to its first point, so
    // two runs can form one closed outline.
    if (start)
        path.moveTo(pts[0]);
    else
        path.lineTo(pts[0]);
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        // At either end the missing neighbour is replaced by the end point itself. The handles are
        // a sixth of the distance between the neighbours: for x values 0, 6, 12 the first piece
        // has handles at 0 + 6/6 = 1 and 6 - 12/6 = 4.
        const QPointF p0 = i == 0 ? pts[i] : pts[i - 1], p3 = i + 2 < pts.size() ? pts[i + 2] : pts[i + 1];
        path.cubicTo(pts[i] + (pts[i + 1] - p0) / 6.0, pts[i + 1] - (p3 - pts[i]) / 6.0, pts[i + 1]);
    }
}

} // namespace

TKasuriForm::TKasuriForm(QWidget* owner) : TKasuriWindow(owner)
{
    setObjectName(QStringLiteral("KasuriForm"));
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Kasuri"));
    buildControls();
    ApplyProgramFont(this);
    // Canvas has to be set before the hooks are installed, because installCanvasHooks returns at
    // once without one.
    Canvas = MainImageForm;
    installCanvasHooks();
    delete SubForm;
    // The sub window is parented to the top-level window that holds this form, or to nothing when
    // the form is itself top-level. As that parent is not this form, CloseHook and CloseSubWindow
    // delete the sub window explicitly.
    QWidget* frame = window() && window() != this ? window() : nullptr;
    SubForm = new TKasuriSubForm(this, frame);
    if (PenManagerForm) {
        SubForm->move(PenManagerForm->x() - SubForm->width(), y() + 60);
    }
    SubForm->hide();
    KasuriPenForm = this;
}

TKasuriForm::~TKasuriForm()
{
    CloseHook();
    // The global is cleared only while it still names this form, so destroying an older form
    // leaves the registration of a newer one alone.
    if (KasuriPenForm == this)
        KasuriPenForm = nullptr;
}

void TKasuriForm::CloseSubWindow()
{
    delete SubForm;
    // The pointer must become null here, since DrawPenImage, syncSub and the enabling methods test
    // it before they touch the sub window.
    SubForm = nullptr;
}

void TKasuriForm::buildControls()
{
    auto text = [this](int i) { return Strings.GetString(i); };
    setWindowTitle(text(KasCaption));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);
    auto label = [this](const char* name, const QString& caption) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    lbPointCount = label("lbPointCount", text(KasPoint));
    rzsePointCount = kasuriSpin(this, "rzsePointCount", 3, 99, 4);
    lbBranchCount = label("lbBranchCount", text(KasBranch));
    rzseBranchCount = kasuriSpin(this, "rzseBranchCount", 1, 99, 1);
    lbTwigCount = label("lbTwigCount", text(KasTwigs));
    edTwigCount = kasuriEdit(this, "edTwigCount", 6);
    tbrTwigs = kasuriSlider(this, "tbrTwigs", 1, 6, 2);
    lbDistance = label("lbDistance", text(KasDistance));
    edDistance = kasuriEdit(this, "edDistance", 2);
    trbDistance = kasuriSlider(this, "trbDistance", 1, 5, 2);
    grid->addWidget(lbPointCount, 0, 0);
    grid->addWidget(rzsePointCount, 0, 1);
    grid->addWidget(lbBranchCount, 0, 2);
    grid->addWidget(rzseBranchCount, 0, 3);
    grid->addWidget(lbTwigCount, 1, 0);
    grid->addWidget(edTwigCount, 1, 1);
    grid->addWidget(tbrTwigs, 1, 2, 1, 2);
    grid->addWidget(lbDistance, 2, 0);
    grid->addWidget(edDistance, 2, 1);
    grid->addWidget(trbDistance, 2, 2, 1, 2);

    RzGroupBox1 = new QGroupBox(text(KasOption), this);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    auto* option = new QGridLayout(RzGroupBox1);
    option->setContentsMargins(2, 2, 2, 2);
    rzcbCrayon = new QCheckBox(text(KasCrayon), RzGroupBox1);
    rzcbCrayon->setObjectName(QStringLiteral("rzcbCrayon"));
    lbDensity = new QLabel(text(KasDensity), RzGroupBox1);
    lbDensity->setObjectName(QStringLiteral("lbDensity"));
    rzseDensity = kasuriSpin(RzGroupBox1, "rzseDensity", 1, 5, 1);
    SpeedButton1 = new QToolButton(RzGroupBox1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setIcon(PenButtonGlyph(TPenGlyph::Scratch));
    SpeedButton1->setToolTip(text(KasScrapePen));
    option->addWidget(rzcbCrayon, 0, 0, 1, 2);
    option->addWidget(SpeedButton1, 0, 2);
    option->addWidget(lbDensity, 1, 0);
    option->addWidget(rzseDensity, 1, 1);
    grid->addWidget(RzGroupBox1, 3, 0, 1, 4);

    rzbtOK = new QPushButton(text(KasApply), this);
    rzbtOK->setObjectName(QStringLiteral("rzbtOK"));
    rzbtCancel = new QPushButton(text(KasCancel), this);
    rzbtCancel->setObjectName(QStringLiteral("rzbtCancel"));
    grid->addWidget(rzbtOK, 4, 0, 1, 2);
    grid->addWidget(rzbtCancel, 4, 2, 1, 2);

    // Drawn into while hidden; shown through the sub window.
    gbCrayon = new QGroupBox(text(KasPreview), this);
    gbCrayon->setObjectName(QStringLiteral("gbCrayon"));
    penImage = new QLabel(gbCrayon);
    penImage->setObjectName(QStringLiteral("penImage"));
    penImage->setFixedSize(PreviewWidth, PreviewHeight);
    sbPreview = new QToolButton(gbCrayon);
    sbPreview->setObjectName(QStringLiteral("sbPreview"));
    sbPreview->setIcon(PenButtonGlyph(TPenGlyph::Scratch));
    sbPreview->setToolTip(text(KasScrapePen));
    tbrCrayon = kasuriSlider(gbCrayon, "tbrCrayon", 1, 100, 1);
    rzbtApplyPen = new QPushButton(text(KasPenApply), gbCrayon);
    rzbtApplyPen->setObjectName(QStringLiteral("rzbtApplyPen"));
    gbCrayon->hide();
    resize(std::max(204, minimumSizeHint().width()), std::max(124, minimumSizeHint().height()));

    // The connections come after the starting values are set, so building the window does not run
    // the change handlers, which would create an engine or move the focus too early.
    connect(rzsePointCount, &QSpinBox::valueChanged, this, [this] { rzsePointCountChange(); });
    connect(rzseBranchCount, &QSpinBox::valueChanged, this, [this] { rzseBranchCountChange(); });
    connect(edTwigCount, &QLineEdit::returnPressed, this, &TKasuriForm::edTwigCountKeyDown);
    connect(edDistance, &QLineEdit::returnPressed, this, &TKasuriForm::edDistanceKeyDown);
    connect(tbrTwigs, &QSlider::valueChanged, this, [this] { TwigsChanged(); });
    connect(trbDistance, &QSlider::valueChanged, this, [this] { DistanceChanged(); });
    // Unlike toggled, clicked does not fire when the box is set from code, so the crayon handler
    // answers a user's click and not a setChecked.
    connect(rzcbCrayon, &QCheckBox::clicked, this, &TKasuriForm::rzcbCrayonClick);
    connect(rzseDensity, &QSpinBox::valueChanged, this, [this] { rzseDensityChange(); });
    connect(tbrCrayon, &QSlider::valueChanged, this, [this] { tbrCrayonChange(); });
    connect(rzbtApplyPen, &QPushButton::clicked, this, &TKasuriForm::rzbtApplyPenClick);
    connect(rzbtOK, &QPushButton::clicked, this, &TKasuriForm::ApplyShape);
    connect(rzbtCancel, &QPushButton::clicked, this, &TKasuriForm::rzbtCancelClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TKasuriForm::sbPreviewClick);
    connect(sbPreview, &QToolButton::clicked, this, &TKasuriForm::sbPreviewClick);
    // The filter lets eventFilter catch Return in the count boxes and the mouse on the profile
    // picture; a QLabel has no signals for presses and moves.
    rzsePointCount->installEventFilter(this);
    rzseBranchCount->installEventFilter(this);
    penImage->installEventFilter(this);
}

// ---- life -------------------------------------------------------------------------------

void TKasuriForm::Init(int32_t points, int32_t branches)
{
    // Tools stay locked from here until CloseHook calls the same method with true.
    EnableToolButtons(false);
    EnginePresent = false;
    Dragging = false;
    SelectedProfilePoint = 0;
    Engine.reset();
    // Plain and Profile must be reset before NewEngine, which copies both into the new engine.
    Plain = true;
    Profile = defaultKasuriProfile();
    NewEngine(points, branches, 6);
    {
        // Without the blockers each setValue would run setCount, which throws the new engine away
        // and may move the focus to the Apply button.
        const QSignalBlocker a(rzsePointCount), b(rzseBranchCount);
        rzsePointCount->setValue(points);
        rzseBranchCount->setValue(branches);
    }
    // setCount compares the next value with these to tell a single spin step from a jump, so they
    // have to match what the boxes now show.
    lastPointValue_ = points;
    lastBranchValue_ = branches;
    EnableTwigControls(false);
    Density = 1;
    DistancePosition = 2;
    {
        const QSignalBlocker c(tbrCrayon);
        tbrCrayon->setValue(tbrCrayon->minimum());
    }
    // Zero lies below the slider's range of 1 to 100, so the equality test in tbrCrayonChange
    // cannot swallow the first real position.
    LastCrayonPosition = 0;
    EnableCrayonControls(false);
    DrawPenImage();
    // Pressure is unticked and locked while this pen is open. CloseHook unlocks the box but does
    // not restore the tick.
    if (PenManagerForm && PenManagerForm->rzcbPressure) {
        PenManagerForm->rzcbPressure->setChecked(false);
        PenManagerForm->rzcbPressure->setEnabled(false);
    }
}

void TKasuriForm::CloseHook()
{
    // Hands the current counts back to the pen manager and undoes what Init and the constructor
    // took: hooks, tool lock and sub window. The destructor calls it again after an earlier close;
    // by then hooked_ is false and SubForm is null, so those steps do nothing.
    if (PenManagerForm) {
        PenManagerForm->KasuriPoints = PointCount;
        PenManagerForm->KasuriBranches = BranchCount;
        if (PenManagerForm->rzcbPressure)
            PenManagerForm->rzcbPressure->setEnabled(true);
    }
    Engine.reset();
    EnginePresent = false;
    removeCanvasHooks();
    CrayonPreview = QImage();
    EnableToolButtons(true);
    delete SubForm;
    SubForm = nullptr;
}

void TKasuriForm::installCanvasHooks()
{
    TMainImageForm* c = Canvas;
    // hooked_ keeps a second call from taking the hooks twice and from saving the arrow as the
    // cursor to restore.
    if (!c || !c->iMainImage || hooked_)
        return;
    hooked_ = true;
    TCanvasMouseHooks mouse;
    mouse.Down = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) { CanvasMouseDown(button, x, y); };
    mouse.Move = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { CanvasMouseMove(x, y); };
    mouse.Up = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) { CanvasMouseUp(button); };
    TCanvasHookTakers::TakeMouse(*c, this, std::move(mouse));
    TCanvasHookTakers::TakePaint(*c, this, [this](VQImage*, HDC dc) { PaintShape(dc->painter()); });
    savedCursor_ = c->iMainImage->cursor();
    c->iMainImage->setCursor(Qt::ArrowCursor);
    // Once the canvas is gone there is nothing to give back. Clearing both fields makes
    // removeCanvasHooks return early instead of reaching into a destroyed object.
    connect(c, &QObject::destroyed, this, [this] {
        Canvas = nullptr;
        hooked_ = false;
    });
}

void TKasuriForm::removeCanvasHooks()
{
    TMainImageForm* c = Canvas;
    if (!c || !hooked_)
        return;
    hooked_ = false;
    TCanvasHookTakers::GiveBackMouse(*c, this);
    TCanvasHookTakers::GiveBackPaint(*c, this);
    if (c->iMainImage)
        c->iMainImage->setCursor(savedCursor_);
    // Drops the destroyed connection made on installing; otherwise another install would add a
    // second one.
    disconnect(c, nullptr, this, nullptr);
}

void TKasuriForm::repaintCanvas()
{
    if (Canvas && Canvas->iMainImage)
        Canvas->iMainImage->Invalidate();
}

void TKasuriForm::EnableToolButtons(bool on)
{
    if (!MainMenuForm)
        return;
    const std::vector<TToolTag> locked { TToolTag::sbDraw, TToolTag::sbPatternRepeat, TToolTag::sbText };
    // The held-off list is rewritten before any button is touched, so it is already empty when
    // UpdateToolButtons runs on release.
    MainMenuForm->HeldOffButtons = on ? std::vector<TToolTag> {} : locked;
    if (!on) {
        for (TToolTag tag : locked)
            MainMenuForm->Button(tag)->setEnabled(false);
        return;
    }
    // Draw and Text are open to every design; Pattern Repeat follows the
    // palette's own rules for the design.
    MainMenuForm->Button(TToolTag::sbDraw)->setEnabled(true);
    MainMenuForm->Button(TToolTag::sbText)->setEnabled(true);
    MainMenuForm->UpdateToolButtons();
}

// ---- engine ------------------------------------------------------------------------------

void TKasuriForm::NewEngine(int32_t points, int32_t branches, int32_t twigs)
{
    PointCount = points;
    BranchCount = branches;
    TwigCount = twigs;
    // One row per branch plus the twigs in each gap between neighbours: 3 branches with 6 twigs
    // give 3 + 6 * 2 = 15 rows, and a single branch gives just 1.
    RowCount = branches + twigs * (branches - 1);
    PlacedCount = 0;
    // Replacing the engine discards its control points, which is why PlacedCount goes back to zero
    // with it. The setters follow at once so that the engine's counts agree with the form's before
    // a point is placed.
    Engine = std::make_unique<TKasuri>();
    Engine->SetPointCount(points);
    Engine->SetBranchCount(branches);
    Engine->SetTwigCount(twigs);
    Engine->SetRowCount(RowCount);
    Engine->SetDistance(DistancePosition);
    Engine->SetPlain(Plain);
    EnginePresent = true;
    ShowPoints = true;
    // Both calls work on Engine and return without one, so they come after it is created. With
    // crayon on, UpdateColor also asks for a texture, but BuildTexture gives up while there are no
    // control points; the last placed point triggers it again.
    ApplyProfile();
    UpdateColor();
}

void TKasuriForm::ApplyProfile()
{
    if (!Engine)
        return;
    // PenSize is kept in the form too, because BuildTexture uses it as the margin around the
    // control points. Without a pen manager the size is 12.
    PenSize = PenManagerForm ? PenManagerForm->GetPenSize() : 12;
    Engine->SetProfile(Profile, 4, PenSize);
}

void TKasuriForm::UpdateColor()
{
    if (!Engine)
        return;
    // The colour is a COLORREF cut to 24 bits, with red in the low byte. The palette index goes
    // along with it, as 8-bit designs are painted by index and not by colour.
    PenColour = PenManagerForm && PenManagerForm->PenShape ? PenManagerForm->PenShape->PenColor() & 0xFFFFFF : 0;
    const int index = PaletteForm && PaletteForm->DIB256Palette ? PaletteForm->DIB256Palette->GetChoiceIndex() : 0;
    Engine->SetColor(PenColour, uint32_t(index));
    // The crayon texture and its preview have the colour drawn into them, so a new colour needs
    // both drawn again.
    if (!Plain) {
        BuildTexture();
        UpdateCrayonPreview();
    }
}

void TKasuriForm::RebuildShape(bool textured)
{
    if (!Engine)
        return;
    // The texture is renewed only when the control points may have moved, since its size and
    // centre come from them. Twig and distance changes pass false and keep the present texture.
    if (textured && !Plain) {
        BuildTexture();
        Engine->SetPlain(false);
    }
    // Passing false leaves Vector on after the build; TwigsChanged and DistanceChanged switch it
    // off again themselves.
    Engine->Vector = !textured;
    Engine->BuildShape();
}

void TKasuriForm::TwigsChanged()
{
    // The count and the text follow the slider even when no shape can be rebuilt yet, so the next
    // engine starts with the chosen number.
    TwigCount = tbrTwigs->value();
    edTwigCount->setText(QString::number(TwigCount));
    if (!CountsValid() || !EnginePresent || !AllPlaced())
        return;
    // The row count must change together with the twig count, as rows are addressed by branch
    // times twigs plus one. With 3 branches, going from 6 twigs to 4 takes it from 15 to 3 + 2 * 4
    // = 11.
    RowCount = BranchCount + (BranchCount - 1) * TwigCount;
    Engine->SetTwigCount(TwigCount);
    Engine->SetRowCount(RowCount);
    RebuildShape(false);
    Engine->Vector = false;
    repaintCanvas();
}

void TKasuriForm::DistanceChanged()
{
    DistancePosition = trbDistance->value();
    edDistance->setText(QString::number(DistancePosition));
    if (!CountsValid() || !EnginePresent || !AllPlaced())
        return;
    // The distance moves the apex of the twigs but not their number, so the row count stays and a
    // rebuild is enough.
    Engine->SetDistance(DistancePosition);
    RebuildShape(false);
    Engine->Vector = false;
    repaintCanvas();
}

void TKasuriForm::BuildTexture()
{
    // Returning here or at the size limit leaves the engine with the texture it had before.
    if (!Engine || Engine->Controls.empty() || !Canvas || !Canvas->iMainImage || !Canvas->iMainImage->CurrentBitmap)
        return;
    const TUnionBitmap& image = *Canvas->iMainImage->CurrentBitmap;
    const std::vector<QPoint>& points = Engine->Controls;
    int minX = points[0].x(), minY = points[0].y(), maxX = minX, maxY = minY;
    long sumX = 0, sumY = 0, firsts = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        minX = std::min(minX, points[i].x()), maxX = std::max(maxX, points[i].x());
        minY = std::min(minY, points[i].y()), maxY = std::max(maxY, points[i].y());
        // Index i is the first point of a branch when it divides by PointCount: with 4 points per
        // branch these are entries 0, 4, 8. The strokes are centred on the mean of these starting
        // points, so the crayon thins out away from where the branches begin.
        if (PointCount > 0 && int(i) % PointCount == 0)
            sumX += points[i].x(), sumY += points[i].y(), ++firsts;
    }
    const int meanX = firsts > 1 ? int(sumX / firsts) : int(sumX), meanY = firsts > 1 ? int(sumY / firsts) : int(sumY);
    // The picture covers the control points with a margin of PenSize on all sides. For x from 10
    // to 50 and pen size 12 the width is 50 + 24 - 10 + 1 = 65, and a mean start at x = 10 lands
    // on cx = 12.
    const int width = maxX + 2 * PenSize - minX + 1, height = maxY + 2 * PenSize - minY + 1;
    // The product is taken in 64 bits so that widely spread points cannot overflow it before it is
    // compared with the limit of 64 Mi pixels.
    if (width <= 0 || height <= 0 || qint64(width) * height > 64LL * 1024 * 1024)
        return;
    const int cx = meanX + PenSize - minX, cy = meanY + PenSize - minY;
    if (image.BitsPerPixel == 8) {
        const uint32_t c = PenColour;
        // The empty value is chosen by the brightness of the pen: a channel sum of 100 or more
        // gives 0, a darker pen such as black, with sum 0, gives 255.
        const int sum = int(c & 0xFF) + int((c >> 8) & 0xFF) + int((c >> 16) & 0xFF);
        const uint8_t background = sum > 99 ? 0 : 255;
        QImage texture(width, height, QImage::Format_Grayscale8);
        texture.fill(QColor(background, background, background));
        // The index is written as three equal channels, so the grey level stored in the texture is
        // the index itself and no colour is matched.
        const int index = int(Engine->PaletteIndex & 0xFF);
        DrawCrayonStrokes(texture, cx, cy, Density, LastCrayonPosition, qRgb(index, index, index));
        Engine->SetTexture(texture, background);
    } else {
        // COLORREF keeps red in the low byte while QRgb keeps it in the third, so the channels are
        // swapped: 0x112233 becomes 0xFF332211. The alpha byte is masked off again when the
        // background is handed to the engine.
        const uint32_t bg = image.BackgroundColor & 0xFFFFFF;
        const QRgb background = qRgb(int(bg & 0xFF), int((bg >> 8) & 0xFF), int((bg >> 16) & 0xFF));
        QImage texture(width, height, QImage::Format_RGB32);
        texture.fill(background);
        DrawCrayonStrokes(texture, cx, cy, Density, LastCrayonPosition,
            qRgb(int(PenColour & 0xFF), int((PenColour >> 8) & 0xFF), int((PenColour >> 16) & 0xFF)));
        Engine->SetTexture(texture, background & 0xFFFFFF);
    }
}

void TKasuriForm::UpdateCrayonPreview()
{
    // The image must exist before DrawPenImage is called below, because that method calls back
    // here when it finds none; a null preview would make the two call each other without end.
    if (CrayonPreview.isNull())
        CrayonPreview = QImage(PreviewWidth, PreviewHeight, QImage::Format_RGB32);
    CrayonPreview.fill(Qt::white);
    DrawCrayonStrokes(CrayonPreview, PreviewWidth, PreviewHeight / 2, Density, LastCrayonPosition,
        qRgb(int(PenColour & 0xFF), int((PenColour >> 8) & 0xFF), int((PenColour >> 16) & 0xFF)));
    DrawPenImage();
}

void TKasuriForm::DrawPenImage()
{
    PenImage = QImage(PreviewWidth, PreviewHeight, QImage::Format_RGB32);
    PenImage.fill(Qt::white);
    QPainterPath lens;
    lens.setFillRule(Qt::WindingFill);
    std::vector<QPointF> upper(Profile.begin(), Profile.end()), lower;
    // The lower edge mirrors the profile about the height of point 0 and runs from right to left,
    // so it continues the upper edge into one closed outline. With the middle at 30, a point at
    // height 12 is mirrored to 2 * 30 - 12 = 48.
    for (auto it = Profile.rbegin(); it != Profile.rend(); ++it)
        lower.emplace_back(it->x(), 2 * Profile[0].y() - it->y());
    addCardinal(lens, upper, true);
    addCardinal(lens, lower, false);
    lens.closeSubpath();
    if (!Plain) {
        if (CrayonPreview.isNull())
            UpdateCrayonPreview();
        // The lens is filled in black on white and serves as a stencil: pixels that are no longer
        // white take the crayon colour, the rest stay white.
        QImage shape(PreviewWidth, PreviewHeight, QImage::Format_RGB32);
        shape.fill(Qt::white);
        {
            QPainter p(&shape);
            p.fillPath(lens, Qt::black);
        }
        for (int y = 0; y < PreviewHeight; ++y) {
            auto* line = reinterpret_cast<QRgb*>(shape.scanLine(y));
            const auto* crayon = reinterpret_cast<const QRgb*>(CrayonPreview.constScanLine(y));
            for (int x = 0; x < PreviewWidth; ++x)
                if ((line[x] & 0xFFFFFF) != 0xFFFFFF)
                    line[x] = crayon[x];
        }
        PenImage = shape;
    }
    QPainter p(&PenImage);
    p.setPen(QPen(Qt::black, 1));
    p.drawPath(lens);
    for (int i = 0; i < 4; ++i) {
        // Point 0 is never marked red, since SelectedProfilePoint 0 stands for no selection.
        p.setPen(QPen(i == SelectedProfilePoint && i > 0 ? QColor(255, 0, 0) : QColor(Qt::black), 1));
        p.drawRect(QRectF(Profile[size_t(i)].x() - 3, Profile[size_t(i)].y() - 3, 6, 6));
    }
    // Painting has to end before PenImage is turned into a pixmap, and the sub window is told
    // last, when the picture is complete.
    p.end();
    penImage->setPixmap(QPixmap::fromImage(PenImage));
    if (SubForm)
        SubForm->UpdatePenImage();
}

void TKasuriForm::EnableCrayonControls(bool on)
{
    lbDensity->setEnabled(on);
    rzseDensity->setEnabled(on);
    tbrCrayon->setEnabled(on);
    if (SubForm) {
        SubForm->lbDensity->setEnabled(on);
        SubForm->rzseDensity->setEnabled(on);
        SubForm->tbrCrayon->setEnabled(on);
    }
}

void TKasuriForm::EnableTwigControls(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*> {lbTwigCount, edTwigCount, tbrTwigs, lbDistance, edDistance, trbDistance})
        w->setEnabled(on);
    // The texts are refreshed on enabling because NewEngine and Init can change the counts without
    // writing to these edits.
    if (on) {
        edTwigCount->setText(QString::number(TwigCount));
        edDistance->setText(QString::number(DistancePosition));
    }
}

// ---- handlers ----------------------------------------------------------------------------

void TKasuriForm::setCount(bool points, int value, bool spinStep)
{
    if (value <= 0)
        return;
    QSpinBox* edit = points ? rzsePointCount : rzseBranchCount;
    const int maximum = points ? PointsMaximum : BranchesMaximum;
    // Too large a value is cut, not refused: 20 points become 15. The box is corrected under a
    // blocker, as its signal would otherwise enter this method again.
    value = std::min(value, maximum);
    if (edit->value() != value) {
        const QSignalBlocker block(edit);
        edit->setValue(value);
    }
    int& last = points ? lastPointValue_ : lastBranchValue_;
    // Only a change of exactly one through the box's own signal moves the focus to Apply. A jump,
    // say from 4 to 12, leaves it in the box so that typing can go on.
    const bool oneStep = spinStep && std::abs(value - last) == 1;
    last = value;
    (points ? PointCount : BranchCount) = value;
    // Twigs lie between neighbouring branches, so with a single branch their controls are locked.
    // The blockers keep the slider reset from running TwigsChanged and DistanceChanged.
    if (!points && value < 2) {
        EnableTwigControls(false);
        const QSignalBlocker a(tbrTwigs), b(trbDistance);
        tbrTwigs->setValue(1);
        trbDistance->setValue(1);
    }
    // The old shape stops counting as present before the counts are checked, so invalid counts
    // leave nothing to draw or click. With valid ones a fresh engine takes over and the points
    // placed so far are lost, even if the value is the same as before.
    EnginePresent = false;
    repaintCanvas();
    if (CountsValid())
        NewEngine(PointCount, BranchCount, TwigCount);
    if (oneStep)
        rzbtOK->setFocus();
}

void TKasuriForm::rzsePointCountChange()
{
    setCount(true, rzsePointCount->value(), true);
}

void TKasuriForm::rzseBranchCountChange()
{
    setCount(false, rzseBranchCount->value(), true);
}

void TKasuriForm::countKeyDown(bool points)
{
    setCount(points, (points ? rzsePointCount : rzseBranchCount)->value(), false);
    rzbtOK->setFocus();
}

void TKasuriForm::edTwigCountKeyDown()
{
    const int value = edTwigCount->text().toInt();
    if (value > 0 && CountsValid() && EnginePresent && AllPlaced()) {
        // The slider is moved silently and the handler is called by hand, so it runs exactly once,
        // also when the slider was already there. An entry of 50 ends as 6.
        const QSignalBlocker block(tbrTwigs);
        tbrTwigs->setValue(std::min(value, tbrTwigs->maximum()));
        TwigsChanged();
    }
    rzbtOK->setFocus();
    // Whatever was typed, the edit ends up showing the slider's value, so an entry that was not
    // taken up is replaced.
    edTwigCount->setText(QString::number(tbrTwigs->value()));
}

void TKasuriForm::edDistanceKeyDown()
{
    const int value = edDistance->text().toInt();
    if (value > 0 && EnginePresent && AllPlaced()) {
        // As with the twigs, the handler runs once by hand; an entry of 9 ends as 5, the slider's
        // maximum.
        const QSignalBlocker block(trbDistance);
        trbDistance->setValue(std::min(value, trbDistance->maximum()));
        DistanceChanged();
    }
    edDistance->setText(QString::number(DistancePosition));
    rzbtOK->setFocus();
}

void TKasuriForm::rzcbCrayonClick()
{
    if (rzcbCrayon->isChecked()) {
        // Plain has to change before the slider is set below, because tbrCrayonChange redraws
        // texture and preview only when crayon is on.
        Plain = false;
        EnableCrayonControls(true);
        if (Engine) {
            BuildTexture();
            Engine->SetPlain(false);
        }
        // A third of 100 is 33. If the slider stands there already no signal comes, which is why
        // the texture was built above without relying on it.
        tbrCrayon->setValue(tbrCrayon->maximum() / 3);
    } else {
        Plain = true;
        EnableCrayonControls(false);
        if (Engine)
            Engine->SetPlain(true);
    }
    DrawPenImage();
    repaintCanvas();
    syncSub();
}

void TKasuriForm::syncSub()
{
    if (!SubForm)
        return;
    // The sub window's controls are set under blockers, so copying the state across does not come
    // back as a user's change.
    const QSignalBlocker a(SubForm->rzcbCrayon), b(SubForm->rzseDensity), c(SubForm->tbrCrayon);
    SubForm->rzcbCrayon->setChecked(rzcbCrayon->isChecked());
    SubForm->rzseDensity->setValue(rzseDensity->value());
    SubForm->tbrCrayon->setValue(tbrCrayon->value());
}

void TKasuriForm::rzseDensityChange()
{
    Density = std::min(rzseDensity->value(), rzseDensity->maximum());
    // In plain mode the density is only remembered; switching crayon on builds the texture with
    // it.
    if (!Plain) {
        BuildTexture();
        UpdateCrayonPreview();
    }
    repaintCanvas();
    rzbtOK->setFocus();
    syncSub();
}

void TKasuriForm::tbrCrayonChange()
{
    if (tbrCrayon->value() == LastCrayonPosition)
        return;
    LastCrayonPosition = tbrCrayon->value();
    if (!Plain) {
        BuildTexture();
        UpdateCrayonPreview();
    }
    repaintCanvas();
    syncSub();
}

void TKasuriForm::rzbtApplyPenClick()
{
    // Dragging in the profile editor changes the form's Profile alone; it reaches the current
    // engine here. This comes first because ApplyProfile also reads the pen size, which
    // BuildTexture needs for its margins.
    ApplyProfile();
    if (!Plain) {
        BuildTexture();
        UpdateCrayonPreview();
    }
    if (Engine && AllPlaced())
        RebuildShape(!Plain);
    repaintCanvas();
    rzbtOK->setFocus();
}

void TKasuriForm::rzbtCancelClick()
{
    EnginePresent = false;
    repaintCanvas();
    if (CountsValid())
        NewEngine(PointCount, BranchCount, TwigCount);
    EnableTwigControls(false);
    rzbtOK->setFocus();
}

void TKasuriForm::sbPreviewClick()
{
    if (!SubForm)
        return;
    SubForm->setVisible(!SubForm->isVisible());
    SubForm->UpdatePenImage();
}

void TKasuriForm::ApplyShape()
{
    // With points still missing there is nothing to paint, so Apply acts as a restart: the points
    // are dropped and a new engine waits for the first one.
    if (!AllPlaced()) {
        Engine.reset();
        EnginePresent = false;
        if (CountsValid())
            NewEngine(PointCount, BranchCount, TwigCount);
        EnableTwigControls(false);
        repaintCanvas();
        return;
    }
    if (Engine && EnginePresent && Canvas && Canvas->iMainImage && Canvas->iMainImage->CurrentBitmap) {
        // The shape and its points are hidden while the design is painted. NewEngine at the end
        // switches both back on, whether or not painting succeeded.
        ShowPoints = false;
        EnginePresent = false;
        const TileRect bounds = Engine->ControlBounds();
        // The undo step must be saved before the first pixel changes. When it cannot be, nothing
        // is painted, yet the points are still dropped below.
        if (Canvas->SaveUndo(hkAll, bounds)) {
            VQLayerImage& view = *Canvas->iMainImage;
            TUnionBitmap* background = view.CurrentBitmap;
            bool changed = false;
            bool done = Engine->Apply(*view.CurrentBitmap, background, Canvas->MaskArea, view.Mask.get(), false,
                Canvas->Protect, Canvas->Palette.get(), &changed);
            // The layer mask gets the same shape in a second pass, but only after the first one
            // succeeded. Both passes share the changed flag, so a change in either keeps the undo
            // step.
            if (done && view.CurrentMask)
                done = Engine->Apply(*view.CurrentMask, background, Canvas->MaskArea, view.Mask.get(), true,
                    Canvas->Protect, Canvas->Palette.get(), &changed);
            // A shape off the image, or over pixels already its colour, leaves
            // the design as it was: its step goes, and the designer is told.
            if (!done || !changed)
                Canvas->CancelNewestStep();
            if (!done) {
                WriteErrorLog(ErrNoMemory, QStringLiteral("Kasuri"), QStringLiteral("TKasuri::Apply"), __LINE__);
                ShowMessageCode(ErrNoMemory, mbOK);
            } else if (!changed) {
                ShowMessageCode(InfoFilterChangedNothing, mbOK);
            }
            RefreshImageViews();
        }
    }
    NewEngine(PointCount, BranchCount, TwigCount);
    EnableTwigControls(false);
    repaintCanvas();
}

// ---- profile editor ----------------------------------------------------------------------

void TKasuriForm::penImageMouseDown(int x, int y)
{
    // Point 0 is left out because it is the fixed left end. A press must be less than 3 pixels
    // away in both directions: for a handle at x = 90, 92 hits and 93 misses. If handles overlap,
    // the lower number wins.
    for (int i = 1; i <= 3; ++i) {
        if (std::abs(Profile[size_t(i)].x() - x) < 3 && std::abs(Profile[size_t(i)].y() - y) < 3) {
            SelectedProfilePoint = i;
            Dragging = true;
            DrawPenImage();
            return;
        }
    }
}

void TKasuriForm::penImageMouseMove(int x, int y, int boundWidth, int boundHeight)
{
    // Only the two inner points can be moved; point 3 can be selected but keeps its place, so the
    // right end stays on the middle line.
    if (!Dragging || (SelectedProfilePoint != 1 && SelectedProfilePoint != 2))
        return;
    // Positions outside the upper half are ignored, not cut, so the handle stays at its last valid
    // place and the mirrored lower edge never crosses the upper one.
    if (!(x > 0 && x < boundWidth && y > 0 && y < boundHeight / 2))
        return;
    double px = x;
    // Point 2 is held out of the last tenth of the width and point 1 out of the first. At a width
    // of 100 that means at most 90 and at least 10.
    if (SelectedProfilePoint == 2)
        px = std::min(px, PreviewWidth - 0.1 * PreviewWidth);
    else
        px = std::max(px, 0.1 * PreviewWidth);
    Profile[size_t(SelectedProfilePoint)] = QPointF(px, y);
    DrawPenImage();
}

void TKasuriForm::penImageMouseUp(int x, int y)
{
    if (!Dragging)
        return;
    if (SelectedProfilePoint == 3)
        return;
    // The release position is taken as a last move, which works only while Dragging is still set,
    // so the flag is cleared afterwards.
    penImageMouseMove(x, y, PreviewWidth, PreviewHeight);
    Dragging = false;
    SelectedProfilePoint = 0;
    DrawPenImage();
}

bool TKasuriForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == penImage) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
            || event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const int x = int(mouse->position().x()), y = int(mouse->position().y());
            if (event->type() == QEvent::MouseButtonPress)
                penImageMouseDown(x, y);
            else if (event->type() == QEvent::MouseMove)
                penImageMouseMove(x, y, PreviewWidth, PreviewHeight);
            else
                penImageMouseUp(x, y);
            // Returning true ends the handling of the event, so the label does not process these
            // mouse events itself.
            return true;
        }
    } else if (event->type() == QEvent::KeyPress && (watched == rzsePointCount || watched == rzseBranchCount)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Return is taken before the spin box sees it and applies the count at once, moving
            // the focus to Apply whatever the size of the change.
            countKeyDown(watched == rzsePointCount);
            return true;
        }
    }
    return TKasuriWindow::eventFilter(watched, event);
}

// ---- the canvas --------------------------------------------------------------------------

void TKasuriForm::CanvasMouseDown(Qt::MouseButton button, int32_t x, int32_t y)
{
    if (button != Qt::LeftButton || !Engine || !EnginePresent)
        return;
    // Existing points are tested first, so a click close to one picks it up instead of placing
    // another on top. This also works after the last point is placed, when new ones are refused.
    const int near = Engine->PointNear(x, y);
    if (near >= 0) {
        dragPoint_ = near;
        Engine->SelectedPoint = near;
        repaintCanvas();
        return;
    }
    if (AllPlaced())
        return;
    // Points are appended in click order, and that order alone assigns them to branches: with 4
    // points per branch the fifth click, entry 4, starts the second branch.
    Engine->Controls.emplace_back(x, y);
    Engine->SelectedPoint = int(Engine->Controls.size()) - 1;
    ++PlacedCount;
    // The last point completes the shape, so it is built here for the first time. The twig
    // controls open only with two or more branches, as one branch has no gap to fill.
    if (AllPlaced()) {
        RebuildShape(true);
        if (BranchCount >= 2)
            EnableTwigControls(true);
    }
    repaintCanvas();
}

void TKasuriForm::CanvasMouseMove(int32_t x, int32_t y)
{
    // NewEngine does not reset dragPoint_, so after a restart in the middle of a drag the index
    // may lie beyond the new, empty list; the size test catches that.
    if (dragPoint_ < 0 || !Engine || dragPoint_ >= int(Engine->Controls.size()))
        return;
    Engine->Controls[size_t(dragPoint_)] = QPoint(x, y);
    if (AllPlaced())
        RebuildShape(true);
    repaintCanvas();
}

void TKasuriForm::CanvasMouseUp(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        dragPoint_ = -1;
}

void TKasuriForm::PaintShape(QPainter& painter)
{
    if (!Engine || !EnginePresent || !Canvas || !Canvas->iMainImage)
        return;
    VQLayerImage& view = *Canvas->iMainImage;
    const QPoint origin(view.PositionX, view.PositionY);
    if (AllPlaced()) {
        // The form can be in crayon mode while the engine is still plain. The texture is then
        // built just before drawing, and clearing the engine's flag keeps this from repeating on
        // later paints.
        if (!Plain && Engine->Plain) {
            BuildTexture();
            Engine->SetPlain(false);
        }
        Engine->Paint(painter, view.ZoomIn, view.ZoomOut, origin, QPoint(0, 0), false);
    }
    // The points are drawn after the shape so that they stay visible on top of it, and also while
    // the shape is incomplete, to show what has been placed so far.
    if (ShowPoints)
        Engine->PaintPoints(painter, view.ZoomIn, view.ZoomOut, origin, QPoint(0, 0));
}
