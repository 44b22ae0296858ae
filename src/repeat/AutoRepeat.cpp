// The auto repeat tool window: construction, the tool protocol, the modes
// and the drops.
#include "repeat/AutoRepeat.h"

#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/ProgramFont.h"
#include "foundation/StatusProgress.h"
#include "imaging/WorkArea.h"
#include "repeat/RepeatMargins.h"
#include "repeat/RepeatTools.h"
#include "tools/LumActionManager.h"
#include "tools/MainMenu.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <iterator>

// Set as the last step of construction, so a half-built window is not reached through it.
TAutoRepeatForm* AutoRepeatForm = nullptr;

namespace {

// Items of the "Common" section.
enum AutoRepeatCommonText { CmnStop = 24, CmnMax = 39, CmnNormal = 43, CmnHalfDropVer = 73, CmnHalfDropHor = 74 };

// MainImageKeyDown compares character codes ('1' is 49, Return is 13), while eventFilter gets
// Qt::Key values; the two are not interchangeable.
constexpr int KeyReturn = 13;

QToolButton* repeatButton(QWidget* parent, const char* name, bool checkable)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCheckable(checkable);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

} // namespace

// ---- construction --------------------------------------------------------------

TAutoRepeatForm::TAutoRepeatForm(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("AutoRepeatForm"));
    setWindowFlags(Qt::Tool);
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Repeat"));
    // The controls must exist before the fonts, texts and hints below are given to them.
    buildControls();
    ApplyProgramFont(this);
    ApplyProgramFont(LabelMax1);
    const auto common = [](int i) { return CommonStrings.GetString(i); };
    rzbtANormal->setText(common(CmnNormal));
    rzbtAHor->setText(common(CmnHalfDropHor));
    rzbtAVer->setText(common(CmnHalfDropVer));
    LabelMax1->setText(common(CmnMax));
    rzbtStop->setText(common(CmnStop));
    SetCommandHints();
    // The window opens at the low height; ShowRepeatPanel raises it to PanelHeight once a repeat
    // is shown.
    setClientHeight(ClosedHeight);
    AutoRepeatForm = this;
}

TAutoRepeatForm::~TAutoRepeatForm()
{
    if (AutoRepeatForm == this)
        AutoRepeatForm = nullptr;
}

void TAutoRepeatForm::buildControls()
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    rzbtANormal = repeatButton(this, "rzbtANormal", true);
    rzbtAHor = repeatButton(this, "rzbtAHor", true);
    rzbtAVer = repeatButton(this, "rzbtAVer", true);
    // The group's ids are the mode tags, which lets Nomal2Click find a button from a popup item's
    // tag.
    modeGroup_ = new QButtonGroup(this);
    modeGroup_->setExclusive(true);
    modeGroup_->addButton(rzbtANormal, TagNormal);
    modeGroup_->addButton(rzbtAVer, TagVertical);
    modeGroup_->addButton(rzbtAHor, TagHorizontal);
    rzbtANormal->setChecked(true);
    for (QAbstractButton* b : modeGroup_->buttons()) {
        // clicked, unlike toggled, is not emitted by setChecked, so showMode can press a button
        // without starting rzbtAMethodClick again.
        const int tag = modeGroup_->id(b);
        // A press on the button already down changes nothing.
        connect(b, &QAbstractButton::clicked, this, [this, tag] { rzbtAMethodClick(tag); });
    }
    grid->addWidget(rzbtANormal, 0, 0, 1, 2);
    grid->addWidget(rzbtAHor, 1, 0, 1, 2);
    grid->addWidget(rzbtAVer, 2, 0, 1, 2);

    LabelMax1 = new QLabel(this);
    LabelMax1->setObjectName(QStringLiteral("LabelMax1"));
    LabelMax1->setEnabled(false);
    ComboBoxWH1 = new QComboBox(this);
    ComboBoxWH1->setObjectName(QStringLiteral("ComboBoxWH1"));
    ComboBoxWH1->setEditable(true);
    // Typed text must not join the list: it would then pass for a list item in IsTypedDrop.
    ComboBoxWH1->setInsertPolicy(QComboBox::NoInsert);
    // The order counts: the item's index, not its text, is what FractionDrop receives.
    ComboBoxWH1->addItems({ "1/8", "1/4", "1/2", "3/4", "7/8" });
    ComboBoxWH1->setCurrentIndex(-1);
    ComboBoxWH1->setEnabled(false);
    // Return and double click go to the line edit inside the combo box, so eventFilter has to
    // watch that and not the box.
    ComboBoxWH1->lineEdit()->installEventFilter(this);
    connect(ComboBoxWH1, &QComboBox::activated, this, [this](int item) { ComboBoxWH1_Change(item); });
    grid->addWidget(LabelMax1, 3, 0);
    grid->addWidget(ComboBoxWH1, 3, 1);
    rzbtStop = repeatButton(this, "rzbtStop", false);
    rzbtStop->setEnabled(false);
    connect(rzbtStop, &QToolButton::clicked, this, [this] { rzbtStopClick(); });
    grid->addWidget(rzbtStop, 4, 0, 1, 2);
    grid->setRowStretch(5, 1);

    rptPopupMenu = new QMenu(this);
    rptPopupMenu->setObjectName(QStringLiteral("rptPopupMenu"));
    auto* kinds = new QActionGroup(rptPopupMenu);
    kinds->setExclusive(true);
    const struct {
        const char* name;
        int tag;
    } items[] = { { "Nomal2", TagNormal }, { "HalfdropVer2", TagVertical }, { "HalfdropHor3", TagHorizontal } };
    for (const auto& item : items) {
        QAction* action = rptPopupMenu->addAction(QString());
        action->setObjectName(QString::fromLatin1(item.name));
        // showMode reads the tag back from here to tick the item of the mode in force.
        action->setData(item.tag);
        action->setCheckable(true);
        action->setChecked(item.tag == TagNormal);
        kinds->addAction(action);
        connect(action, &QAction::triggered, this, [this, tag = item.tag] { Nomal2Click(tag); });
    }
    // Exit1 is neither checkable nor in the group, so showMode passes over it when it moves the
    // tick.
    QAction* exit = rptPopupMenu->addAction(QString());
    exit->setObjectName(QStringLiteral("Exit1"));
    connect(exit, &QAction::triggered, this, [this] { Exit1Click(); });
}

void TAutoRepeatForm::SetCommandHints()
{
    // Without the action manager the hints stay as they are.
    if (!LumActionManager)
        return;
    const QString category = QStringLiteral("AutoRepeat");
    rzbtANormal->setToolTip(LumActionManager->ShortcutHint(category, QStringLiteral("Normal")));
    rzbtAVer->setToolTip(LumActionManager->ShortcutHint(category, QStringLiteral("VertDiv")));
    rzbtAHor->setToolTip(LumActionManager->ShortcutHint(category, QStringLiteral("HorzDiv")));
    rzbtStop->setToolTip(LumActionManager->ShortcutHint(category, QStringLiteral("Exit")));
}

void TAutoRepeatForm::setClientHeight(int height) { resize(ClientWidth, height); }

TMainImageForm* TAutoRepeatForm::canvas() const { return MainImageForm; }

// ---- tool protocol -----------------------------------------------------------------

void TAutoRepeatForm::InitForm(int flag)
{
    TMainImageForm* c = canvas();
    // Emptied first: with no selection the unit becomes 0 x 0, which ApplyRepeat takes as nothing
    // to repeat and closes the tool.
    UnitRect = TileRect {};
    if (c && c->WorkArea && c->WorkArea->Mask) {
        const QRect b = c->WorkArea->Bounds;
        // TileRect's right and bottom lie one past the last pixel, unlike QRect::right(): left 10
        // and width 20 give right 30 and UnitWidth 20.
        UnitRect = TileRect { b.left(), b.top(), b.left() + b.width(), b.top() + b.height() };
    }
    UnitWidth = UnitRect.right - UnitRect.left;
    UnitHeight = UnitRect.bottom - UnitRect.top;
    if (!c || !c->IsRepeat || c->CurrentLayerNo != c->RepeatLayerNo) {
        rzbtStop->setEnabled(false);
        return;
    }
    // A repeat is already running here, so ShowRepeatPanel takes the drops and the mode from the
    // canvas and does not set them anew.
    if (flag == 1)
        ShowRepeatPanel();
    rzbtStop->setEnabled(stopAllowed(*c));
}

bool TAutoRepeatForm::stopAllowed(const TMainImageForm& c) const
{
    // The repeat ends on the layer set it started with.
    const bool layerMask = c.iMainImage && c.iMainImage->ActiveLayerMask();
    // With RepeatLayerNo 2 and RepeatLayerMasks 0, STOP is enabled on layer 2 without an active
    // layer mask, and disabled on layer 3 or with a mask.
    return c.IsRepeat && c.CurrentLayerNo == c.RepeatLayerNo && layerMask == bool(c.RepeatLayerMasks);
}

// Leaves the repeat itself running: IsRepeat, the mode and the drops stay on the canvas, where
// InitForm finds them when the tool comes back.
void TAutoRepeatForm::CloseTool()
{
    if (TMainImageForm* c = canvas())
        leaveSubView(*c);
}

// Shared by CloseTool, ApplyRepeat and ShowRepeatPanel, so it must bear being called repeatedly
// and without a view.
void TAutoRepeatForm::leaveSubView(TMainImageForm& c)
{
    VQLayerImage* view = c.iMainImage;
    if (!view)
        return;
    view->SetSubVisible(false);
    view->SetSubEnabled(false);
    view->setSubPaintType(0);
    view->ExitBackGround(8);
}

// The digits follow the buttons from top to bottom, not the tags: '2' is horizontal (tag 3) and
// '3' is vertical (tag 2). A key for the mode already down is ignored, which spares the selection
// and the margins another ApplyDrops.
void TAutoRepeatForm::MainImageKeyDown(int key)
{
    switch (key) {
    case '1':
        if (!rzbtANormal->isChecked())
            rzbtAMethodClick(TagNormal);
        break;
    case '2':
        if (!rzbtAHor->isChecked())
            rzbtAMethodClick(TagHorizontal);
        break;
    case '3':
        if (!rzbtAVer->isChecked())
            rzbtAMethodClick(TagVertical);
        break;
    case KeyReturn:
        // A list item ("1/2") shown is already the drop in force.
        if (!rzbtANormal->isChecked() && IsTypedDrop())
            applyTypedDrop();
        break;
    default:
        break;
    }
}

// The captions are the names SetCommandHints looks up in the "AutoRepeat" category, so both places
// must change together. Other captions do nothing.
void TAutoRepeatForm::ExecuteCommand(const QString& caption)
{
    if (caption == QLatin1String("Normal")) {
        if (!rzbtANormal->isChecked())
            rzbtAMethodClick(TagNormal);
    } else if (caption == QLatin1String("VertDiv")) {
        if (!rzbtAVer->isChecked())
            rzbtAMethodClick(TagVertical);
    } else if (caption == QLatin1String("HorzDiv")) {
        if (!rzbtAHor->isChecked())
            rzbtAMethodClick(TagHorizontal);
    } else if (caption == QLatin1String("Exit")) {
        rzbtStopClick();
    }
}

void TAutoRepeatForm::closeEvent(QCloseEvent* event)
{
    event->ignore();
    // Closing the tool waits until this event is over; the lambda keeps no pointer to the window
    // and checks the menu form when it runs.
    QTimer::singleShot(0, [] {
        if (MainMenuForm)
            MainMenuForm->PostCloseActiveTool();
    });
}

bool TAutoRepeatForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ComboBoxWH1->lineEdit()) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // -1 stands for the text in the box. Returning true keeps the key from the line
                // edit, whose own Return handling could apply the drop a second time.
                ComboBoxWH1_Change(-1);
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            ComboBoxWH1_DblClick();
            // Passed on, the double click would select a single word instead of the whole text.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- modes and drops -------------------------------------------------------------------

void TAutoRepeatForm::showMode(int8_t mode, bool showDrop)
{
    TMainImageForm* c = canvas();
    // The canvas's repeat size sets the limits; the window's own unit size serves when there is no
    // canvas.
    const int32_t w = c ? c->RepeatWidth : UnitWidth, h = c ? c->RepeatHeight : UnitHeight;
    const QSignalBlocker block(ComboBoxWH1);
    const int tag = mode == rmHalfDropVertical ? TagVertical : mode == rmHalfDropHorizontal ? TagHorizontal : TagNormal;
    for (QAction* action : rptPopupMenu->actions())
        if (action->isCheckable())
            action->setChecked(action->data().toInt() == tag);
    if (mode == rmHalfDropVertical) {
        rzbtAVer->setChecked(true);
        // A drop of the full side would equal no drop, so a unit 100 high allows up to 99.
        MaxDrop = h - 1;
        if (showDrop)
            ComboBoxWH1->setEditText(QString::number(VertDropValue));
    } else if (mode == rmHalfDropHorizontal) {
        rzbtAHor->setChecked(true);
        MaxDrop = w - 1;
        if (showDrop)
            ComboBoxWH1->setEditText(QString::number(HorzDropValue));
    } else {
        // A normal repeat has no drop, so the label and the list are greyed; the remembered drops
        // stay for a later half drop.
        rzbtANormal->setChecked(true);
        LabelMax1->setEnabled(false);
        ComboBoxWH1->setEnabled(false);
        return;
    }
    LabelMax1->setText(CommonStrings.GetString(CmnMax) + QStringLiteral(" : %1").arg(MaxDrop));
    LabelMax1->setEnabled(true);
    ComboBoxWH1->setEnabled(true);
}

void TAutoRepeatForm::rzbtAMethodClick(int tag)
{
    TMainImageForm* c = canvas();
    if (!c)
        return;
    // The mode goes to the canvas first, because ApplyDrops reads it back there for showMode and
    // the margins are computed from the canvas.
    c->RepeatMode = tag == TagNormal ? rmNormal : tag == TagVertical ? rmHalfDropVertical : rmHalfDropHorizontal;
    showMode(c->RepeatMode);
    ApplyDrops();
}

void TAutoRepeatForm::Nomal2Click(int tag)
{
    if (QAbstractButton* b = modeGroup_->button(tag))
        b->setChecked(true);
    rzbtAMethodClick(tag);
}

// The two half drops keep separate values, so switching between them brings back the drop last set
// for that direction. In normal mode nothing is stored.
void TAutoRepeatForm::setDropOfMode(int32_t drop)
{
    if (rzbtAVer->isChecked())
        VertDropValue = drop;
    else if (rzbtAHor->isChecked())
        HorzDropValue = drop;
}

bool TAutoRepeatForm::IsTypedDrop() const
{
    const QString text = ComboBoxWH1->currentText();
    for (int i = 0; i < ComboBoxWH1->count(); ++i)
        if (ComboBoxWH1->itemText(i) == text)
            return false;
    return true;
}

void TAutoRepeatForm::ComboBoxWH1_Change(int item)
{
    TMainImageForm* c = canvas();
    if (!c || rzbtANormal->isChecked())
        return;
    // Return on "1/2" arrives as -1 and becomes item 2 here; applyTypedDrop would find no integer
    // in that text and set the drop to 0.
    if (item < 0 && !IsTypedDrop())
        item = ComboBoxWH1->findText(ComboBoxWH1->currentText());
    if (item < 0) {
        applyTypedDrop();
        return;
    }
    // A horizontal half drop is a fraction of the unit's width, a vertical one of its height.
    const int32_t side = rzbtAHor->isChecked() ? c->RepeatWidth : c->RepeatHeight;
    setDropOfMode(FractionDrop(side, item));
    ApplyDrops();
}

void TAutoRepeatForm::ComboBoxWH1_DblClick()
{
    ComboBoxWH1->setFocus();
    ComboBoxWH1->lineEdit()->selectAll();
}

void TAutoRepeatForm::applyTypedDrop()
{
    TMainImageForm* c = canvas();
    if (!c)
        return;
    const int32_t side = rzbtAHor->isChecked() ? c->RepeatWidth : c->RepeatHeight;
    const QString text = ComboBoxWH1->currentText().trimmed();
    bool number = false;
    // 64 bits let a number too large for int32_t still count as a number, so it goes to ClampDrop
    // and is not treated as other text, which gives 0.
    const qlonglong typed = text.toLongLong(&number);
    int32_t drop = 0;
    if (text.isEmpty())
        drop = ClampDrop(1, side);
    else if (number)
        drop = ClampDrop(typed, side);
    // What is shown is the drop in force.
    const QSignalBlocker block(ComboBoxWH1);
    // Clearing the index also clears the edit text, so the text must be set after it. With a side
    // of 100, a typed 150 is shown as 99.
    ComboBoxWH1->setCurrentIndex(-1);
    ComboBoxWH1->setEditText(text.isEmpty() ? QStringLiteral("1") : QString::number(drop));
    // Must come before ApplyDrops, which reads the remembered value.
    setDropOfMode(drop);
    ApplyDrops();
}

// Carries the remembered drops to the canvas and rebuilds what depends on them. ShowRepeatPanel
// also calls it while a repeat starts, before IsRepeat is set, so it must not rely on that flag.
void TAutoRepeatForm::ApplyDrops()
{
    TMainImageForm* c = canvas();
    if (!c || !c->iMainImage)
        return;
    // A selection still up is removed first; the view is redrawn for it when the cleared region
    // was not empty.
    if (c->WorkArea && c->WorkArea->Mask) {
        if (!c->WorkArea->ClearAndInvalidate(nullptr).isEmpty())
            c->iMainImage->Invalidate();
        c->UpdatePenManager();
    }
    // Both drops are set whatever the mode, each held to its own side. HorzDropValue and
    // VertDropValue keep their unclamped values.
    c->HorzDrop = ClampDrop(HorzDropValue, c->RepeatWidth);
    c->VertDrop = ClampDrop(VertDropValue, c->RepeatHeight);
    // The list keeps what was chosen or typed.
    showMode(c->RepeatMode, false);
    // Needs the mode and the drops already on the canvas, since fillMargins takes its geometry
    // from there; the repaint and the preview follow so that they show the new margins.
    fillMargins(*c);
    c->iMainImage->Invalidate();
    Hooks::RepeatTools().RedrawPreview();
}

void TAutoRepeatForm::fillMargins(TMainImageForm& c)
{
    const TRepeatGeometry g = RepeatGeometryOf(c);
    VQLayerImage& view = *c.iMainImage;
    TMessageCode code = 0;
    // A large window takes seconds: the status bar shows the rows done.
    TUnionBitmap* const bitmaps[] = { view.ActiveImage(), view.ViewMask(), view.ActiveLayerMask() };
    TStatusProgress* bar = StatusProgress;
    // The bar gets one part for each bitmap that exists: an image with one mask makes two.
    TProgressParts progress(bar, double(std::count_if(std::begin(bitmaps), std::end(bitmaps), [](auto* b) { return b; })));
    const auto rowsDone = [bar](int32_t done, int32_t rows) {
        if (bar) {
            bar->SetMax(rows);
            bar->SetPosition(done);
        }
    };
    // The first failure skips the remaining bitmaps; those already filled keep their new margins,
    // and one message is shown for the whole run.
    for (TUnionBitmap* bitmap : bitmaps)
        if (bitmap && code == 0) {
            progress.Next(1);
            code = FillRepeatMargins(*bitmap, g, rowsDone);
        }
    if (code == 0)
        return;
    WriteErrorLog(code, QStringLiteral("AutoRepeat_F"), QStringLiteral("TAutoRepeatForm::ApplyDrops"), __LINE__);
    ShowMessageCode(code, mbOK);
}
