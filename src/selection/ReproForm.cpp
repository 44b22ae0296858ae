/*
 * Drives the resizing, corner pulling and perspective of the selected area from a small tool
 * window. FunctionClick switches between the three panels and sets mode, which the key, mouse and
 * field handlers test before they act: 0 is the rectangle worked on the canvas, 4 the rectangle
 * typed into the fields, 1 pull, 2 and 3 perspective along X and Y. The original size, the new
 * size, the angle and the ratio are shared by all handlers. InitForm must bind the canvas before
 * the rest is used, and CloseTool clears the canvas and lets it go.
 */
#include "selection/ReproForm.h"

#include "foundation/Configuration.h"
#include "foundation/EditConventions.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "foundation/Tnumedit.h"
#include "imaging/WorkArea.h"
#include "selection/FloatingCanvas.h"
#include "selection/ReproGlyphs.h"
#include "tools/LumActionManager.h"
#include "tools/MainMenu.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

namespace {

// Key codes as MainImageKeyDown receives them; the number fields compare with Qt::Key values
// instead, so the two sets must not be mixed. The arrows are consecutive, 37 to 40, which lets one
// range test cover all four.
constexpr int ReproEnter = 13, ReproControl = 17, ReproLeft = 37, ReproDown = 40;
// Items of the "Repro" texts: the direction menu's captions and the names
// of the PERSP boxes.
constexpr int ReproTextUp = 21, ReproTextDown = 22, ReproTextLeft = 23, ReproTextRight = 24;
constexpr int ReproTextAngle = 25, ReproTextDistance = 26;
// The link and init buttons, the size labels and the units.
constexpr int ReproTextLink = 27, ReproTextInit = 28, ReproTextX = 29, ReproTextY = 30;
constexpr int ReproTextCm = 31, ReproTextInch = 32, ReproTextDot = 33;

enum class ReproMark { Angle, Distance };

// The picture beside a PERSP box: an angle's two arms and arc, or a
// distance between two end marks.
QLabel* markLabel(QWidget* parent, const char* name, ReproMark mark, const QString& hint, const QRect& place)
{
    QPixmap picture(place.size());
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 80, 160), 1.5));
    const int w = place.width(), h = place.height();
    if (mark == ReproMark::Angle) {
        painter.drawLine(QPointF(3, h - 4), QPointF(w - 3, h - 4));
        painter.drawLine(QPointF(3, h - 4), QPointF(w - 5, 3));
        // Qt counts arc angles in sixteenths of a degree, so this sweeps 40 degrees up from the
        // lower arm. The 20 pixel circle is centred on the corner at 3, h - 4 where the arms meet.
        painter.drawArc(QRectF(3 - 10, h - 4 - 10, 20, 20), 0, 40 * 16);
    } else {
        const double y = h / 2.0;
        painter.drawLine(QPointF(3, y), QPointF(w - 3, y));
        painter.drawLine(QPointF(3, y - 5), QPointF(3, y + 5));
        painter.drawLine(QPointF(w - 3, y - 5), QPointF(w - 3, y + 5));
    }
    // The painter has to let go of the pixmap before the label takes it.
    painter.end();
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setPixmap(picture);
    label->setToolTip(hint);
    label->setGeometry(place);
    return label;
}

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text, const QRect& place)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setGeometry(place);
    return b;
}

QPushButton* runButton(QWidget* parent, const char* name, const QString& text, const QRect& place)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(place);
    return b;
}

TNumEdit* numberField(QWidget* parent, const char* name, const QRect& place)
{
    auto* e = new TNumEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->SetDecimals(2);
    e->SetIntegerOnly(false);
    // A field may be empty while a number is retyped, so the readers of the angle and distance
    // test for a value above zero.
    e->SetAllowBlank(true);
    e->setGeometry(place);
    return e;
}

QFrame* panel(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    // The panels share one place under the row of function buttons; showPanel makes one of them
    // visible and fits the window height to it.
    f->setGeometry(0, 27, 210, 112);
    return f;
}

} // namespace

TReproForm::TReproForm(QWidget* owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("ReproForm"));
    setWindowTitle(QStringLiteral("Reproportion"));
    // The texts must be loaded before buildControls, which reads captions and hints from them.
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Repro"));
    ApplyProgramFont(this);
    buildControls();
    setFixedSize(210, 216);
}

TReproForm::~TReproForm()
{
    // Releases the mouse handlers, which hold this form's pointer, and gives the view controls
    // back if they are still off.
    bindCanvas(nullptr);
}

void TReproForm::buildControls()
{
    auto common = [](int i) { return CommonStrings.GetString(i); };
    rzbtRect = toolButton(this, "rzbtRect", common(45), QRect(4, 2, 64, 22));
    rzbtPull = toolButton(this, "rzbtPull", Strings.GetString(0), QRect(72, 2, 64, 22));
    rzbtPersp = toolButton(this, "rzbtPersp", Strings.GetString(11), QRect(140, 2, 64, 22));
    for (QToolButton* b : { rzbtRect, rzbtPull, rzbtPersp }) {
        b->setCheckable(true);
        // A click has already toggled the checkable button when this runs, so FunctionClick sets
        // the checked state of the buttons again itself.
        connect(b, &QToolButton::clicked, this, [this, b] { FunctionClick(b); });
    }

    rzplRect = panel(this, "rzplRect");
    rzcbEnable = new QCheckBox(Strings.GetString(18), rzplRect);
    rzcbEnable->setObjectName(QStringLiteral("rzcbEnable"));
    rzcbEnable->setToolTip(Strings.GetString(19));
    rzcbEnable->setGeometry(4, 2, 70, 20);
    connect(rzcbEnable, &QCheckBox::clicked, this, [this] { rzcbEnableClick(); });
    rzmtLink = toolButton(rzplRect, "rzmtLink", Strings.GetString(ReproTextLink), QRect(80, 2, 40, 20));
    rzmtLink->setCheckable(true);
    rzmtLink->setToolTip(Strings.GetString(17));
    connect(rzmtLink, &QToolButton::clicked, this, [this] { rzmtLinkClick(); });
    rzmtInit = toolButton(rzplRect, "rzmtInit", Strings.GetString(ReproTextInit), QRect(124, 2, 40, 20));
    rzmtInit->setToolTip(Strings.GetString(9));
    connect(rzmtInit, &QToolButton::clicked, this, [this] { rzmtInitClick(); });
    rzcbUnit = new QComboBox(rzplRect);
    rzcbUnit->setObjectName(QStringLiteral("rzcbUnit"));
    // The order is the unit number used everywhere else: 0 percent, 1 centimetres, 2 inches, 3
    // dots.
    rzcbUnit->addItems({ QStringLiteral("%"), Strings.GetString(ReproTextCm), Strings.GetString(ReproTextInch),
        Strings.GetString(ReproTextDot) });
    rzcbUnit->setGeometry(4, 26, 60, 22);
    // Connected only after the items are in: adding them changes the current index, and
    // UnitChanged would then reach size fields and labels that do not exist yet.
    connect(rzcbUnit, &QComboBox::currentIndexChanged, this, [this] { UnitChanged(0); });
    auto* labelX = new QLabel(Strings.GetString(ReproTextX), rzplRect);
    labelX->setObjectName(QStringLiteral("Label8"));
    labelX->setGeometry(4, 52, 20, 20);
    auto* labelY = new QLabel(Strings.GetString(ReproTextY), rzplRect);
    labelY->setObjectName(QStringLiteral("Label10"));
    labelY->setGeometry(4, 76, 20, 20);
    nedXSize = numberField(rzplRect, "nedXSize", QRect(26, 52, 70, 20));
    nedYSize = numberField(rzplRect, "nedYSize", QRect(26, 76, 70, 20));
    lbXSize = new QLabel(QStringLiteral("100"), rzplRect);
    lbXSize->setObjectName(QStringLiteral("lbXSize"));
    lbXSize->setGeometry(100, 52, 60, 20);
    lbYSize = new QLabel(QStringLiteral("100"), rzplRect);
    lbYSize->setObjectName(QStringLiteral("lbYSize"));
    lbYSize->setGeometry(100, 76, 60, 20);
    connect(nedXSize, &TNumEdit::OnChange, this, [this] { SizeFieldChanged(true); });
    connect(nedYSize, &TNumEdit::OnChange, this, [this] { SizeFieldChanged(false); });
    connect(nedXSize, &TNumEdit::OnKeyDown, this, [this](int key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            SizeFieldEnter(true);
    });
    connect(nedYSize, &TNumEdit::OnKeyDown, this, [this](int key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            SizeFieldEnter(false);
    });
    rzbtnRectRun = runButton(rzplRect, "rzbtnRectRun", common(26), QRect(130, 26, 74, 22));
    connect(rzbtnRectRun, &QPushButton::clicked, this, [this] { rzbtnRectRunClick(); });

    rzplPull = panel(this, "rzplPull");
    rzbtnPullRun = runButton(rzplPull, "rzbtnPullRun", common(26), QRect(130, 6, 74, 22));
    connect(rzbtnPullRun, &QPushButton::clicked, this, [this] { rzbtnPullRunClick(); });

    rzplPersp = panel(this, "rzplPersp");
    PopupXaxis = new QMenu(this);
    PopupXaxis->setObjectName(QStringLiteral("PopupXaxis"));
    PopupYaxis = new QMenu(this);
    PopupYaxis->setObjectName(QStringLiteral("PopupYaxis"));
    // Tag 0 is up or left and tag 1 down or right; the click handlers store it as the direction of
    // the axis.
    const struct {
        QMenu* menu;
        const char* name;
        int text;
        int tag;
    } items[] = { { PopupXaxis, "miUp", ReproTextUp, 0 }, { PopupXaxis, "miDown", ReproTextDown, 1 },
        { PopupYaxis, "miLeft", ReproTextLeft, 0 }, { PopupYaxis, "miRight", ReproTextRight, 1 } };
    for (const auto& item : items) {
        QAction* a = item.menu->addAction(Strings.GetString(item.text));
        a->setObjectName(QLatin1String(item.name));
        const bool x = item.menu == PopupXaxis;
        const int tag = item.tag;
        connect(a, &QAction::triggered, this, [this, x, tag] { x ? PopupXClick(tag) : PopupYClick(tag); });
    }
    rzmtXaxis = toolButton(rzplPersp, "rzmtXaxis", QString(), QRect(4, 4, 52, 24));
    rzmtYaxis = toolButton(rzplPersp, "rzmtYaxis", QString(), QRect(60, 4, 52, 24));
    rzmtXaxis->setMenu(PopupXaxis);
    rzmtYaxis->setMenu(PopupYaxis);
    for (QToolButton* b : { rzmtXaxis, rzmtYaxis }) {
        // The button has two parts: its face starts the axis afresh with the default angle and
        // direction, while the arrow opens the menu, whose items change only axis and direction.
        b->setPopupMode(QToolButton::MenuButtonPopup);
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    setAxisHints();
    connect(rzmtXaxis, &QToolButton::clicked, this, [this] { SetAxisX(); HideSubView(); });
    connect(rzmtYaxis, &QToolButton::clicked, this, [this] { SetAxisY(); HideSubView(); });
    const QString angleHint = Strings.GetString(ReproTextAngle), distanceHint = Strings.GetString(ReproTextDistance);
    ImgAngle = markLabel(rzplPersp, "ImgAngle", ReproMark::Angle, angleHint, QRect(4, 32, 24, 20));
    edAngle = numberField(rzplPersp, "edAngle", QRect(30, 32, 60, 20));
    edAngle->setToolTip(angleHint);
    ImgDistance = markLabel(rzplPersp, "ImgDistance", ReproMark::Distance, distanceHint, QRect(94, 32, 24, 20));
    edRatio = numberField(rzplPersp, "edRatio", QRect(120, 32, 60, 20));
    edRatio->setToolTip(distanceHint);
    for (TNumEdit* e : { edAngle, edRatio }) {
        // A click only puts the caret in these two; a double click selects the number.
        SelectTextOnDoubleClick(e);
        connect(e, &TNumEdit::OnKeyDown, this, [this, e](int key) { EditKeyDown(e, key); });
    }
    connect(edAngle, &TNumEdit::OnChange, this, [this] { AngleChange(); });
    connect(edRatio, &TNumEdit::OnChange, this, [this] { DistanceChange(); });
    rzbtnPerspRun = runButton(rzplPersp, "rzbtnPerspRun", common(26), QRect(130, 56, 74, 22));
    connect(rzbtnPerspRun, &QPushButton::clicked, this, [this] { btnXRunClick(); });

    ReproPopupMenu = new QMenu(this);
    ReproPopupMenu->setObjectName(QStringLiteral("ReproPopupMenu"));
    const struct {
        const char* name;
        int tag;
    } popup[] = { { "Rectangle1", 1 }, { "Pull1", 2 }, { "Persp", 3 } };
    // The tool palette gives the items the captions of its Reproportion submenu.
    for (const auto& p : popup) {
        QAction* a = ReproPopupMenu->addAction(QString());
        a->setObjectName(QLatin1String(p.name));
        const int tag = p.tag;
        connect(a, &QAction::triggered, this, [this, tag] {
            FunctionClick(tag == 1 ? rzbtRect : tag == 2 ? rzbtPull : rzbtPersp);
        });
    }
}

int TReproForm::unit() const
{
    return rzcbUnit->currentIndex();
}

int TReproForm::dpi() const
{
    // The fallback of 160 covers a missing canvas and a resolution of zero, so the size
    // conversions never divide by zero.
    return canvas_ && canvas_->CanvasSize.DPI > 0 ? canvas_->CanvasSize.DPI : 160;
}

void TReproForm::fail(const char* method, int line)
{
    // The method and line go only to the log; the user sees the plain out of memory message.
    WriteErrorLog(ErrNoMemory, QStringLiteral("Repro_F"), QLatin1String(method), line);
    ShowMessageCode(ErrNoMemory, mbOK);
}

void TReproForm::closeSoon()
{
    // Asks for the close only while this form is the one registered for the tool, so a form
    // already replaced cannot close its successor.
    if (MainMenuForm && ToolFormOf(tiRepro) == this)
        MainMenuForm->PostCloseActiveTool();
}

void TReproForm::closeEvent(QCloseEvent* event)
{
    // The window never closes itself: the event is refused and the main menu is asked to close the
    // tool, so that the canvas is cleaned up along the usual way.
    event->ignore();
    closeSoon();
}

// ---- life cycle ----------------------------------------------------------------------------------

void TReproForm::InitForm(int)
{
    // The canvas comes first because the resolution used for the size fields is read through it.
    bindCanvas(MainImageForm);
    SetReproImage();
    mode = directionX = directionY = 0;
    // Zero makes the following FunctionClick treat the rectangle as newly entered, which unchecks
    // the typed size and disables its fields.
    rectActive = 0;
    rzbtRect->setChecked(true);
    FunctionClick(rzbtRect);
    // Called directly because setCurrentIndex raises no signal when the index is already 0, and
    // the labels would keep the sizes of an earlier selection.
    UnitChanged(0);
    rzcbUnit->setCurrentIndex(0);
    // Without a selection nothing can be measured: the runs stay off.
    for (QWidget* w : std::initializer_list<QWidget*> { rzbtnPullRun, rzbtnPerspRun, rzcbEnable, rzmtInit, rzmtLink,
             rzmtXaxis, rzmtYaxis, edAngle, edRatio })
        w->setEnabled(hasArea());
}

bool TReproForm::CloseTool(bool)
{
    // All the work on the canvas has to come before bindCanvas(nullptr), which drops the pointer.
    // Closing is never refused.
    restoreViewControls();
    HideSubView();
    if (canvas_) {
        canvas_->ClearTrackers(true);
        canvas_->iMainImage->setSubPaintType(0);
        canvas_->iMainImage->Invalidate();
    }
    bindCanvas(nullptr);
    return true;
}

void TReproForm::restoreViewControls()
{
    // Undoes the switching off done by the arrow keys. The flag keeps this form from turning on
    // controls that it did not turn off, and makes a second call do nothing.
    if (viewControlsOff_ && canvas_)
        canvas_->EnableViewControls(true);
    viewControlsOff_ = false;
}

void TReproForm::bindCanvas(TMainImageForm* canvas)
{
    // Must run while canvas_ is still the old canvas, or the old one would keep its view controls
    // off.
    if (canvas != canvas_)
        restoreViewControls();
    canvas_ = canvas;
    if (!canvas) {
        mouse_.Release();
        return;
    }
    // A press counts only with the left button in pull mode. The last handler just clears canvas_,
    // after which the null checks in this form skip the canvas work.
    mouse_.Bind(
        canvas,
        [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
            if (button == Qt::LeftButton && mode == 1)
                pullPress(x, y);
        },
        [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { pullDrag(x, y); },
        [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
            // The release position is applied first, while the corner is still known; -1 then
            // means that no corner is held.
            pullDrag(x, y);
            pullCorner_ = -1;
        },
        [this] { canvas_ = nullptr; });
}

// ---- functions --------------------------------------------------------------------------------------

void TReproForm::showPanel(QFrame* shown, int clientHeight)
{
    for (QFrame* p : { rzplRect, rzplPull, rzplPersp })
        p->setVisible(p == shown);
    shown->move(0, 27);
    // The 27 is the row of function buttons, so the rectangle panel gives 27 + 112 = 139 and the
    // pull panel 27 + 61 = 88.
    setFixedHeight(27 + clientHeight);
}

void TReproForm::FunctionClick(QToolButton* sender)
{
    if (canvas_)
        canvas_->ClearTrackers(true);
    if (sender == rzbtRect) {
        // Clicking the rectangle button again during typed entry must not throw the typed size
        // away: the click has unchecked the button, so it is only checked again.
        if (rectActive == 1 && rzcbEnable->isChecked()) {
            rzbtRect->setChecked(true);
            return;
        }
        // Coming from another function, typed entry starts switched off; rzcbEnableClick enables
        // these three when the box is checked.
        if (rectActive != 1) {
            rzcbEnable->setChecked(false);
            for (QWidget* w : std::initializer_list<QWidget*> { nedXSize, nedYSize, rzbtnRectRun })
                w->setEnabled(false);
        }
        showPanel(rzplRect, 112);
        mode = 0;
        // The reset goes before ShowNewSize, which copies newWidth and newHeight into the fields.
        ResetRectPreview();
        ShowNewSize();
        rectActive = 1;
    } else if (sender == rzbtPull) {
        showPanel(rzplPull, 61);
        mode = 1;
        HideSubView();
        rectActive = 0;
        showPullTracker();
    } else if (sender == rzbtPersp) {
        showPanel(rzplPersp, 81);
        // Perspective starts on the X axis with its defaults, whichever axis was used last;
        // SetAxisX also sets mode to 2.
        SetAxisX();
        HideSubView();
        rectActive = 0;
    } else {
        // An unknown sender changes neither the mode nor the buttons.
        return;
    }
    for (QToolButton* b : { rzbtRect, rzbtPull, rzbtPersp })
        b->setChecked(b == sender);
}

void TReproForm::SubMode(const QString&, int tag)
{
    if (tag == 1)
        FunctionClick(rzbtRect);
    else if (tag == 2)
        FunctionClick(rzbtPull);
    else if (tag == 3 || tag == 4) {
        // Tag 3 is the X axis, which FunctionClick selects by itself. Tag 4 passes through the
        // same defaults and then turns to Y, so it needs both calls in this order.
        FunctionClick(rzbtPersp);
        if (tag == 4)
            PopupYClick(0);
    }
}

void TReproForm::Command(TToolCommand command)
{
    if (command == TToolCommand::ShortcutsChanged)
        setAxisHints();
}

// The perspective buttons' hints name their keys in the set in force.
void TReproForm::setAxisHints()
{
    const auto hint = [](const char* caption) {
        // Without an action manager the hint is empty and the buttons simply show no tip.
        return LumActionManager ? LumActionManager->ShortcutHint(QStringLiteral("Proportion"), QLatin1String(caption))
                                : QString();
    };
    rzmtXaxis->setToolTip(hint("PerspectiveByAxisX"));
    rzmtYaxis->setToolTip(hint("PerspectiveByAxisY"));
}

void TReproForm::ExecuteCommand(const QString& name)
{
    if (name == QLatin1String("Rectangle")) {
        FunctionClick(rzbtRect);
    } else if (name == QLatin1String("Pull")) {
        FunctionClick(rzbtPull);
    } else if (name == QLatin1String("PerspectiveByAxisX")) {
        // The function is entered first because it resets the angle, ratio and axis; the axis
        // chosen afterwards then stands. Names not listed here are ignored.
        FunctionClick(rzbtPersp);
        PopupXClick(0);
    } else if (name == QLatin1String("PerspectiveByAxisY")) {
        FunctionClick(rzbtPersp);
        PopupYClick(0);
    }
}

// ---- RECT fields ------------------------------------------------------------------------------------

void TReproForm::rzcbEnableClick()
{
    // The checked box counts only with a selected area; without one the fields stay disabled and
    // the mode falls back to 0.
    const bool on = rzcbEnable->isChecked() && hasArea();
    for (QWidget* w : std::initializer_list<QWidget*> { nedXSize, nedYSize, rzbtnRectRun })
        w->setEnabled(on);
    if (on) {
        if (rectActive != 1) {
            rzbtRect->setChecked(true);
            rectActive = 1;
        }
        ResetRectPreview();
        ShowNewSize();
        // Mode 4 hands the size over to the fields: MainImageKeyDown then takes only Enter, and
        // the arrows no longer move the corner.
        mode = 4;
        nedXSize->setFocus();
        nedXSize->selectAll();
    } else {
        mode = 0;
        ResetRectPreview();
        ShowNewSize();
    }
}

void TReproForm::rzmtLinkClick()
{
    // Pressing the link resets the preview and rewrites both fields; releasing it leaves the
    // numbers as they are.
    if (rzmtLink->isChecked()) {
        ResetRectPreview();
        ShowNewSize();
    }
    if (rzcbEnable->isChecked()) {
        nedXSize->setFocus();
        nedXSize->selectAll();
    }
}

void TReproForm::rzmtInitClick()
{
    // Has an effect only in the two rectangle modes.
    if (mode != 0 && mode != 4)
        return;
    mode = 0;
    ResetRectPreview();
    ShowNewSize();
    rzcbEnable->setChecked(false);
    // setChecked raises no clicked signal, so the handler is called by hand to disable the fields.
    rzcbEnableClick();
}

// With the link down the other field follows; the two settle because an
// unchanged text raises no change.
void TReproForm::SizeFieldChanged(bool x)
{
    // settling_ stops the change made to the second field from coming back to the first. hasArea()
    // also stands in front of the divisions by the original width and height.
    if (settling_ || !rzcbEnable->isChecked() || !rzmtLink->isChecked() || !hasArea())
        return;
    settling_ = true;
    TNumEdit* from = x ? nedXSize : nedYSize;
    TNumEdit* to = x ? nedYSize : nedXSize;
    // Percentages are the same for both sides, so the text is copied. Other units are scaled by
    // the original proportions: with an original of 400 by 200, a width of 10 sets the height to
    // 10 * 200 / 400 = 5.
    if (unit() == 0)
        to->setText(from->text());
    else
        to->SetValue(x ? from->GetValue() * orgHeight / orgWidth : from->GetValue() * orgWidth / orgHeight);
    settling_ = false;
}

void TReproForm::SizeFieldEnter(bool x)
{
    // Without the link the height still has to be entered, so Enter moves on to it. Enter in the
    // height field, or in either field when linked, shows the preview and moves to the run button.
    if (x && !rzmtLink->isChecked()) {
        nedYSize->setFocus();
        nedYSize->selectAll();
        return;
    }
    PreviewRun();
    rzbtnRectRun->setFocus();
}

void TReproForm::ShowNewSize()
{
    // The stored size is in dots and is converted to the chosen unit here; ReadNewSize does the
    // reverse.
    nedXSize->SetValue(ReproFieldFromSize(newWidth, unit(), orgWidth, dpi()));
    nedYSize->SetValue(ReproFieldFromSize(newHeight, unit(), orgHeight, dpi()));
}

void TReproForm::UnitChanged(int)
{
    ShowNewSize();
    const int u = unit();
    // Held as a double so that the divisions below keep their fraction. At 160 dots per inch, 640
    // dots read 4.00 inches or 10.16 centimetres; in percent the original is 100 by definition.
    const double d = dpi();
    auto label = [&](int32_t size) {
        switch (u) {
        case 0: return QString::asprintf("%i", 100);
        case 1: return QString::asprintf("%.2f", size / d * 2.54);
        case 2: return QString::asprintf("%.2f", size / d);
        default: return QString::asprintf("%ld", long(size));
        }
    };
    lbXSize->setText(label(orgWidth));
    lbYSize->setText(label(orgHeight));
}

void TReproForm::ReadNewSize()
{
    const int32_t w = ReproSizeFromField(nedXSize->GetValue(), unit(), orgWidth, dpi());
    const int32_t h = ReproSizeFromField(nedYSize->GetValue(), unit(), orgHeight, dpi());
    // A negative result leaves the earlier width or height in place, each side judged separately.
    if (w >= 0)
        newWidth = w;
    if (h >= 0)
        newHeight = h;
}

// ---- PERSP fields -----------------------------------------------------------------------------------

// The axis buttons show the direction each axis recedes to.
void TReproForm::showDirections()
{
    rzmtXaxis->setIcon(ReproAxisGlyph(true, directionX != 0));
    rzmtYaxis->setIcon(ReproAxisGlyph(false, directionY != 0));
    // The checked state follows mode, so a click that toggled a button is corrected here and at
    // most one axis looks pressed.
    rzmtXaxis->setChecked(mode == 2);
    rzmtYaxis->setChecked(mode == 3);
}

void TReproForm::SetAxisX()
{
    // The mode is set first because PullEdit and the change handlers do nothing outside modes 2
    // and 3. The angle comes before the ratio, whose default is worked out from it.
    mode = 2;
    angle = 45;
    edAngle->SetValue(angle);
    ratio = ReproDefaultRatio(angle, orgWidth, orgHeight);
    edRatio->SetValue(ratio);
    directionX = 0;
    showDirections();
    // Brings the default distance into the range that belongs to 45 degrees, if it lies outside.
    PullEdit(edAngle);
    edAngle->selectAll();
}

void TReproForm::SetAxisY()
{
    // Takes the defaults for angle and ratio from the X axis, which also resets directionX, and
    // then overrides the mode; the second showDirections is needed to show the change.
    SetAxisX();
    mode = 3;
    directionY = 0;
    showDirections();
}

void TReproForm::PopupXClick(int tag)
{
    // Only the axis and its direction change; the angle and distance already entered are kept,
    // unlike in SetAxisX.
    mode = 2;
    directionX = uint8_t(tag == 1);
    showDirections();
}

void TReproForm::PopupYClick(int tag)
{
    mode = 3;
    directionY = uint8_t(tag == 1);
    showDirections();
}

// An angle outside 10..80 or a distance outside its range shows the kept
// value again; a new angle pulls the distance into its range.
void TReproForm::PullEdit(TNumEdit* edit)
{
    // Zero or less is left standing in the field and changes nothing.
    if (!(edit->GetValue() > 0) || (mode != 2 && mode != 3))
        return;
    const int32_t v = edit->GetIntValue();
    if (edit == edAngle) {
        // With 45 kept, typing 85 brings 45 back, while 60 is taken over. Both ends, 10 and 80,
        // are allowed.
        if (v >= 10 && v <= 80)
            angle = v;
        edAngle->SetValue(angle);
        const TRatioRange range = ReproRatioRange(angle, orgHeight);
        // The permitted distance depends on the angle, so a distance that no longer fits drops to
        // the minimum of the new range.
        if (ratio < range.Min || ratio > range.Max) {
            ratio = range.Min;
            edRatio->SetValue(ratio);
        }
    } else if (edit == edRatio) {
        const TRatioRange range = ReproRatioRange(angle, orgHeight);
        if (v >= range.Min && v <= range.Max)
            ratio = v;
        edRatio->SetValue(ratio);
    }
}

// A value typed into a field counts at once when it is in range, so that
// ENTER runs with it; one out of range waits for Enter to be put back.
void TReproForm::AngleChange()
{
    if (mode != 2 && mode != 3)
        return;
    const int32_t v = edAngle->GetIntValue();
    // While 45 is being typed, the first digit gives 4, which is below 10 and is left alone;
    // correcting it at once would make the number impossible to type. The second digit gives 45,
    // which is stored.
    if (edAngle->GetValue() > 0 && v >= 10 && v <= 80)
        PullEdit(edAngle);
}

void TReproForm::DistanceChange()
{
    if (mode != 2 && mode != 3)
        return;
    const int32_t v = edRatio->GetIntValue();
    // The range is worked out for the angle in force now, so the same distance may be accepted at
    // one angle and left waiting at another.
    const TRatioRange range = ReproRatioRange(angle, orgHeight);
    if (edRatio->GetValue() > 0 && v >= range.Min && v <= range.Max)
        PullEdit(edRatio);
}

// Enter in the angle or distance field; the canvas takes the keys after it.
void TReproForm::EditKeyDown(TNumEdit* edit, int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    // The checked function button decides what Enter does; in perspective it only settles the
    // field, putting the kept value back when the typed one is out of range.
    if (rzbtPull->isChecked())
        rzbtnPullRunClick();
    else if (!rzbtRect->isChecked())
        PullEdit(edit);
    else
        rzbtnRectRunClick();
    if (canvas_)
        canvas_->iMainImage->setFocus();
}

// ---- keys ----------------------------------------------------------------------------------------------

void TReproForm::MainImageKeyDown(int key, Qt::KeyboardModifiers)
{
    if (!hasArea())
        return;
    // In typed entry Enter on the canvas runs the resize as the button does; every other key ends
    // at the mode test below.
    if (mode == 4 && rzcbEnable->isChecked() && key == ReproEnter) {
        rzbtnRectRunClick();
        return;
    }
    if (mode != 0)
        return;
    if (key == ReproEnter) {
        rzbtnRectRunClick();
    } else if (key == ReproControl) {
        // Control previews the resize through rect_repro, while Enter runs it.
        rect_repro();
    } else if (key >= ReproLeft && key <= ReproDown) {
        // The corner moves by the arrows: the view must not scroll under it.
        if (canvas_) {
            canvas_->EnableViewControls(false);
            // Remembered so that restoreViewControls can turn the controls on again, which happens
            // when the tool closes or the canvas changes, not when the key is released.
            viewControlsOff_ = true;
        }
        // The target is worked out from both the original and the current rectangle, so repeated
        // presses continue from where the corner is now.
        const QPoint target = ReproArrowTarget(key, orgRect, newRect);
        MoveRectCorner(target.x(), target.y());
    }
}
