/*
 * Runs the move/copy tool's window: buttons, menu items, keys and the angle box set the type,
 * function and phase held in State, and the build, place and expansion methods do the bitmap work.
 * InitForm binds the canvas, loads the settings and builds the first floating image; from then on
 * the mouse callbacks lead to FollowPoint and PlaceAt. A choice of type goes through TypeClick,
 * which drops overlays and the expansion stamp, sets the phase and rebuilds the floating image
 * where needed. canvas_ is null while the tool is not bound, so methods that can run then test it
 * first. CloseTool undoes InitForm's changes to the view while canvas_ is still set.
 */
#include "selection/MoveCopyForm.h"

#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/ProgramFont.h"
#include "foundation/WaitCursor.h"
#include "imaging/WorkArea.h"
#include "selection/FloatingCanvas.h"
#include "selection/MoveCopySettings.h"
#include "selection/MoveCopyUnderStamp.h"
#include "tools/LumActionManager.h"
#include "tools/MainMenu.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

TMoveCopyForm* MoveCopyForm = nullptr;

namespace {

// The canvas's keys as the tool palette passes them: virtual-key codes.
enum : int { VkReturn = 0x0D, VkShift = 16, VkControl = 17, VkZ = 'Z', VkNumpad2 = 0x62, VkNumpad4 = 0x64,
    VkNumpad6 = 0x66, VkNumpad8 = 0x68, VkF1 = 0x70, VkF2 = 0x71 };

// Action names by type code, without the Copy / Move prefix.
const char* const ActionNames[7] = { "Normal", "TBMirror", "LRMirror", "Rotate180", "Rotate", "Bend",
    "RotateMirror" };

} // namespace

int MoveCopyTypeOfTag(int tag)
{
    // Entry 0 only fills the place of tag 0, so that a tag can index the table directly. Menu
    // order is not type-code order: Rotate 180 is tag 5 here but stands at index 3 in ActionNames.
    static constexpr int types[8] = { -1, mctNormal, mctTBMirror, mctLRMirror, mctRotatingMirror, mctTBLRMirror,
        mctRotate, mctBend };
    return tag >= 1 && tag <= 7 ? types[tag] : -1;
}

// Order matters here: the string table is loaded and the controls and menus exist before setTexts,
// which reads the one and writes to the others. The window has a fixed size and switches between
// two heights in TypeClick.
TMoveCopyForm::TMoveCopyForm(QWidget* owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("MoveCopyForm"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("MoveCopy"));
    ApplyProgramFont(this);
    buildControls();
    buildMenus();
    setTexts();
    setFixedSize(ClientWidth, CompactHeight);
    DrawAnchorMark(Anchor);
    MouseStop = new QTimer(this);
    MouseStop->setObjectName(QStringLiteral("MouseStop"));
    MouseStop->setInterval(500);
    // The timer repeats every 500 ms until something stops it; TypeClick and CloseTool both do, so
    // that no preview comes up for a type or canvas that is gone.
    MouseStop->setSingleShot(false);
    connect(MouseStop, &QTimer::timeout, this, [this] { MouseStopTimer(); });
    MoveCopyForm = this;
}

TMoveCopyForm::~TMoveCopyForm()
{
    // The mouse callbacks capture this object, so they are released before it goes away.
    bindCanvas(nullptr);
    // Cleared only when it still points here, so that another window that has since registered
    // itself is left in place.
    if (MoveCopyForm == this)
        MoveCopyForm = nullptr;
}

void TMoveCopyForm::setTexts()
{
    setWindowTitle(QStringLiteral("Move / Copy"));
    rzrbCopy->setText(CommonStrings.GetString(63));
    rzrbMove->setText(CommonStrings.GetString(64));
    Label1->setText(CommonStrings.GetString(38));
    btnRotateRun->setText(CommonStrings.GetString(26));
    rzmtbtNormal->setToolTip(CommonStrings.GetString(43));
    rzmtbtTBLRMirror->setToolTip(CommonStrings.GetString(65));
    rzmtbtTBMirror->setToolTip(CommonStrings.GetString(66));
    rzmtbtLRMirror->setToolTip(CommonStrings.GetString(67));
    rzmtbtRotate->setToolTip(Strings.GetString(0));
    rzmtbtBend->setToolTip(Strings.GetString(1));
    sbBeforeDeg->setToolTip(Strings.GetString(2));
    rzmtbtRotatingMirror->setToolTip(Strings.GetString(3));
    rzcbRotatePreview->setToolTip(Strings.GetString(4));
    imgPreview->setToolTip(Strings.GetString(4));
    rzcbRotatePreview->setText(Strings.GetString(4));
    rzcbExp->setText(Strings.GetString(5));
    rzmtbtBendFan->setToolTip(QStringLiteral("Fan Shaped"));
    rzmtbtBendTube->setToolTip(QStringLiteral("Tube Shaped"));
    Copy1->setTitle(CommonStrings.GetString(63));
    Move1->setTitle(CommonStrings.GetString(64));
    const QString captions[7] = { QStringLiteral("Nomal"), QStringLiteral("T/B Mirror"), QStringLiteral("L/R Mirror"),
        QStringLiteral("Rotating Mirror"), QStringLiteral("Rotate 180"), QStringLiteral("Rotate"),
        QStringLiteral("Bend") };
    for (size_t i = 0; i < 7; ++i) {
        CopyItems[i]->setText(captions[i]);
        MoveItems[i]->setText(captions[i]);
    }
    // Runs last because it replaces the plain tooltips set above with those that name a shortcut.
    // A type whose hint is empty keeps its plain tooltip.
    UpdateTypeHints(true);
}

// The type buttons' hints name the shortcut of the copy or move action.
void TMoveCopyForm::UpdateTypeHints(bool copy)
{
    // Without the action manager the tooltips stay as they are.
    if (!LumActionManager)
        return;
    const QString prefix = copy ? QStringLiteral("Copy") : QStringLiteral("Move");
    for (int type = 0; type < 7; ++type) {
        const QString hint
            = LumActionManager->ShortcutHint(QStringLiteral("MoveCopy"), prefix + QLatin1String(ActionNames[type]));
        if (!hint.isEmpty())
            TypeButton(type)->setToolTip(hint);
    }
}

// Null for a code outside the seven types. Callers here use the result without a test, so they
// must pass a known type code.
QToolButton* TMoveCopyForm::TypeButton(int type) const
{
    switch (type) {
    case mctNormal: return rzmtbtNormal;
    case mctTBMirror: return rzmtbtTBMirror;
    case mctLRMirror: return rzmtbtLRMirror;
    case mctTBLRMirror: return rzmtbtTBLRMirror;
    case mctRotate: return rzmtbtRotate;
    case mctBend: return rzmtbtBend;
    case mctRotatingMirror: return rzmtbtRotatingMirror;
    default: return nullptr;
    }
}

// ---- the tool protocol --------------------------------------------------------------------

void TMoveCopyForm::InitForm(int)
{
    TMainImageForm* canvas = MainImageForm;
    // The tool needs a bitmap and a work area with a mask to lift from. On failure nothing has
    // been bound yet, so canvas_ stays as it was and StartFailed reports the outcome.
    if (!canvas || !canvas->iMainImage || !canvas->iMainImage->CurrentBitmap || !canvas->WorkArea
        || !canvas->WorkArea->Mask) {
        startFailed_ = true;
        return;
    }
    bindCanvas(canvas);
    // State is made anew before LoadSettings fills in the function and type, and both must be
    // there before SetMoveCopyImage builds the first floating image.
    State = MoveCopyState();
    Cross.Reset();
    KeyOffsetX = KeyOffsetY = 0;
    crossesGone();
    Stamped = false;
    canvas->iMainImage->InitBackGround(2);
    canvas->iMainImage->SetSubEnabled(true);
    ResetSelection();
    LoadSettings();
    // A failed build leaves the canvas bound and its background and sub image enabled; CloseTool
    // is what takes these back.
    if (!SetMoveCopyImage(false)) {
        startFailed_ = true;
        return;
    }
    GuideShown = 0;
    OverlayDrawn = 0;
    DrawAnchorMark(Anchor);
}

// The stamp comes off the design and the settings are saved first, then the view is cleaned up.
// The canvas is unbound last, because the steps before it work through canvas_. ExitBackGround(2)
// pairs with InitBackGround(2) in InitForm.
bool TMoveCopyForm::CloseTool(bool)
{
    MouseStop->stop();
    if (canvas_)
        RestoreUnderExpansion();
    SaveSettings();
    OverlayDrawn = 0;
    if (canvas_) {
        canvas_->ClearCrossLines();
        canvas_->ClearTrackers(true);
        VQLayerImage* view = canvas_->iMainImage;
        view->SetSubVisible(false);
        view->SetSubEnabled(false);
        view->ExitBackGround(2);
        RefreshImageViews();
    }
    bindCanvas(nullptr);
    return true;
}

void TMoveCopyForm::closeEvent(QCloseEvent* event)
{
    // The window never closes itself. It asks the main menu to close the active tool, and only if
    // this window is the one registered for move/copy, so that another active tool is not closed
    // by mistake.
    event->ignore();
    if (MainMenuForm && ToolFormOf(tiMoveCopy) == this)
        MainMenuForm->PostCloseActiveTool();
}

void TMoveCopyForm::bindCanvas(TMainImageForm* canvas)
{
    canvas_ = canvas;
    if (!canvas) {
        mouse_.Release();
        return;
    }
    // Points are acted on only while the bound canvas is still the current main image. The last
    // callback forgets the canvas pointer, which makes the null tests in the other methods hold.
    mouse_.Bind(
        canvas, [](Qt::MouseButton, Qt::KeyboardModifiers, int, int) {},
        [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
            if (canvas_ == MainImageForm)
                FollowPoint(x, y);
        },
        [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
            if (button == Qt::LeftButton && canvas_ == MainImageForm)
                PlaceAt(x, y);
        },
        [this] { canvas_ = nullptr; });
}

// The overview's display mode decides whether the background pixels of
// the lifted area float with it: Normal hides them, Off shows them again;
// Gauze and Overlap leave the mask alone.
void TMoveCopyForm::MaskChanged()
{
    // With no floating image built there is no mask to adjust.
    if (!canvas_ || FloatImage.Width <= 0)
        return;
    const int style = FloatingPasteStyle();
    if (style == psNormal)
        SubtractBgInArea();
    else if (style == psOff)
        AddBgInArea();
    UpdateFloatingMask(true);
    canvas_->iMainImage->Invalidate();
}

// Returns true only when an outline was marked as drawn, so a second call in a row returns false
// and does nothing. GuideShown is left alone, unlike in clearOverlay, which drops both marks.
bool TMoveCopyForm::CancelOperation()
{
    if (!OverlayDrawn)
        return false;
    OverlayDrawn = 0;
    if (canvas_)
        canvas_->ClearTrackers(false);
    return true;
}

void TMoveCopyForm::clearOverlay()
{
    OverlayDrawn = 0;
    GuideShown = 0;
    if (canvas_)
        canvas_->ClearTrackers(true);
}

void TMoveCopyForm::setAngleControls(bool enabled)
{
    sbBeforeDeg->setEnabled(enabled);
    rzcbRotate->setEnabled(enabled);
    btnRotateRun->setEnabled(enabled);
}

// ---- settings -------------------------------------------------------------------------------

void TMoveCopyForm::LoadSettings()
{
    TMoveCopySettings settings;
    settings.Load(MoveCopyIniFileName());
    QRadioButton* function = settings.Move ? rzrbMove : rzrbCopy;
    function->setChecked(true);
    // Called directly so that State.Move and the tooltips agree with the radio button just
    // checked.
    FunctionClick(function);
    // The type is set straight into State instead of through TypeClick, so nothing is built here;
    // InitForm builds once after this returns. Recording the button as the last one makes a first
    // click on Normal count as a repeat when Normal was the saved type.
    State.SetType(settings.Type);
    TypeButton(settings.Type)->setChecked(true);
    lastTypeButton_ = TypeButton(settings.Type);
    LastAngle = settings.BeforeDeg;
}

void TMoveCopyForm::SaveSettings()
{
    TMoveCopySettings settings;
    settings.Move = State.Move();
    settings.Type = State.Type();
    settings.BeforeDeg = LastAngle;
    settings.Save(MoveCopyIniFileName());
}

void TMoveCopyForm::fail(const char* method, int line, TMessageCode code)
{
    WriteErrorLog(code, QStringLiteral("MoveCopy_F"), QLatin1String(method), line);
    ShowMessageCode(code, mbOK);
}

// ---- type and function ----------------------------------------------------------------------

void TMoveCopyForm::chooseType(QToolButton* button)
{
    TypeClick(button);
    button->setChecked(true);
}

// Makes the sender's type current, starting from a clean canvas: outlines, guides, preview timer
// and stamp go first, then State and the panels are set, then the floating image is rebuilt unless
// it can stay. Also used to restart the current type, so it must work when the sender is already
// checked.
void TMoveCopyForm::TypeClick(QToolButton* sender)
{
    if (canvas_)
        canvas_->ClearTrackers(true);
    GuideShown = 0;
    OverlayDrawn = 0;
    PreviewShown = 0;
    MouseStop->stop();
    // The stamp has to leave the design before the rebuild below, or the selection would be read
    // with the stamp's pixels in it.
    if (canvas_ && Stamped) {
        State.ClearPhaseBits(MoveCopyState::PhaseFollow);
        RestoreUnderExpansion();
    }
    rzpnRotateBand->hide();
    mpPanel->move(mpPanel->x(), 63);
    // A sender that matches none of the buttons below counts as Normal.
    int type = mctNormal;
    if (sender == rzmtbtTBMirror)
        type = mctTBMirror;
    else if (sender == rzmtbtLRMirror)
        type = mctLRMirror;
    else if (sender == rzmtbtTBLRMirror)
        type = mctTBLRMirror;
    else if (sender == rzmtbtRotate)
        type = mctRotate;
    else if (sender == rzmtbtRotatingMirror)
        type = mctRotatingMirror;
    else if (sender == rzmtbtBend)
        type = mctBend;
    State.SetType(uint8_t(type));
    if (MoveCopyState::IsRotationKind(uint8_t(type))) {
        Bend = TBendInput();
        // The bend starts with its followed point in the middle of the area. For SelLeft 10 and
        // SelWidth 40 that is x = 30.
        BendFigure = BendFigureAt(areaRect(), SelLeft + SelWidth / 2, SelTop + SelHeight / 2, true);
        TubePreviewSize = 0;
        // Bend starts from zero, while rotate and rotating mirror carry on with the angle already
        // set.
        Angle = type == mctBend ? 0 : Angle;
        // A phase of PhaseFixed, left by an applied angle, is not reset here; any other phase
        // starts again from 0. The follow bit is added in both cases.
        if (State.Phase() != MoveCopyState::PhaseFixed)
            State.SetPhase(0);
        State.SetPhaseBits(MoveCopyState::PhaseFollow);
        if (canvas_)
            canvas_->iMainImage->SetSubVisible(false);
        mpPanel->hide();
        rzpnRotateBand->show();
        (type == mctBend ? BendPanel : RotatePanel)->raise();
        BendPanel->setVisible(type == mctBend);
        RotatePanel->setVisible(type != mctBend);
        // While Expansion is checked the angle controls stay closed.
        const bool angleOpen = !rzcbExp->isChecked();
        sbBeforeDeg->setEnabled(angleOpen);
        rzcbRotate->setEnabled(angleOpen);
        btnRotateRun->setEnabled(angleOpen);
        setFixedSize(ClientWidth, BandHeight);
    } else {
        State.SetPhase(0);
        mpPanel->show();
        setFixedSize(ClientWidth, CompactHeight);
    }
    // The plain selection already floating stays unless a mirror is asked for.
    const bool keep = State.Stage() == 1 && State.PlainCopy() && !MoveCopyState::IsMirrorKind(uint8_t(type));
    // A rebuild is skipped only when a plain copy of the selection is already floating and the new
    // type is not a mirror.
    if (!keep) {
        if (MoveCopyState::IsRotationKind(uint8_t(type))) {
            // Rotations and bends start from the unmirrored selection, so the type is Normal while
            // the image is built and is put back afterwards. The follow bit is set again after
            // that, since the rebuild comes after the first time it was set.
            State.SetType(mctNormal);
            ResetSelection();
            SetMoveCopyImage(false);
            State.SetType(uint8_t(type));
            State.SetPhaseBits(MoveCopyState::PhaseFollow);
        } else {
            ResetSelection();
            SetMoveCopyImage(false);
        }
    }
    // Hidden a second time because the rebuild above ran after the first hide. Until there is a
    // turned or bent result, the plain piece must not show.
    if (MoveCopyState::IsRotationKind(uint8_t(type)) && canvas_)
        canvas_->iMainImage->SetSubVisible(false);
    // A checked Expansion box starts a new band over the new image.
    if (rzcbExp->isChecked()) {
        State.SetExpansion(1);
        State.SetPhaseBits(MoveCopyState::PhaseExpansion);
        setAngleControls(false);
    }
    // Normal again right after Normal rebuilds nothing: the view keeps its
    // cross line until the next point takes it away.
    const bool again = sender == rzmtbtNormal
        && (lastTypeButton_ == rzmtbtNormal || (rzcbExp->isChecked() && !lastTypeButton_)) && !KeyPlaced;
    // Must come before lastTypeButton_ and KeyPlaced are updated: whether this is a repeat of
    // Normal is judged from their old values.
    Cross.TypeChosen(again, rzcbExp->isChecked());
    crossesGone();
    lastTypeButton_ = sender;
    KeyPlaced = 0;
}

void TMoveCopyForm::FunctionClick(QRadioButton* sender)
{
    const bool copy = sender == rzrbCopy;
    State.SetMove(copy ? 0 : 1);
    UpdateTypeHints(copy);
}

// Switching between fan and tube chooses Bend again, so a bend in progress starts over in the new
// shape.
void TMoveCopyForm::BendTypeClick(QToolButton* sender)
{
    sender->setChecked(true);
    chooseType(rzmtbtBend);
}

void TMoveCopyForm::chooseByTag(bool move, int tag)
{
    // The window shows the function the menu chose.
    QRadioButton* function = move ? rzrbMove : rzrbCopy;
    function->setChecked(true);
    FunctionClick(function);
    // Tag 0, which a null menu item gives, and other unknown tags yield -1: the function still
    // changes but the type stays. A known type is chosen even if its button is already checked,
    // which rebuilds it, unlike in ExecuteCommand.
    const int type = MoveCopyTypeOfTag(tag);
    if (type >= 0)
        chooseType(TypeButton(type));
}

void TMoveCopyForm::Nomal1Click(QAction* item)
{
    chooseByTag(false, item ? item->data().toInt() : 0);
}

void TMoveCopyForm::Nomal2Click(QAction* item)
{
    chooseByTag(true, item ? item->data().toInt() : 0);
}

void TMoveCopyForm::SubMode(const QString& item, int tag)
{
    // Only the start of the text decides the function, and the tag alone decides the type.
    // "Move/Bend" with tag 7 is a moving bend; text that does not start with "Move" copies.
    chooseByTag(item.startsWith(QLatin1String("Move")), tag);
}

void TMoveCopyForm::ExecuteCommand(const QString& caption)
{
    // The caption is matched whole against prefix plus action name, and the loop ends once type is
    // set. "MoveBend" matches at t = 5 and gives a moving bend. An unknown caption changes
    // nothing, and a button already checked is not chosen again, so work in progress survives a
    // repeated command.
    int type = -1;
    bool move = false;
    for (int t = 0; t < 7 && type < 0; ++t) {
        if (caption == QLatin1String("Copy") + QLatin1String(ActionNames[t]))
            type = t;
        else if (caption == QLatin1String("Move") + QLatin1String(ActionNames[t]))
            type = t, move = true;
    }
    if (type < 0)
        return;
    QRadioButton* function = move ? rzrbMove : rzrbCopy;
    if (!function->isChecked()) {
        function->setChecked(true);
        FunctionClick(function);
    }
    QToolButton* button = TypeButton(type);
    if (!button->isChecked())
        chooseType(button);
}

// ---- the angle box ----------------------------------------------------------------------------

void TMoveCopyForm::btnRotateRunClick()
{
    // The focus leaves the angle box, so that the canvas's keys reach the tool.
    if (isVisible())
        rzcbExp->setFocus();
    TWaitCursor wait;
    bool ok = false;
    // The value is only checked here, not handed on to the run methods. The range is half open: 0
    // and 359.9 pass, 360 and -1 do not, and empty text fails to parse. Bend is turned away
    // because it takes no typed angle.
    const double degrees = rzcbRotate->currentText().trimmed().toDouble(&ok);
    if (!ok || degrees < 0 || degrees >= 360 || !MoveCopyState::IsRotationKind(State.Type())
        || State.Type() == mctBend)
        return;
    State.SetPhaseBits(MoveCopyState::PhaseFollow);
    if (State.Type() == mctRotate)
        RunData();
    else
        RunDataRotatingMirror();
    // One angle is applied per choice of type: these stay disabled until TypeClick opens them
    // again.
    sbBeforeDeg->setEnabled(false);
    rzcbRotate->setEnabled(false);
    btnRotateRun->setEnabled(false);
    GuideShown = 0;
    if (canvas_)
        canvas_->ClearTrackers(true);
    // Set after the run, replacing the follow phase set before it, so the turned piece counts as
    // finished.
    State.SetPhase(MoveCopyState::PhaseFixed);
    // The turn is built: a stamp it was read from comes off the design.
    if (Stamped)
        RestoreUnderExpansion();
}

// The expansion stamp only shows what a turn or bend will read: a write of
// the design takes it off first, as choosing the type again does.
void TMoveCopyForm::Command(TToolCommand command)
{
    // Going through TypeClick does more than remove the stamp: it also clears the outlines and
    // restarts the type, so that no band or turn remains that was based on the stamp.
    if (command == TToolCommand::DesignToBeWritten && Stamped)
        TypeClick(TypeButton(State.Type()));
    else if (command == TToolCommand::ShortcutsChanged)
        UpdateTypeHints(rzrbCopy->isChecked());
}

void TMoveCopyForm::sbBeforeDegClick()
{
    // The angle is applied as the box shows it, with one decimal: a last angle of 12.34 is run as
    // 12.3.
    rzcbRotate->setEditText(QString::number(double(LastAngle), 'f', 1));
    btnRotateRunClick();
}

void TMoveCopyForm::rzcbRotateChange()
{
    // Empty text is no number either, so clearing the box brings the last angle back. The text put
    // back does parse, so a change it sets off ends here. Range is not checked at this point; 400
    // stays in the box.
    bool ok = false;
    rzcbRotate->currentText().toFloat(&ok);
    if (!ok)
        rzcbRotate->setEditText(QString::number(LastAngle));
}

void TMoveCopyForm::rzcbRotateDblClick()
{
    rzcbRotate->setFocus();
    rzcbRotate->lineEdit()->selectAll();
}

void TMoveCopyForm::rzcbRotateKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    // Three outcomes: text that is no number is replaced by the last angle without running, a
    // value from 0 up to but not including 360 is run, and a number outside that range stays in
    // the box with nothing done. The focus moves to the canvas in each case.
    bool ok = false;
    const double degrees = rzcbRotate->currentText().trimmed().toDouble(&ok);
    if (!ok)
        rzcbRotate->setEditText(QString::number(double(LastAngle), 'f', 1));
    else if (degrees >= 0 && degrees < 360)
        btnRotateRunClick();
    // Following keys reach the canvas.
    if (canvas_)
        canvas_->iMainImage->setFocus();
}

bool TMoveCopyForm::eventFilter(QObject* watched, QEvent* event)
{
    // Keys typed into the angle box reach the box itself (its line edit's
    // focus proxy), which hands them to the line edit past its filters.
    if (rzcbRotate && (watched == rzcbRotate || watched == rzcbRotate->lineEdit())
        && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter is consumed here so that the combo box does not also act on it; other keys pass
        // through to normal editing.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            rzcbRotateKeyDown(key);
            return true;
        }
    }
    if (rzcbRotate && watched == rzcbRotate->lineEdit() && event->type() == QEvent::MouseButtonDblClick) {
        rzcbRotateDblClick();
        return true;
    }
    if (watched == mpImage && event->type() == QEvent::MouseButtonPress) {
        // The position is relative to the picker label, which is what AnchorOfClick expects along
        // with the label's size.
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        mpImageMouseDown(p.x(), p.y());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the anchor picker ------------------------------------------------------------------------

void TMoveCopyForm::mpImageMouseDown(int x, int y)
{
    // The anchor has no part in rotations and bends, so a click leaves it unchanged for the next
    // plain or mirrored piece.
    if (State.IsRotationKind())
        return;
    Anchor = AnchorOfClick(x, y, mpImage->width(), mpImage->height(), Anchor);
    DrawAnchorMark(Anchor);
}

void TMoveCopyForm::DrawAnchorMark(uint8_t anchor)
{
    // The mark is a 7 x 7 rectangle, which a one-pixel pen draws 8 pixels wide. At w = 40 the
    // right-hand mark starts at 29 and ends at 36, leaving 3 pixels free, the same margin as on
    // the left. The centre mark runs from 16 to 23.
    const int w = mpImage->width(), h = mpImage->height();
    QPixmap picture(w, h);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    QPoint at;
    switch (anchor) {
    case 1: at = QPoint(3, 3); break;
    case 2: at = QPoint(w - 11, 3); break;
    case 3: at = QPoint(3, h - 11); break;
    case 4: at = QPoint(w - 11, h - 11); break;
    default: at = QPoint(w / 2 - 4, h / 2 - 4); break;
    }
    painter.drawRect(at.x(), at.y(), 7, 7);
    // Painting has to end before the pixmap is handed to the label.
    painter.end();
    mpImage->setPixmap(picture);
}

// ---- keys ---------------------------------------------------------------------------------------

void TMoveCopyForm::MainImageKeyDown(int key, Qt::KeyboardModifiers shift)
{
    // Whatever the key did, it goes on to placeByKey at the end, so choosing a type by key also
    // shows the piece at the anchor at once, unless the type is a rotation kind.
    Cross.KeyPressed();
    if (key == VkZ) {
        AxisLock = 1;
    } else if (key >= '1' && key <= '7') {
        // The digits have an order of their own, different from the menu tags: key 2 is the L/R
        // mirror and key 3 the T/B mirror, while tags 2 and 3 are the other way round.
        static constexpr int types[7] = { mctNormal, mctLRMirror, mctTBMirror, mctTBLRMirror, mctRotate,
            mctRotatingMirror, mctBend };
        QToolButton* button = TypeButton(types[key - '1']);
        if (!button->isChecked())
            chooseType(button);
    } else if (key == VkF1 && !rzrbCopy->isChecked()) {
        rzrbCopy->setChecked(true);
        FunctionClick(rzrbCopy);
    } else if (key == VkF2 && !rzrbMove->isChecked()) {
        rzrbMove->setChecked(true);
        FunctionClick(rzrbMove);
    } else if ((key == VkShift && (shift & Qt::ControlModifier)) || (key == VkControl && (shift & Qt::ShiftModifier))) {
        // Ctrl + Shift toggles Expansion.
        rzcbExp->setChecked(!rzcbExp->isChecked());
        // Called by hand because setChecked does not emit the clicked signal.
        rzcbExpClick();
    }
    placeByKey(key);
}

// The keyboard placement: the floating image at the anchor point of the
// work area plus the keypad's offsets; Enter lays it down there.
void TMoveCopyForm::placeByKey(int key)
{
    if (!canvas_ || !canvas_->WorkArea || !canvas_->WorkArea->Mask)
        return;
    const QRect b = canvas_->WorkArea->Bounds;
    // The right and bottom edges are exclusive. They are computed from the size because
    // QRect::right() and bottom() give the last pixel inside, one less.
    const int32_t l = b.left(), t = b.top(), r = b.left() + b.width(), btm = b.top() + b.height();
    int32_t ax = 0, ay = 0;
    switch (Anchor) {
    case 1: ax = l; ay = t; break;
    case 2: ax = r; ay = t; break;
    case 3: ax = l; ay = btm; break;
    case 4: ax = r; ay = btm; break;
    // The centre rounds up for an odd size: from 10 to 15 it is 10 + 2 + 1 = 13.
    default: ax = l + (r - l) / 2 + (r - l) % 2; ay = t + (btm - t) / 2 + (btm - t) % 2; break;
    }
    const TUnionBitmap* image = canvas_->iMainImage->CurrentBitmap;
    // Keeps room for the whole piece: in an image 100 wide, a piece 30 wide with the anchor at 80
    // is moved to 70. A piece larger than the image gives a negative limit, and the outer max then
    // holds the point at 0. The keypad offsets are added after this, so they are not limited here.
    ax = std::max(0, std::min(ax, image->Width - FloatWidth));
    ay = std::max(0, std::min(ay, image->Height - FloatHeight));
    // Each keypad press moves the piece by one pixel, and the offsets add up over presses until
    // Enter or a new start of the tool clears them.
    switch (key) {
    case VkNumpad4: --KeyOffsetX; break;
    case VkNumpad6: ++KeyOffsetX; break;
    case VkNumpad8: --KeyOffsetY; break;
    case VkNumpad2: ++KeyOffsetY; break;
    default: break;
    }
    if (key == VkReturn) {
        // The point is taken before the offsets are cleared, so the next piece starts from the
        // bare anchor again. KeyPlaced is set after placing; TypeClick reads it so that Normal
        // chosen next does not count as a repeat. Enter works for rotations and bends too.
        const int32_t px = ax + KeyOffsetX, py = ay + KeyOffsetY;
        KeyOffsetX = KeyOffsetY = 0;
        PlaceAt(px, py);
        KeyPlaced = 1;
        return;
    }
    // Rotations and bends take their angle or shape from the followed point, so a key press must
    // not feed them the anchor's position.
    if (!State.IsRotationKind())
        FollowPoint(ax + KeyOffsetX, ay + KeyOffsetY);
}
