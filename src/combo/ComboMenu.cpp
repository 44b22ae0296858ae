/*
 * Runs the combo tool window, which holds one of two modes at a time: the four-slot form in
 * ComboForm or the colour way editor in ColorWay. Both draw on the same colour pool in Selector,
 * the same play bar and the same slider. Opening a mode saves an undo step, builds its form and
 * lends it callbacks that read the buttons here; closing it tears the form down and lets the
 * design refresh again. A run goes from the pool through rzbitbtnRunClick to PlayBarPlay or
 * ProgressChange, which step the form and then update the counter. The enabled state of
 * rzbitbtnExit is the flag for a run under way, and Playing marks slider moves that come from the
 * play bar.
 */
#include "combo/ComboMenu.h"

#include "colour_controls/ColorSelector.h"
#include "colour/Palette.h"
#include "colour_controls/DIB256Palette.h"
#include "combo/ColorWayFile.h"
#include "combo/ComboFile.h"
#include "combo/ComboGlyphs.h"
#include "files/DesignFileHeader.h"
#include "foundation/StatusBar.h"
#include "combo/ComboForms.h"
#include "combo/ComboWriteBack.h"
#include "combo/HuePanel.h"
#include "combo/NewColorWayForm.h"
#include "filemanager/FileManagerForm.h"
#include "foundation/Complay.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "foundation/Configuration.h"
#include "foundation/StringTable.h"
#include "imaging/TileRect.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "palette/PaletteForm.h"
#include "platform/RandomSource.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"
#include "views/VQRuler2D.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QMdiArea>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <cstring>
#include <utility>

namespace {

// The colour way editor's pool is refused further colours at MaxPool, the combo form's at
// MaxComboPool.
constexpr int MaxPool = 250;
constexpr int MaxComboPool = 12;
constexpr int ExpandedHeight = 175;
// Items of the "Message" texts: an empty pool for the hue shift, and a
// reserved entry picked as a pool colour (followed by the first reserved
// entry's number).
constexpr int MsgHueEmptyPool = 14;
constexpr int MsgReservedEntry = 20;
// Items of the "Common" texts: the pool buttons' hints (the picking
// buttons' down and up), "Before Color", file, print, run and its end.
constexpr int HintNew = 11, HintAll = 12;
constexpr int HintBlockDown = 13, HintBlockUp = 14;
constexpr int HintInsertDown = 15, HintInsertUp = 16;
constexpr int HintBefore = 57;
constexpr int HintFile = 36, HintPrint = 27;
constexpr int CaptionRun = 26, CaptionExit = 24;
// Items of the own "Combo" texts.
enum ComboText { TxtCaption = 0, TxtChangeHint = 1, TxtHueHint = 2, TxtStyleNo = 3, TxtAuto = 4, TxtColorWay = 6,
    TxtMultiColorWay = 7 };
// The Enter key as the canvas passes it on.
constexpr int KeyEnter = 13;

void plainMessage(const QString& text)
{
    TMessageRequest request;
    request.PlainBox = true;
    request.Text = text;
    RunMessageDialog(request);
}

void repaintPaletteGrid()
{
    // Does nothing until both the palette window and its grid exist.
    if (PaletteForm && PaletteForm->DIB256Palette)
        PaletteForm->DIB256Palette->update();
}

QToolButton* toolButton(QWidget* parent, const QString& name, const QString& text, const QRect& at)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(text);
    b->setGeometry(at);
    // The picture is looked up by object name, so the name has to be set before this call.
    SetComboGlyph(b);
    return b;
}

// A toggle whose hint tells its state: the "Common" item down or up.
QToolButton* pickingButton(QWidget* parent, const QString& name, const QRect& at, int hintDown, int hintUp)
{
    // The button starts unchecked, so it is created with the hint for its up state; the toggled
    // handler swaps the hint from then on, also when code changes the state.
    QToolButton* b = toolButton(parent, name, CommonStrings.GetString(hintUp), at);
    b->setCheckable(true);
    QObject::connect(b, &QToolButton::toggled, b,
        [b, hintDown, hintUp](bool down) { b->setToolTip(CommonStrings.GetString(down ? hintDown : hintUp)); });
    return b;
}

} // namespace

// Builds all controls once and leaves the window collapsed. SelectorPanel and PlayPanel share the
// same rectangle inside ChangePanel, and the hue panel lies over ChangePanel, so the handlers must
// hide one before they show another.
TComboMenu::TComboMenu(QWidget* owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("ComboMenu"));
    setFixedWidth(204);
    ApplyProgramFont(this);
    TStringTable texts;
    texts.LoadStrings(BinFolder, LanguageName, QStringLiteral("Combo"));
    setWindowTitle(texts.GetString(TxtCaption));
    rzbitbtnOld = new QPushButton(texts.GetString(TxtColorWay), this);
    rzbitbtnOld->setObjectName(QStringLiteral("rzbitbtnOld"));
    rzbitbtnOld->setGeometry(2, 4, 98, 26);
    rzbitbtnOld->setCheckable(true);
    rzbitbtnNew = new QPushButton(texts.GetString(TxtMultiColorWay), this);
    rzbitbtnNew->setObjectName(QStringLiteral("rzbitbtnNew"));
    rzbitbtnNew->setGeometry(102, 4, 98, 26);
    rzbitbtnNew->setCheckable(true);
    sbChange = toolButton(this, QStringLiteral("sbChange"), texts.GetString(TxtChangeHint), QRect(6, 43, 20, 20));
    sbChange->setCheckable(true);
    sbHue = toolButton(this, QStringLiteral("sbHue"), texts.GetString(TxtHueHint), QRect(32, 43, 20, 20));
    sbHue->setCheckable(true);
    sbFile = toolButton(this, QStringLiteral("sbFile"), CommonStrings.GetString(HintFile), QRect(57, 43, 20, 20));
    sbPrint = toolButton(this, QStringLiteral("sbPrint"), CommonStrings.GetString(HintPrint), QRect(82, 43, 20, 20));
    Label4 = new QLabel(texts.GetString(TxtStyleNo), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    // Between the print button and the edit, which keeps two digits and its
    // arrows.
    Label4->setGeometry(104, 45, 56, 18);
    StyleNumEdit = new QSpinBox(this);
    StyleNumEdit->setObjectName(QStringLiteral("StyleNumEdit"));
    // The Auto button uses this value as the number of colour ways to make, so it starts from at
    // least 4 and at most 20.
    StyleNumEdit->setRange(4, 20);
    StyleNumEdit->setValue(4);
    StyleNumEdit->setGeometry(161, 43, 40, 22);
    StyleNumEdit->setEnabled(false);

    ChangePanel = new QWidget(this);
    ChangePanel->setObjectName(QStringLiteral("ChangePanel"));
    ChangePanel->setGeometry(0, 68, 204, 99);
    SelectorPanel = new QWidget(ChangePanel);
    SelectorPanel->setObjectName(QStringLiteral("SelectorPanel"));
    SelectorPanel->setGeometry(0, 0, 204, 68);
    Selector = new TColorSelector(SelectorPanel);
    Selector->setObjectName(QStringLiteral("Selector"));
    Selector->setGeometry(9, 4, 140, 60);
    Selector->SetXSquares(6);
    Selector->SetYSquares(3);
    // The filter lets this window see presses on the pool squares without a subclass of the
    // selector.
    Selector->installEventFilter(this);
    sbComboNew = toolButton(SelectorPanel, QStringLiteral("sbComboNew"), CommonStrings.GetString(HintNew), QRect(151, 4, 20, 20));
    sbComboAll = toolButton(SelectorPanel, QStringLiteral("sbComboAll"), CommonStrings.GetString(HintAll), QRect(171, 4, 20, 20));
    sbComboBlock = pickingButton(SelectorPanel, QStringLiteral("sbComboBlock"), QRect(151, 24, 20, 20), HintBlockDown, HintBlockUp);
    sbComboDelete = pickingButton(SelectorPanel, QStringLiteral("sbComboDelete"), QRect(171, 24, 20, 20), HintInsertDown, HintInsertUp);
    sbBefore = toolButton(SelectorPanel, QStringLiteral("sbBefore"), CommonStrings.GetString(HintBefore), QRect(151, 44, 20, 20));
    PlayPanel = new QWidget(ChangePanel);
    PlayPanel->setObjectName(QStringLiteral("PlayPanel"));
    PlayPanel->setGeometry(0, 0, 204, 68);
    PlayPanel->hide();
    PlayBar = new TPlayBar(PlayPanel);
    PlayBar->setObjectName(QStringLiteral("PlayBar"));
    PlayBar->setGeometry(4, 4, 196, 30);
    PlayBar->SetOnPlay([this] { PlayBarPlay(); });
    Progress = new QSlider(Qt::Horizontal, PlayPanel);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setGeometry(4, 36, 140, 20);
    // With a maximum of 0 the slider cannot be moved until comboPrepared or rzbitbtnRunClick gives
    // it a range.
    Progress->setMaximum(0);
    lPageTotal = new QLabel(PlayPanel);
    lPageTotal->setObjectName(QStringLiteral("lPageTotal"));
    lPageTotal->setGeometry(148, 36, 56, 20);
    rzbitbtnRun = new QPushButton(CommonStrings.GetString(CaptionRun), ChangePanel);
    rzbitbtnRun->setObjectName(QStringLiteral("rzbitbtnRun"));
    rzbitbtnRun->setGeometry(3, 72, 72, 24);
    rzbitbtnExit = new QPushButton(CommonStrings.GetString(CaptionExit), ChangePanel);
    rzbitbtnExit->setObjectName(QStringLiteral("rzbitbtnExit"));
    rzbitbtnExit->setGeometry(78, 72, 72, 24);
    // Disabled means that no run is under way; runOn and runOff switch this, and the forms'
    // RunActive callbacks read it.
    rzbitbtnExit->setEnabled(false);
    rzbitbtnAuto = new QPushButton(texts.GetString(TxtAuto), ChangePanel);
    rzbitbtnAuto->setObjectName(QStringLiteral("rzbitbtnAuto"));
    rzbitbtnAuto->setGeometry(153, 72, 46, 24);
    rzbitbtnAuto->setEnabled(false);
    HuePanel = new THuePanel(this);
    HuePanel->move(0, 68 + 3);
    HuePanel->hide();
    HuePanel->OnShifted = [this](bool changed) { hueShifted(changed); };

    // The handlers hang on clicked, not toggled, because they call setChecked on these same
    // buttons: that emits toggled but not clicked, so no handler sets off another.
    connect(rzbitbtnOld, &QPushButton::clicked, this, [this] { rzbitbtnOldClick(); });
    connect(sbHue, &QToolButton::clicked, this, [this] { sbHueClick(); });
    connect(HuePanel->rzbitBefore, &QPushButton::clicked, this, [this] { rzbitBeforeClick(); });
    connect(rzbitbtnNew, &QPushButton::clicked, this, [this] { rzbitbtnNewClick(); });
    connect(sbChange, &QToolButton::clicked, this, [this] { sbChangeClick(); });
    connect(sbComboNew, &QToolButton::clicked, this, [this] { sbComboNewClick(); });
    connect(sbComboAll, &QToolButton::clicked, this, [this] { sbComboAllClick(); });
    connect(sbBefore, &QToolButton::clicked, this, [this] { sbBeforeClick(); });
    connect(sbFile, &QToolButton::clicked, this, [this] { sbFileClick(); });
    connect(sbPrint, &QToolButton::clicked, this, [this] { sbPrintClick(); });
    connect(rzbitbtnRun, &QPushButton::clicked, this, [this] { rzbitbtnRunClick(); });
    connect(rzbitbtnExit, &QPushButton::clicked, this, [this] { rzbitbtnExitClick(); });
    connect(rzbitbtnAuto, &QPushButton::clicked, this, [this] { rzbitbtnAutoClick(); });
    // valueChanged also fires when code calls setValue. PlayBarPlay therefore sets Playing, and
    // other places block the slider's signals, where a move must not step the form again.
    connect(Progress, &QSlider::valueChanged, this, [this](int v) { ProgressChange(v); });
    Collapse();
}

TComboMenu::~TComboMenu()
{
    // The forms go before the QWidget destructor deletes the child widgets, because their
    // callbacks read buttons of this window. Deleting a null pointer does nothing.
    delete ColorWay;
    delete ComboForm;
}

void TComboMenu::closeEvent(QCloseEvent* event)
{
    // The window does not close itself. The request is copied into a zero timer and runs once this
    // event has returned, so whoever answers it may delete this window; if the window goes first,
    // the timer's call is dropped.
    event->ignore();
    if (OnCloseRequest)
        QTimer::singleShot(0, this, [request = OnCloseRequest] { request(); });
}

bool TComboMenu::eventFilter(QObject* watched, QEvent* event)
{
    // The press is only observed: the base class call below lets it travel on to the selector,
    // which still handles it itself.
    if (watched == Selector && event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        selectorMouseDown(Selector->PointToSquare(at.x(), at.y()));
    }
    return QWidget::eventFilter(watched, event);
}

// Turns a press on a filled pool square into marks on the open form. A square outside 0 to
// GetCount() - 1 is ignored, since GetCode would have no colour for it.
void TComboMenu::selectorMouseDown(int position)
{
    if (position < 0 || position >= Selector->GetCount())
        return;
    const int index = Selector->GetCode(position);
    if (ComboForm) {
        const TComboSheet& sheet = ComboForm->Sheet;
        // Every slot has its shape for this colour toggled. Shape numbers are 1-based: with Used
        // holding 3, 7, 9, a press on colour 7 matches j = 1 and toggles shape 2 in all four
        // slots. ToggleShape has no range test, so j must stay below UsedCount().
        for (TComboSelector* slot : ComboForm->SlotSelectors)
            for (int j = 0; j < sheet.UsedCount(); ++j)
                if (sheet.Used[size_t(j)] == index)
                    slot->ToggleShape(j + 1);
    } else if (ColorWay) {
        ColorWay->MarkChip(index, false, false);
    }
}

void TComboMenu::endBand()
{
    if (ComboForm)
        ComboForm->EndBand();
}

void TComboMenu::Collapse()
{
    // The two mode buttons end at y = 30, so a height of 34 shows just them; everything below is
    // hidden as well as cut off.
    setFixedHeight(34);
    for (QWidget* w : { static_cast<QWidget*>(sbChange), static_cast<QWidget*>(sbHue), static_cast<QWidget*>(sbFile),
             static_cast<QWidget*>(sbPrint), static_cast<QWidget*>(Label4), static_cast<QWidget*>(StyleNumEdit), ChangePanel,
             static_cast<QWidget*>(HuePanel) })
        w->setVisible(false);
}

// Shows the controls both sub-modes share. It also undoes openHuePanel, which hides ChangePanel in
// favour of the hue panel, so it serves as the way back from there.
void TComboMenu::expand()
{
    setFixedHeight(ExpandedHeight);
    for (QWidget* w : { static_cast<QWidget*>(sbChange), static_cast<QWidget*>(sbHue), static_cast<QWidget*>(sbFile),
             static_cast<QWidget*>(sbPrint), static_cast<QWidget*>(Label4), static_cast<QWidget*>(StyleNumEdit),
             ChangePanel })
        w->setVisible(true);
    HuePanel->hide();
    HuePanel->CloseBase();
}

// Switches to the four-slot combo form. An open colour way editor has to agree to close first; if
// it refuses, the buttons are put back and nothing else has changed.
void TComboMenu::rzbitbtnOldClick()
{
    // A click on a checkable button flips it, so a second click on the current mode would leave it
    // unchecked; it is forced down before the early return.
    rzbitbtnOld->setChecked(true);
    rzbitbtnNew->setChecked(false);
    if (ComboModeOn)
        return;
    if (ColorWay && !CloseTool(false)) {
        rzbitbtnNew->setChecked(true);
        rzbitbtnOld->setChecked(false);
        return;
    }
    ColorWayModeOn = false;
    ComboModeOn = true;
    // Refreshing stays off while the mode is open; closing the tool or the form turns it on again.
    RefreshAllowed = false;
    StyleNumEdit->setEnabled(false);
    // The step is taken before InitCombo runs, and its serial is kept so that exactly this step
    // can be dropped if the form refuses the design.
    const uint64_t step = saveModeUndo();
    expand();
    rzbitbtnAuto->setEnabled(false);
    ComboForm = new TComboForms(window());
    ComboForm->Pool = Selector;
    // These callbacks read the buttons when they are called, so the form sees the present state
    // and needs no notice of changes.
    ComboForm->HueMode = [this] { return sbHue->isChecked(); };
    ComboForm->RunActive = [this] { return rzbitbtnExit->isEnabled(); };
    ComboForm->BlockColors = [this] { return sbComboBlock->isChecked(); };
    ComboForm->InsertColor = [this] { return sbComboDelete->isChecked(); };
    ComboForm->Direction = [this] { return PlayBar->FDirection; };
    ComboForm->OnPrepared = [this](bool ready) { comboPrepared(ready); };
    // comboFormClosed deletes the form, which is still inside its own close handling when it calls
    // OnClosed; the zero timer puts the deletion off until that has returned.
    ComboForm->OnClosed = [this] { QTimer::singleShot(0, this, [this] { comboFormClosed(); }); };
    // An empty function is not passed on, so it cannot replace what the form already has.
    if (ScreenSize)
        ComboForm->ScreenSize = ScreenSize;
    ComboForm->ToolPaletteWidth = ToolPaletteWidth;
    const bool ready = ComboForm->InitCombo();
    if (!ready) {
        delete ComboForm;
        ComboForm = nullptr;
        // A refused combo changed nothing and leaves no step behind.
        dropModeUndo(step);
    }
    sbChange->setChecked(true);
    sbHue->setChecked(false);
    if (MainImageForm)
        Selector->SetPalette(MainImageForm->Palette.get());
    Selector->Initial();
    Selector->update();
    Progress->setValue(0);
    if (rzbitbtnExit->isEnabled())
        rzbitbtnExitClick();
    // The form is already gone here, so the owner is asked to close the tool, again through a
    // timer so that this click handler can finish first.
    if (!ready) {
        if (OnCloseRequest)
            QTimer::singleShot(0, this, [request = OnCloseRequest] { request(); });
        return;
    }
    ComboForm->show();
}

// The undo step a mode begins with, over the work area when there is one.
uint64_t TComboMenu::saveModeUndo()
{
    // A result of 0 means that no step was saved, and dropModeUndo ignores it.
    if (!MainImageForm)
        return 0;
    bool saved = false;
    if (MainImageForm->WorkArea && MainImageForm->WorkArea->Mask) {
        const QRect b = MainImageForm->WorkArea->Bounds;
        // QRect's right and bottom are the last pixels inside, while TileRect takes the ones after
        // them, hence the + 1: columns 10 to 19 become 10 and 20, a width of 10.
        saved = MainImageForm->SaveUndo(THistoryKind(255), TileRect { b.left(), b.top(), b.right() + 1, b.bottom() + 1 });
    } else {
        saved = MainImageForm->SaveUndoAll(THistoryKind(255));
    }
    const TUndo* history = MainImageForm->Undo.get();
    // The serial identifies the step later even if more steps have been added after it.
    return saved && history && !history->Entries.empty() ? history->Entries.back()->Serial : 0;
}

void TComboMenu::dropModeUndo(uint64_t step)
{
    TMainImageForm* design = MainImageForm;
    TUndo* history = design ? design->Undo.get() : nullptr;
    // The step is cancelled only while it is still the newest entry and the history stands on it;
    // with five entries Current must be 4. After an undo or a further step the history is left
    // alone.
    if (!history || step == 0 || history->Entries.empty() || history->Current != history->Count() - 1
        || history->Entries.back()->Serial != step)
        return;
    design->CancelNewestStep();
}

void TComboMenu::savePool()
{
    // Same file and section that sbBeforeClick reads, so the "Before Color" button can bring this
    // pool back.
    Selector->SaveToFile(UserDezudezFile(QStringLiteral("Combo.ini")), QStringLiteral("Color"));
}

// Runs from a timer after the form's close box. CloseTool may have deleted the form in the
// meantime, so a null form ends it. The run is stopped while the form still exists, and refreshing
// is allowed before the refresh is asked for.
void TComboMenu::comboFormClosed()
{
    if (!ComboForm)
        return;
    savePool();
    if (rzbitbtnExit->isEnabled())
        rzbitbtnExitClick();
    closeComboForm();
    RefreshAllowed = true;
    RefreshImageAndPalette();
    Collapse();
}

// Writes the current slot into the design if a combination was shown, then deletes the form in
// every case. The result is false only when the write failed for a reason other than a full
// palette; a full palette is reported here and still counts as closed.
bool TComboMenu::closeComboForm()
{
    bool done = true;
    TUnionBitmap* design = MainImageForm && MainImageForm->iMainImage ? MainImageForm->iMainImage->CurrentBitmap : nullptr;
    // Without a changed combination just the room in the palette is tested: a highest used index
    // of 126 gives 2 * 126 = 252 and brings the message, 125 gives 250 and does not.
    if (ComboChanged && design && MainImageForm->Palette) {
        const int k = ComboForm->Sheet.CurrentSlot;
        // The slot's picture covers the combo region, not the whole design, so it is written at
        // the region's top-left corner.
        const TMessageCode code = WriteSlotIntoDesign(*design, ComboForm->ComboRegion.topLeft(),
            ComboForm->SlotImages[size_t(k)], ComboForm->Sheet.Slots[size_t(k)], *MainImageForm->Palette);
        if (code == ComboPaletteFull)
            ShowMessageCode(code, mbOK);
        else if (code != 0)
            done = false;
        else if (PaletteForm && PaletteForm->DIB256Palette)
            PaletteForm->DIB256Palette->SetChoiceIndex(2);
    } else if (design && 2 * HighestUsedIndex(*design) >= 252) {
        // A design that could not take a slot says so whether or not a
        // combination was shown.
        ShowMessageCode(ComboPaletteFull, mbOK);
    }
    delete ComboForm;
    ComboForm = nullptr;
    ComboModeOn = false;
    rzbitbtnOld->setChecked(false);
    HuePanel->CloseBase();
    // The pool may have been given the palette of a slot inside the form just deleted, so it is
    // handed the design's palette again.
    if (MainImageForm)
        Selector->SetPalette(MainImageForm->Palette.get());
    return done;
}

// Counterpart of rzbitbtnOldClick for the colour way editor, with the same order: close the other
// form, save the step, build, lend the callbacks, initialise. Here the number of ways can be
// edited and Auto is offered, since both belong to colour ways.
void TComboMenu::rzbitbtnNewClick()
{
    rzbitbtnNew->setChecked(true);
    if (ColorWayModeOn)
        return;
    rzbitbtnOld->setChecked(false);
    if (ComboForm && !CloseTool(false)) {
        rzbitbtnOld->setChecked(true);
        rzbitbtnNew->setChecked(false);
        return;
    }
    ColorWayModeOn = true;
    RefreshAllowed = false;
    StyleNumEdit->setEnabled(true);
    const uint64_t step = saveModeUndo();
    expand();
    ColorWay = new TNewColorWayForm(window());
    ColorWay->Selector = Selector;
    ColorWay->RunActive = [this] { return rzbitbtnExit->isEnabled(); };
    ColorWay->PrintingActive = [this] { return Printing; };
    ColorWay->BlockColors = [this] { return sbComboBlock->isChecked(); };
    ColorWay->InsertColor = [this] { return sbComboDelete->isChecked(); };
    ColorWay->OnClosed = [this] { QTimer::singleShot(0, this, [this] { colorWayClosed(); }); };
    // With the hue panel open, the Run handler goes straight to openHuePanel, so the panel starts
    // again from the pool as it is now.
    ColorWay->HueRunAgain = [this] {
        if (sbHue->isChecked() && HuePanel->isVisible())
            rzbitbtnRunClick();
    };
    ColorWay->ExecModal = ExecModal;
    ColorWay->ToolPaletteWidth = ToolPaletteWidth;
    // An editor that cannot take the design (it has said why) closes the
    // tool, as a combo form that cannot does, and leaves the design as it
    // was: no step, no modified mark.
    const bool ready = ColorWay->InitColorWay();
    // A refused editor is not shown but, unlike a refused combo form, not deleted here either, so
    // the lines below can still use its Book.
    if (ready)
        showColorWay();
    else
        dropModeUndo(step);
    rzbitbtnAuto->setEnabled(ready);
    sbChange->setChecked(true);
    sbHue->setChecked(false);
    Selector->SetPalette(&ColorWay->Book.WorkPalette);
    Selector->Initial();
    Progress->setValue(0);
    if (rzbitbtnExit->isEnabled())
        rzbitbtnExitClick();
    if (!ready && OnCloseRequest)
        QTimer::singleShot(0, this, [request = OnCloseRequest] { request(); });
}

void TComboMenu::showColorWay()
{
    ColorWay->show();
    // The editor stands beside the tool windows; they stay in reach above
    // it should the user move it under them.
    QWidget* frame = parentWidget() ? parentWidget()->window() : nullptr;
    // This window is among the tool windows found when it has a parent, so it is raised with the
    // others. Hidden windows and windows of other types are passed over.
    for (QWidget* tool : QApplication::topLevelWidgets()) {
        if (tool == ColorWay || !tool->isVisible() || tool->windowType() != Qt::Tool)
            continue;
        // Walks up the parents, because a tool window may be owned through several widgets; one
        // that does not lead to the same frame is left where it is. Without a frame the loop does
        // not run.
        for (QWidget* owner = tool->parentWidget(); owner && frame; owner = owner->parentWidget())
            if (owner == frame) {
                tool->raise();
                break;
            }
    }
}

void TComboMenu::colorWayClosed()
{
    if (!ColorWay)
        return;
    // The editor is already closed on screen, so the close is forced and asks no question.
    CloseTool(true);
    ColorWayModeOn = false;
    rzbitbtnNew->setChecked(false);
    Collapse();
}

void TComboMenu::closeColorWay()
{
    // A run ends with its editor: the play bar stops and Exit goes grey.
    if (rzbitbtnExit->isEnabled())
        runOff();
    delete ColorWay;
    ColorWay = nullptr;
}

// Closes whichever form is open. Printing refuses even a forced close; otherwise force skips the
// forms' questions. False tells the caller not to go on, for instance not to open the other mode.
bool TComboMenu::CloseTool(bool force)
{
    // The pool is stored before anything can refuse, so it is kept even if the tool stays open.
    savePool();
    if (Printing)
        return false;
    if (!force) {
        if (rzbitbtnExit->isEnabled())
            rzbitbtnExitClick();
        if (!closeQueriesAgree())
            return false;
    }
    // Called without an editor too: it also ends a run still under way, which after a forced close
    // can be the combo form's.
    closeColorWay();
    if (ComboForm && !closeComboForm())
        return false;
    HuePanel->CloseBase();
    // Refreshing has to be allowed before the refresh is asked for, as it was held off while the
    // mode was open.
    RefreshAllowed = true;
    RefreshImageAndPalette();
    dropReadWorkArea();
    return true;
}

// A read frames the stored image with a work area; one that still covers
// the whole design frames nothing and would make Save and Save As write
// only "the work area", so it goes with the tool.
void TComboMenu::dropReadWorkArea()
{
    // Reading and clearing the record in one step means that a later close cannot take away a work
    // area the user makes after this one.
    const QRect framed = std::exchange(readWorkArea_, QRect());
    TMainImageForm* window = MainImageForm;
    if (framed.isNull() || !window || !window->WorkArea || !window->WorkArea->Mask || !window->iMainImage
        || !window->iMainImage->CurrentBitmap)
        return;
    const TUnionBitmap& image = *window->iMainImage->CurrentBitmap;
    // The area must still be the one the read set and must match the design as it is now. For a
    // 400 x 300 design that is the rectangle 0, 0, 400, 300; an area the user has changed stays.
    if (window->WorkArea->Bounds != framed || framed != QRect(0, 0, image.Width, image.Height))
        return;
    window->WorkArea->ClearAndInvalidate(nullptr);
    window->iMainImage->Invalidate();
    window->UpdatePenManager();
    if (MainForm)
        MainForm->UpdateMenuItems();
}

// The open form's close question, where the form is shown; a hidden one
// agrees.
bool TComboMenu::closeQueriesAgree()
{
    if (ColorWay && ColorWay->isVisible() && !ColorWay->FormCloseQuery())
        return false;
    return !(ComboForm && ComboForm->isVisible() && !ComboForm->FormCloseQuery());
}

// A colour chosen in the palette window joins the pool. It is ignored in the hue sub-mode and
// during a run, when the pool must not change under the steps being shown.
void TComboMenu::ChoiceColorChanged(int index)
{
    if (!sbChange->isChecked() || rzbitbtnExit->isEnabled())
        return;
    if (ComboForm) {
        const int n = ComboForm->Sheet.UsedCount();
        // Entries from the reserved base upwards hold the slots' own colours and cannot be pool
        // colours. The number in the message is 250 - 4 * n, so 12 used colours give 202.
        if (index >= TComboSheet::ReservedBase(n)) {
            plainMessage(MessageStrings.GetString(MsgReservedEntry) + QStringLiteral(" %1.").arg(250 - 4 * n));
            return;
        }
        // The limit is tested before the duplicate test below, so a full pool brings the message
        // even for a colour it already holds.
        if (Selector->GetCount() >= MaxComboPool) {
            ShowMessageCode(0xC0000003u, mbOK);
            return;
        }
        if (MainImageForm)
            Selector->SetPalette(MainImageForm->Palette.get());
        // GetNumber gives 255 for a colour that is not in the pool, so a colour is added once at
        // most.
        if (Selector->GetNumber(index) == 255)
            Selector->AddColor(index);
        Selector->update();
        return;
    }
    if (!ColorWay)
        return;
    if (Selector->GetCount() >= MaxPool) {
        ShowMessageCode(0xC0000001u, mbOK);
        return;
    }
    // Noted before the colour is added, because the chip's mark depends on whether it was in the
    // pool beforehand.
    const bool present = Selector->GetNumber(index) != 255;
    if (!present)
        Selector->AddColor(index);
    Selector->update();
    ColorWay->MarkChip(index, present, !present);
}

void TComboMenu::ColorWayPaletteChanged()
{
    if (!ColorWay)
        return;
    Selector->update();
    // An editor that is not yet initialised has its work palette left alone; just the pool is
    // repainted.
    if (ColorWay->Initialised)
        ColorWay->ApplyWorkPalette();
}

void TComboMenu::ComboPaletteChanged(int index)
{
    if (ComboForm)
        ComboForm->PaletteChanged(index);
}

void TComboMenu::FitComboForms()
{
    if (ComboForm)
        ComboForm->FitToScreen();
}

// Enters the change sub-mode and starts it with an empty pool. The file reads call it as well,
// because marks and pool colours chosen for the earlier image no longer apply.
void TComboMenu::sbChangeClick()
{
    endBand();
    // One of the two sub-modes is always chosen.
    sbChange->setChecked(true);
    sbHue->setChecked(false);
    expand();
    sbComboNewClick();
}

// Enters the hue sub-mode. With a combo form the pool starts with all used colours in the current
// slot's palette; with the editor it starts empty and every chip is unmarked.
void TComboMenu::sbHueClick()
{
    endBand();
    sbHue->setChecked(true);
    sbChange->setChecked(false);
    expand();
    Selector->Initial();
    if (ComboForm) {
        ComboForm->ReleaseFixes();
        // sbHue is already checked and the hue panel hidden by now, so the comboPrepared that
        // follows returns early and leaves slider and run alone.
        ComboForm->PrepareRun();
        ComboForm->ShowPageEdits(false);
        poolFromCurrentSlot();
        ComboForm->ClearMarks();
        ComboForm->show();
    } else if (ColorWay) {
        Selector->SetPalette(&ColorWay->Book.WorkPalette);
        ColorWay->MarkAllChips(false);
    }
    Selector->update();
    rzbitbtnRun->setEnabled(true);
}

void TComboMenu::rzbitBeforeClick()
{
    // expand hides the hue panel and brings the pool back into view.
    expand();
    Selector->update();
}

// The palette a hue shift works on: the current slot's, or the editor's work palette. The pointer
// leads into the open form and is good only while that form lives; callers ask again each time
// because the current slot can change.
TPalette* TComboMenu::hueTarget() const
{
    if (ComboForm)
        return &ComboForm->Sheet.Slots[size_t(ComboForm->Sheet.CurrentSlot)];
    return ColorWay ? &ColorWay->Book.WorkPalette : nullptr;
}

// Opens the hue panel on a copy of the pool's codes. With an empty pool or no form it gives a
// message and returns to the pool view, so callers that go on must ask IsOpen.
void TComboMenu::openHuePanel()
{
    std::vector<int> pool;
    for (int i = 0; i < Selector->GetCount(); ++i)
        pool.push_back(Selector->GetCode(i));
    if (pool.empty() || !hueTarget()) {
        plainMessage(MessageStrings.GetString(MsgHueEmptyPool));
        expand();
        return;
    }
    ChangePanel->hide();
    HuePanel->show();
    HuePanel->raise();
    Selector->SetPalette(hueTarget());
    HuePanel->Open(hueTarget(), pool);
}

void TComboMenu::hueShifted(bool changed)
{
    // Marks the combination as changed, which makes closeComboForm write the current slot into the
    // design.
    if (changed)
        ComboChanged = true;
    if (ComboForm) {
        const int k = ComboForm->Sheet.CurrentSlot;
        // The slot's picture takes the shifted colours first, then they are copied to the palette
        // whose grid is repainted at the end.
        ComboForm->RefreshSlot(k);
        ComboForm->CopySlotToPalette(k);
    } else if (ColorWay) {
        ColorWay->ApplyWorkPalette();
    }
    Selector->update();
    repaintPaletteGrid();
}

// Called by the combo form after PrepareRun. In the hue sub-mode an open panel recomputes its
// values, since the current slot may be another one; otherwise a run that cannot be stepped is
// ended, or the slider gets its range.
void TComboMenu::comboPrepared(bool ready)
{
    if (sbHue->isChecked()) {
        if (HuePanel->isVisible() && Selector->GetCount() > 0)
            HuePanel->ComputePoolHLS(hueTarget());
        return;
    }
    if (!ready) {
        runOff();
        return;
    }
    const TComboSheet& sheet = ComboForm->Sheet;
    // One step uses a combination for each free slot, so the slider moves by that number: with one
    // slot fixed, f is 3. The lower bound of 1 keeps the step valid when all four are fixed.
    const int f = TComboSheet::SlotCount - sheet.FixedCount();
    // A lower maximum can pull the slider's value down and so emit valueChanged, which would step
    // the form from within its own preparation.
    const QSignalBlocker block(Progress);
    Progress->setSingleStep(std::max(f, 1));
    Progress->setPageStep(std::max(f, 1));
    // Up to 8 pool colours a slider position is one combination; above that it stands for a
    // thousand, so a count of 60480 gives a maximum of 60.
    Progress->setMaximum(Selector->GetCount() <= 8 ? sheet.ComboCount - 1 : sheet.ComboCount / 1000);
}

// The pool gives way to the play bar and the hue button is locked, so neither can be used until
// runOff restores them.
void TComboMenu::runOn()
{
    rzbitbtnRun->setEnabled(false);
    rzbitbtnExit->setEnabled(true);
    sbHue->setEnabled(false);
    SelectorPanel->hide();
    PlayPanel->show();
}

// Undoes runOn and resets the play bar. It may be called without a run: it just sets the idle
// state again.
void TComboMenu::runOff()
{
    rzbitbtnExit->setEnabled(false);
    rzbitbtnRun->setEnabled(true);
    sbHue->setEnabled(true);
    PlayBar->SetInit();
    PlayPanel->hide();
    SelectorPanel->show();
}

void TComboMenu::sbComboNewClick()
{
    Selector->Initial();
    Selector->update();
    if (ComboForm) {
        // PrepareRun works from the marks, so they are cleared first; with nothing marked there is
        // no run left to step.
        ComboForm->ClearMarks();
        ComboForm->PrepareRun();
    } else if (ColorWay) {
        ColorWay->MarkAllChips(false);
    }
}

void TComboMenu::poolFromCurrentSlot()
{
    // Callers must have tested ComboForm. The pool is not emptied here; sbHueClick does that
    // beforehand.
    Selector->SetPalette(&ComboForm->Sheet.Slots[size_t(ComboForm->Sheet.CurrentSlot)]);
    for (uint8_t p : ComboForm->Sheet.Used)
        Selector->AddColor(p);
}

void TComboMenu::sbComboAllClick()
{
    if (ComboForm) {
        poolFromCurrentSlot();
        Selector->update();
        ComboForm->MarkPoolShapes();
        // Marks come first, because PrepareRun counts the run from the pool together with the
        // current slot's marks.
        ComboForm->PrepareRun();
        return;
    }
    if (!ColorWay)
        return;
    Selector->SetPalette(&ColorWay->Book.WorkPalette);
    for (int i = 0; i < ColorWay->Book.WorkColors.Count; ++i)
        Selector->AddColor(ColorWay->Book.WorkColors.Codes[size_t(i)]);
    Selector->update();
    ColorWay->MarkAllChips(true);
}

void TComboMenu::sbBeforeClick()
{
    // The pool the last close kept; a missing file or section empties it.
    if (!Selector->LoadFromFile(UserDezudezFile(QStringLiteral("Combo.ini")), QStringLiteral("Color")))
        Selector->Initial();
    Selector->update();
}

void TComboMenu::MainImageKeyDown(int key)
{
    // With neither mode button down the tool is collapsed, and keys meant for the canvas are left
    // alone.
    if (!rzbitbtnOld->isChecked() && !rzbitbtnNew->isChecked())
        return;
    if (ColorWay)
        ColorWay->KeyScroll(key);
    // click() does nothing on a disabled button, so Enter cannot start a second run during the
    // first.
    if (key == KeyEnter && (sbChange->isChecked() || sbHue->isChecked()))
        rzbitbtnRun->click();
}

void TComboMenu::MainImageMouseWheel(int delta)
{
    if (ColorWay)
        ColorWay->MouseWheel(delta);
}

void TComboMenu::ExecuteCommand(const QString& command)
{
    if (ColorWay && rzbitbtnNew->isChecked())
        ColorWay->ExecuteCommand(command);
}

void TComboMenu::showCounter()
{
    if (ComboForm)
        lPageTotal->setText(QStringLiteral("%1/%2").arg(ComboForm->Sheet.ShownCombo).arg(ComboForm->Sheet.ComboCount));
    else if (ColorWay)
        lPageTotal->setText(QStringLiteral("%1/%2").arg(ColorWay->Run.ShownStep).arg(ColorWay->Run.StepCount));
    // The text has just changed, so the label's width is fitted anew each time.
    fitCounter();
}

// The counter shows whole: a count too long for its place takes the room it
// needs from the slider beside it, within the bar's fixed width.
void TComboMenu::fitCounter()
{
    constexpr int Top = 36, Height = 20, Gap = 4, Least = 56;
    const int right = PlayPanel->width();
    // The text's width plus whatever the label's frame and margins take from it, and 2 pixels to
    // spare.
    const int need = lPageTotal->fontMetrics().horizontalAdvance(lPageTotal->text())
        + lPageTotal->width() - lPageTotal->contentsRect().width() + 2;
    // In a panel 204 wide the label gets 56 to 176 pixels. A need of 80 puts it at x = 124 and
    // leaves the slider 116 wide from x = 4; at the upper limit the slider still has 20.
    const int width = std::min(std::max(Least, need), right - 2 * Gap - 20);
    lPageTotal->setGeometry(right - width, Top, width, Height);
    Progress->setGeometry(Gap, Top, right - width - 2 * Gap, Height);
}

// In the hue sub-mode Run opens the hue panel and starts no stepping. In the change sub-mode it
// prepares the open form, checks that there is something to permute and only then switches to the
// play bar.
void TComboMenu::rzbitbtnRunClick()
{
    endBand();
    if (sbHue->isChecked()) {
        openHuePanel();
        return;
    }
    if (!sbChange->isChecked())
        return;
    if (ComboForm) {
        // The counts are worked out anew, as pool and marks may have changed since the last
        // preparation.
        ComboForm->PrepareRun();
        const TComboSheet& sheet = ComboForm->Sheet;
        // Nothing to permute (no target marked, or fewer pool colours than
        // targets): the run does not start.
        if (sheet.ComboCount <= 0 || Selector->GetCount() < sheet.RunTargets)
            return;
        runOn();
        ComboForm->ShowPageEdits(true);
        showCounter();
        return;
    }
    if (!ColorWay)
        return;
    // Nothing to permute: the run does not start.
    if (Selector->GetCount() == 0 || !ColorWay->StartAutoColorWays(Selector->GetCount()))
        return;
    runOn();
    // Blocked so that setting the range and going back to 0 does not reach ProgressChange, which
    // would apply a step before the user asks for one.
    Progress->blockSignals(true);
    Progress->setMaximum(ColorWay->Run.StepCount);
    Progress->setValue(0);
    Progress->blockSignals(false);
    showCounter();
}

void TComboMenu::rzbitbtnExitClick() { runOff(); }

void TComboMenu::comboStepDone()
{
    showCounter();
    // All four slots are copied, fixed ones too, and the palette grid is repainted once at the
    // end.
    for (int k = 0; k < TComboSheet::SlotCount; ++k)
        ComboForm->CopySlotToPalette(k);
    repaintPaletteGrid();
}

void TComboMenu::PlayBarPlay()
{
    if (ComboForm) {
        ComboChanged = true;
        // While Playing is set, the setValue below still reaches ProgressChange, but that neither
        // steps the form again nor resets the play bar.
        Playing = true;
        ComboForm->NextCombo();
        // Read after NextCombo so that it shows the new step. Step 3 with four free slots gives
        // position 12, and ProgressChange divides 12 by 4 back to step 3.
        const int position = ComboForm->Sheet.ComboStep * Progress->singleStep();
        Progress->setValue(Selector->GetCount() <= 8 ? position : position / 1000);
        comboStepDone();
        Playing = false;
        return;
    }
    if (!ColorWay)
        return;
    Playing = true;
    TColorWayRun& run = ColorWay->Run;
    // The step is brought back into range before the next one is taken: with 24 steps, -1 becomes
    // 23 and 25 becomes 0, while 24 itself is let through.
    if (run.Step < 0)
        run.Step = run.StepCount - 1;
    if (run.Step > run.StepCount)
        run.Step = 0;
    ColorWay->NextAutoColorWay(PlayBar->FDirection);
    // With more than 8 pool colours the slider stays put during play; the counter still follows
    // each step.
    if (Selector->GetCount() <= 8)
        Progress->setValue(run.Step);
    showCounter();
    Playing = false;
}

// Answers every change of the slider, by hand or by code. A move that does not come from the play
// bar resets the bar and shows the step chosen; one that does just brings step and counter into
// line.
void TComboMenu::ProgressChange(int position)
{
    if (ComboForm && Selector->GetCount() > 0) {
        if (!Playing)
            PlayBar->SetInit();
        ComboChanged = true;
        const int f = Progress->singleStep();
        // The inverse of the position set in PlayBarPlay. With f = 4, position 10 is step 2 for a
        // small pool and step 2500 for one above 8 colours. The product is formed in 64 bits,
        // since a position of 3000000 times 1000 would overflow 32.
        ComboForm->Sheet.ComboStep = Selector->GetCount() <= 8 ? position / f : int32_t(int64_t(position) * 1000 / f);
        if (!Playing)
            ComboForm->NextCombo();
        comboStepDone();
        return;
    }
    if (!ColorWay || Selector->GetCount() == 0)
        return;
    if (!Playing) {
        PlayBar->SetInit();
        // The step is set directly and the editor is called with the stopped direction instead of
        // the play bar's.
        ColorWay->Run.Step = position;
        ColorWay->NextAutoColorWay(TColorWayRun::dirStopped);
    }
    showCounter();
}

// Makes a set of colour ways in one go from steps of a run, starting that run if needed. The hue
// sub-mode has its own variant in hueAuto.
void TComboMenu::rzbitbtnAutoClick()
{
    if (!ColorWay)
        return;
    if (sbHue->isChecked()) {
        hueAuto();
        return;
    }
    if (!sbChange->isChecked())
        return;
    if (Selector->GetCount() == 0)
        sbComboAllClick();
    int first = 0;
    // Without a way in the book the present colours are taken as the first one, and first = 1
    // tells AutoWaySteps that one has been made.
    if (ColorWay->Book.Ways.empty()) {
        ColorWay->PopupSelectClick();
        first = 1;
    }
    if (!rzbitbtnExit->isEnabled())
        rzbitbtnRunClick();
    // rzbitbtnRunClick can decline to start, which shows in the Exit button still being disabled.
    if (!rzbitbtnExit->isEnabled())
        return;
    // Seeded from the clock before the steps are drawn, so that repeated presses do not start from
    // the same seed.
    platform::SeedRandom(uint32_t(QDateTime::currentMSecsSinceEpoch()));
    const int32_t stepCount = ColorWay->Run.StepCount;
    for (int32_t a : AutoWaySteps(first, StyleNumEdit->value(), stepCount)) {
        // The slider's signal runs ProgressChange before setValue returns, so the step's colours
        // are in place when PopupSelectClick takes them. A false from it ends the series.
        Progress->setValue(AutoWayPosition(a, stepCount));
        if (!ColorWay->PopupSelectClick())
            break;
    }
}

void TComboMenu::hueAuto()
{
    if (Selector->GetCount() == 0)
        sbComboAllClick();
    int first = 0;
    if (ColorWay->Book.Ways.empty()) {
        ColorWay->PopupSelectClick();
        first = 1;
    }
    openHuePanel();
    // openHuePanel may have refused an empty pool; without an open panel there is no hue to turn.
    if (!HuePanel->IsOpen())
        return;
    // Each way turns the pool a further share of the circle from the
    // starting hue; the panel takes every result as its next base.
    const int h0 = HuePanel->comboseHue->value();
    // h0 stays fixed while i counts down. With 4 ways wanted, an empty book and a starting hue of
    // 30, first is 1 and i runs 4, 3, 2: hues 120, 150 and 210, which with the first way makes
    // four. With ways already there i also reaches 1 and gives 30 again.
    for (int i = std::min(StyleNumEdit->value(), StyleNumEdit->maximum()); i >= first + 1; --i) {
        HuePanel->comboseHue->setValue((h0 + 360 / i) % 360);
        if (!ColorWay->PopupSelectClick())
            break;
        // Opening the panel again makes the colours just reached the base for the next turn.
        openHuePanel();
    }
}

void TComboMenu::sbFileClick()
{
    endBand();
    if (ComboForm) {
        comboFileManager();
        return;
    }
    if (!ColorWay)
        return;
    TFileManagerForm form(this);
    form.FileKind = fkColourWay;
    form.SetFilterList(QStringLiteral("Lumora NewColrWay File (*.mcw)|*.mcw"));
    form.OnCheckName = [](const QString& name, uint8_t) { return ComboFileName(name, QStringLiteral(".mcw")); };
    form.OnSave = [this](const QString& folder, const QString& name, uint8_t, uint8_t compression) -> TMessageCode {
        // The editor is tested again here because the dialog runs its own event loop, during which
        // the editor may have been closed. A non-zero compression choice is stored as 2.
        return ColorWay ? ColorWay->SaveToFile(QDir(folder).filePath(name), compression ? 2 : 0) : ErrWriteFile;
    };
    form.OnRead = [this](bool, const TFMReadParameter& parameter) -> TMessageCode { return colorWayRead(parameter); };
    // A caller may supply its own way of running the dialog; without one it is run modally here.
    if (ExecModal)
        ExecModal(form);
    else
        form.exec();
}

// Reads a colour way file into the design and the editor. A work palette and an 8-bit design are
// required, because placeStoredImage copies the image one byte per pixel.
TMessageCode TComboMenu::colorWayRead(const TFMReadParameter& parameter)
{
    TMainImageForm* window = MainImageForm;
    TUnionBitmap* image = window && window->iMainImage ? window->iMainImage->CurrentBitmap : nullptr;
    if (!ColorWay || !image || !window->Palette || image->BitsPerPixel != 8)
        return ErrReadFile;
    const QString path = QDir(parameter.Directory).filePath(parameter.FileName);
    TColorWayBook book;
    QImage work;
    DesignFileHeader header;
    // Everything is read into locals first, so a file that fails leaves design and editor as they
    // were.
    if (const TMessageCode code = ReadColorWayFile(path, book, work, &header))
        return code;
    // The mode keeps refreshing off; it is allowed just while the image is placed and shown, and
    // turned off again on success and failure alike.
    RefreshAllowed = true;
    const TMessageCode code = placeStoredImage(work, book.BasePalette, header.CanvasSize.DPI);
    if (code == 0) {
        fitDesignWindow();
        RefreshImageAndPalette();
        ColorWay->TakeColorWays(book, work, path);
        sbChangeClick();
        if (rzbitbtnExit->isEnabled())
            rzbitbtnExitClick();
    }
    RefreshAllowed = false;
    return code;
}

void TComboMenu::comboFileManager()
{
    TFileManagerForm form(this);
    form.FileKind = fkCombo;
    form.SetFilterList(QStringLiteral("Lumora Combo File (*.cmb)|*.cmb"));
    form.OnCheckName = [](const QString& name, uint8_t) { return ComboFileName(name, QStringLiteral(".cmb")); };
    form.OnSave = [this](const QString& folder, const QString& name, uint8_t, uint8_t compression) -> TMessageCode {
        return comboSave(QDir(folder).filePath(name), compression ? 2 : 0);
    };
    form.OnRead = [this](bool, const TFMReadParameter& parameter) -> TMessageCode { return comboRead(parameter); };
    // A run is ended before the dialog opens, so a file is not read or saved in the middle of one.
    if (rzbitbtnExit->isEnabled())
        rzbitbtnExitClick();
    if (ExecModal)
        ExecModal(form);
    else
        form.exec();
}

TMessageCode TComboMenu::comboSave(const QString& path, uint8_t storage)
{
    if (!ComboForm || !MainImageForm || !MainImageForm->Palette)
        return ErrWriteFile;
    // The four slots in a 2 x 2 grid of 38 x 48 boxes.
    QImage preview(80, 100, QImage::Format_RGB888);
    preview.fill(Qt::white);
    {
        QPainter p(&preview);
        // Slot 3 lands at x = 42, y = 52 and ends at 80 and 100, the preview's edges; boxes are 4
        // pixels apart.
        for (int k = 0; k < TComboSheet::SlotCount; ++k)
            p.drawImage(QRect(42 * (k % 2), 52 * (k / 2), 38, 48), ComboForm->SlotImages[size_t(k)]);
    }
    // A copy, so marking the size as custom for a work area does not alter the design's own
    // record.
    CanvasSizeInfo size = MainImageForm->CanvasSize;
    if (MainImageForm->WorkArea && MainImageForm->WorkArea->Mask)
        size.PaperKind = pkCustom;
    // One slot's image is enough: the slots share the region's indices and differ in their
    // palettes, which travel in the sheet.
    return SaveComboFile(path, size, storage, *MainImageForm->Palette, ComboForm->SlotImages[0], ComboForm->Sheet,
        preview);
}

// The design resized to a stored combo's size and resolution, the palette
// riding in the same step (`stepped`); none when the resize was refused (a
// size the program cannot hold, or 3D grids reaching past it), with the
// design's size record as it was.
TUnionBitmap* TComboMenu::takeStoredSize(const QSize& stored, uint16_t dpi, bool& stepped)
{
    TMainImageForm* window = MainImageForm;
    // Kept because the resize may change the size record even when it does not go through.
    const CanvasSizeInfo before = window->CanvasSize;
    stepped = window->EnlargeCanvas(stored.width(), stored.height(), dpi, true);
    // The bitmap is fetched again after the resize, and its actual size decides whether the resize
    // worked.
    TUnionBitmap* image = window->iMainImage->CurrentBitmap;
    if (image && image->Width == stored.width() && image->Height == stored.height())
        return image;
    window->CanvasSize = before;
    window->UpdateStatusSize();
    return nullptr;
}

// The stored image replaces the design at its top-left corner with the
// stored palette, as one undo step with a resize it takes, and the work area
// frames it; the palette window's choice starts again at entry 2.
TMessageCode TComboMenu::placeStoredImage(const QImage& stored, const TPalette& palette, uint16_t dpi)
{
    TMainImageForm* window = MainImageForm;
    TUnionBitmap* image = window->iMainImage->CurrentBitmap;
    const QSize size = stored.size();
    bool stepped = false;
    // A stored image that fits at the same resolution leaves the design's size alone: 300 x 200
    // goes into the corner of a 400 x 300 design. A different resolution makes the design take the
    // stored size even if that is smaller; a dpi of 0 counts as no difference.
    if (size.width() > image->Width || size.height() > image->Height || (dpi && dpi != window->CanvasSize.DPI)) {
        image = takeStoredSize(size, dpi, stepped);
        if (!image)
            return ComboSizeRefused;
    }
    // A resize has already saved a step, and a second one would need two undos for one read.
    // Otherwise the step must be saved before palette and pixels change.
    if (!stepped)
        window->SaveUndo(THistoryKind(255), TileRect { 0, 0, image->Width, image->Height });
    window->Palette->Assign(palette);
    window->ApplyPaletteToLayers();
    // The whole design is cleared first, so nothing of the old image shows beside or below a
    // smaller stored one.
    image->FillRect(window->BackgroundColorFor(8), 0, 0, image->Width, image->Height);
    if (image->BeginLineAccess()) {
        for (int y = 0; y < size.height(); ++y) {
            // Only the stored width is copied; the rest of the line keeps the background just
            // filled in. WriteLine then puts the line back into the bitmap.
            std::memcpy(image->ReadLine(y), stored.constScanLine(y), size_t(size.width()));
            image->WriteLine(y);
        }
        image->EndLineAccess();
    }
    if (window->WorkArea) {
        window->WorkArea->SetRect(QRect(QPoint(0, 0), size));
        // Remembered so that dropReadWorkArea can tell this area from one the user made.
        readWorkArea_ = QRect(QPoint(0, 0), size);
    }
    if (PaletteForm && PaletteForm->DIB256Palette)
        PaletteForm->DIB256Palette->SetChoiceIndex(2);
    return 0;
}

// The design window shows the whole read image where the frame has room;
// it stays where the designer left it, never reaching past the workspace.
void TComboMenu::fitDesignWindow()
{
    TMainImageForm* window = MainImageForm;
    auto* sub = window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
    const TUnionBitmap* image = window && window->iMainImage ? window->iMainImage->CurrentBitmap : nullptr;
    // A maximised or minimised window keeps its state, and without a frame or an image there is
    // nothing to fit.
    if (!sub || !image || !MainForm || !MainForm->ClientArea || sub->isMaximized() || sub->isMinimized())
        return;
    const int ruler = window->sbRuler && window->sbRuler->isChecked() && window->Ruler ? window->Ruler->Thick : 0;
    // What the subwindow's frame and title bar add around the design window.
    const QSize parts = sub->size() - window->size();
    const QSize workspace = MainForm->ClientArea->viewport()->size();
    // Keeps the corner inside the workspace with 64 pixels left for the content: at a width of
    // 1000 and 16 for the frame, x is at most 920. The inner max matters because std::clamp needs
    // an upper bound not below the lower one.
    const QPoint at(std::clamp(sub->x(), 0, std::max(0, workspace.width() - parts.width() - 64)),
        std::clamp(sub->y(), 0, std::max(0, workspace.height() - parts.height() - 64)));
    const QSize room = QSize(workspace.width() - at.x(), workspace.height() - at.y()) - parts;
    // The smallest limit wins, so the window is no larger than the image with its strip and ruler,
    // and no larger than the room right of and below its corner.
    const QSize client(std::min({ MainForm->width() - 264, room.width(), image->Width + TMainImageForm::StripWidth + ruler }),
        std::min(room.height(), image->Height + TMainImageForm::StripWidth + ruler));
    if (client.width() > 0 && client.height() > 0) {
        sub->move(at);
        sub->resize(client + parts);
    }
}

// Reads a combo file into the design and the open form. As with colour ways, the file is read into
// a local and placed first, so a failure in either leaves the form's sheet as it was.
TMessageCode TComboMenu::comboRead(const TFMReadParameter& parameter)
{
    TMainImageForm* window = MainImageForm;
    TUnionBitmap* image = window && window->iMainImage ? window->iMainImage->CurrentBitmap : nullptr;
    if (!ComboForm || !image || !window->Palette || image->BitsPerPixel != 8)
        return ErrReadFile;
    TComboFileContent content;
    if (const TMessageCode code = ReadComboFile(QDir(parameter.Directory).filePath(parameter.FileName), content))
        return code;
    RefreshAllowed = true;
    if (const TMessageCode code = placeStoredImage(content.Image, content.Palette, content.Header.CanvasSize.DPI)) {
        RefreshAllowed = false;
        return code;
    }
    fitDesignWindow();
    const QSize stored = content.Image.size();
    ComboForm->Sheet = content.Sheet;
    ComboForm->ComboRegion = QRect(QPoint(0, 0), stored);
    // Each slot gets its own deep copy, because each picture carries a colour table of its own.
    // Sheet, region and images must all be set before SetComboImage builds from them.
    for (QImage& slot : ComboForm->SlotImages)
        slot = content.Image.copy();
    ComboForm->SetComboImage();
    ComboForm->show();
    // Marked as changed, so closing the form writes the current slot into the design even if no
    // step is taken.
    ComboChanged = true;
    sbChangeClick();
    if (rzbitbtnExit->isEnabled())
        rzbitbtnExitClick();
    RefreshAllowed = false;
    RefreshImageAndPalette();
    return 0;
}
