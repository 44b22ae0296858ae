/*
 * Passes whole-image undo and redo to the canvas and drives undo by pen with a colour map and a
 * bitmap restorer. Choosing PEN puts the history into pen mode and selects an older step; RUN
 * moves on to the next. A left press then saves a new history step, the spans of the stroke arrive
 * at SetHLine8 or SetHLine24, and the release closes the bitmaps. PenMode, the history's
 * PendingPenEntry and PaletteMapPending tie these parts together: a step must be selected and its
 * colours mapped before 8-bit pixels are painted. The canvas callbacks capture this window, so
 * they are removed before it goes.
 */
#include "tools/UndoForm.h"

#include "colour/Palette.h"
#include "foundation/Configuration.h"
#include "foundation/EditorHelpers.h"
#include "foundation/ErrorLog.h"
#include "foundation/ProgramFont.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "tools/MainMenu.h"
#include "viewer/CanvasHookTakers.h"
#include "viewer/FullView.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>
#include <utility>

TUndoForm* UndoForm = nullptr;

namespace {

const QString UndoSource = QStringLiteral("Tools\\Undo_F");
constexpr int UndoKeyEnter = 13;
constexpr int UndoDepthLowest = 1;
constexpr int UndoDepthHighest = 1000;

// Whether pen mode has an older step of the current layer to paint back:
// below the step pen mode stands at, or below the current step outside it.
bool undoPenCanStepBack(TUndo& undo)
{
    if (undo.PenStart != -1)
        return undo.CanUndo();
    // CanUndo is asked with Current lent to PenPosition, and the old value is put back at once;
    // otherwise a mere test would change the history's pen state.
    const int32_t kept = undo.PenPosition;
    undo.PenPosition = undo.Current;
    const bool can = undo.CanUndo();
    undo.PenPosition = kept;
    return can;
}

// Qt stacks override cursors, so each set needs one restore. Tying both to a local's lifetime
// covers the early return in UndoBtnClick too.
class UndoBusyCursor {
public:
    UndoBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~UndoBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

TUndoForm::TUndoForm(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("UndoForm"));
    setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint);
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Undo"));
    buildControls();
    ApplyProgramFont(this);
    setTexts();
    resize(ClientWidth, WholeHeight);
    UndoForm = this;
}

TUndoForm::~TUndoForm()
{
    removeCanvasInput();
    // The pointer is cleared only if it still names this window; another one may have taken it
    // over.
    if (UndoForm == this)
        UndoForm = nullptr;
}

void TUndoForm::buildControls()
{
    auto named = [](QWidget* w, const char* name, int x, int y, int width, int height) {
        w->setObjectName(QLatin1String(name));
        w->setGeometry(x, y, width, height);
    };
    UndoAll = new QRadioButton(QStringLiteral("WHOLE"), this);
    named(UndoAll, "UndoAll", 6, 4, 94, 20);
    UndoPen = new QRadioButton(QStringLiteral("PEN"), this);
    named(UndoPen, "UndoPen", 104, 4, 94, 20);
    UndoAll->setChecked(true);
    UndoBtn = new QPushButton(QStringLiteral("UNDO"), this);
    named(UndoBtn, "UndoBtn", 6, 28, 94, 24);
    RedoBtn = new QPushButton(QStringLiteral("REDO"), this);
    named(RedoBtn, "RedoBtn", 104, 28, 94, 24);
    Label1 = new QLabel(QStringLiteral("Maximum Count :"), this);
    named(Label1, "Label1", 6, 58, 110, 22);
    EUndoMax = new QSpinBox(this);
    named(EUndoMax, "EUndoMax", 120, 58, 78, 22);
    // Typed values outside 1..1000 are taken and brought into range.
    EUndoMax->setRange(0, 99999);
    // Set before textChanged is connected below, so this starting value does not reach
    // EUndoMaxChange and the history's depth stays as it is.
    EUndoMax->setValue(5);
    EUndoMax->installEventFilter(this);
    Label2 = new QLabel(QStringLiteral("Number(s) :"), this);
    named(Label2, "Label2", 6, 86, 110, 22);
    Edit2 = new QLineEdit(this);
    named(Edit2, "Edit2", 120, 86, 78, 22);
    Edit2->setReadOnly(true);
    Label3 = new QLabel(QStringLiteral("Delete :"), this);
    named(Label3, "Label3", 6, 114, 110, 22);
    LDelLabel = new QLabel(QStringLiteral("Last"), this);
    named(LDelLabel, "LDelLabel", 120, 114, 78, 22);
    BitBtn2 = new QPushButton(QStringLiteral("RUN"), this);
    named(BitBtn2, "BitBtn2", 6, 138, 192, 24);

    connect(UndoAll, &QRadioButton::clicked, this, [this] { UndoAllClick(); });
    connect(UndoPen, &QRadioButton::clicked, this, [this] { UndoPenClick(); });
    connect(UndoBtn, &QPushButton::clicked, this, [this] { UndoBtnClick(); });
    connect(RedoBtn, &QPushButton::clicked, this, [this] { RedoBtnClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(EUndoMax, &QSpinBox::textChanged, this, [this] { EUndoMaxChange(); });
}

void TUndoForm::setTexts()
{
    auto set = [](auto* control, const QString& text) {
        if (!text.isEmpty())
            control->setText(text);
    };
    set(UndoAll, CommonStrings.GetString(35));
    set(Label3, CommonStrings.GetString(22));
    set(BitBtn2, CommonStrings.GetString(26));
    set(UndoPen, Strings.GetString(0));
    set(Label1, Strings.GetString(1));
    set(Label2, Strings.GetString(2));
    set(LDelLabel, Strings.GetString(3));
    for (QLabel* label : { Label1, Label2, Label3, LDelLabel })
        ApplyProgramFont(label);
}

TMainImageForm* TUndoForm::canvas() const { return MainImageForm; }

TUndo* TUndoForm::history() const
{
    TMainImageForm* c = canvas();
    return c ? c->Undo.get() : nullptr;
}

// ---- the tool protocol -------------------------------------------------------------------

void TUndoForm::InitForm(int)
{
    installCanvasInput();
    UndoAll->setChecked(true);
    // setChecked does not emit clicked, so UndoAllClick has not run and PenMode is reset here.
    // UpdatePenState goes first because it may switch the radio buttons that UpdateButtons reads.
    PenMode = 0;
    UpdatePenState();
    UpdateButtons();
}

bool TUndoForm::CloseTool(bool)
{
    endStroke();
    // The colour choice goes back before pen mode is ended. RestorePenColor acts only while
    // PenMode is 1 or PEN is checked.
    if (UndoPen->isChecked())
        RestorePenColor();
    if (PenMode == 1) {
        if (TUndo* undo = history())
            undo->EndPenUndo();
        PenMode = 0;
    }
    removeCanvasInput();
    hide();
    return true;
}

void TUndoForm::MainImageKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key != UndoKeyEnter)
        return;
    // The two radio buttons exclude each other, so one Enter runs either a whole-image undo or the
    // next pen step, not both.
    if (UndoAll->isChecked() && UndoBtn->isEnabled())
        UndoBtnClick();
    if (UndoPen->isChecked() && BitBtn2->isEnabled())
        BitBtn2Click();
}

void TUndoForm::ExecuteCommand(const QString& caption)
{
    if (caption == QLatin1String("Undo"))
        UndoBtnClick();
    else if (caption == QLatin1String("Redo"))
        RedoBtnClick();
}

void TUndoForm::closeEvent(QCloseEvent* event)
{
    // The palette closes the tool once this handler has returned.
    event->ignore();
    // The event is refused above, so Qt does not hide the window itself; CloseTool does that after
    // ending pen mode and giving the canvas hooks back.
    if (MainMenuForm)
        MainMenuForm->PostCloseActiveTool();
}

bool TUndoForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EUndoMax && event->type() == QEvent::MouseButtonPress) {
        EUndoMax->setFocus();
        SelectAllInEditor(EUndoMax);
    }
    return QWidget::eventFilter(watched, event);
}

// ---- whole-image undo and redo -----------------------------------------------------------

void TUndoForm::UndoBtnClick()
{
    UndoBusyCursor busy;
    TMainImageForm* c = canvas();
    if (!c)
        return;
    c->UndoStep();
    // With the window hidden only the history moves; the controls are left alone.
    if (isVisible()) {
        UpdatePenState();
        UpdateButtons();
    }
}

void TUndoForm::RedoBtnClick()
{
    TMainImageForm* c = canvas();
    if (!c)
        return;
    c->RedoStep();
    if (isVisible()) {
        UpdatePenState();
        UpdateButtons();
    }
}

void TUndoForm::UpdateButtons()
{
    TUndo* undo = history();
    if (isVisible()) {
        if (undo) {
            // Showing the depth must not count as typing it: without the blocker setValue would
            // run EUndoMaxChange and write the depth back to the history.
            const QSignalBlocker block(EUndoMax);
            EUndoMax->setValue(undo->GetDepth());
        }
        // One more than UndoCount, not below 0: a count of 4 shows 5, -1 shows 0, and so does a
        // missing history.
        Edit2->setText(QString::number(undo ? std::max(0, undo->UndoCount() + 1) : 0));
        resize(width(), UndoAll->isChecked() ? WholeHeight : PenHeight);
    }
    // Pen mode holds the history at its step: whole-image undo and redo wait
    // until WHOLE is chosen again.
    const bool whole = UndoAll->isChecked() && PenMode == 0;
    const TMainImageForm* c = canvas();
    UndoBtn->setEnabled(whole && c && undo && c->CanUndoStep());
    RedoBtn->setEnabled(whole && c && undo && c->CanRedoStep());
    const bool pen = UndoPen->isChecked();
    Label3->setVisible(pen);
    LDelLabel->setVisible(pen);
    BitBtn2->setVisible(pen);
    if (!isVisible())
        return;
    // The focus moves only when exactly one of the two buttons is usable.
    if (!UndoBtn->isEnabled() && RedoBtn->isEnabled())
        RedoBtn->setFocus();
    else if (UndoBtn->isEnabled() && !RedoBtn->isEnabled())
        UndoBtn->setFocus();
}

void TUndoForm::EUndoMaxChange()
{
    // An emptied field is an edit in progress; the depth keeps its last value until a number is
    // there.
    const QString text = EUndoMax->cleanText();
    if (text.isEmpty())
        return;
    const int typed = EUndoMax->value();
    // A typed 0 becomes 1 and 5000 becomes 1000. The corrected number is put back with signals
    // blocked, so this handler is not entered again and SetDepth runs once.
    const int depth = std::clamp(typed, UndoDepthLowest, UndoDepthHighest);
    if (depth != typed) {
        const QSignalBlocker block(EUndoMax);
        EUndoMax->setValue(depth);
    }
    if (TUndo* undo = history())
        undo->SetDepth(depth);
}

// ---- undo by pen ----------------------------------------------------------------------------

void TUndoForm::UpdatePenState()
{
    TUndo* undo = history();
    TMainImageForm* c = canvas();
    // PenStart is -1 outside pen mode, so there the test only asks for a current step; in pen mode
    // Current must lie past the step where the mode began.
    if (undo && undo->CountActiveLayerEntries() > 0 && undo->Current > undo->PenStart) {
        if (!undoPenCanStepBack(*undo)) {
            UndoAll->setChecked(true);
        } else if (THistoryData* entry = undo->CurrentLayerEntry(); entry && (entry->Kind & hkImage) != 0) {
            const bool eightBit = c && c->iMainImage && c->iMainImage->CurrentBitmap
                && c->iMainImage->CurrentBitmap->BitsPerPixel == 8;
            if (eightBit && c->Palette && entry->PaletteCopyBefore) {
                TPalette& step = *entry->PaletteCopyBefore;
                // This lowers the use colour in the recorded palette itself, not in a copy.
                if (step.GetUseColor() > 255)
                    step.SetUseColor(255);
                ColorMap.Build(*c->Palette, step);
                // PEN is offered only if every changed colour finds room below the reserved
                // entries. With a canvas use colour of 250, one changed colour gives Highest 251
                // and fits; two give 252 and do not.
                UndoPen->setEnabled(ColorMap.Fits());
            } else {
                // A fresh map is all zeros, not identity. applyPendingPalette has to complete it
                // before a span goes through it, or the pixels would turn to index 0.
                ColorMap = TUndoPenColorMap {};
                UndoPen->setEnabled(true);
            }
        } else {
            UndoPen->setEnabled(true);
        }
    } else if (UndoAll->isChecked()) {
        UndoPen->setEnabled(false);
    } else if (undo && undoPenCanStepBack(*undo)) {
        UndoPen->setEnabled(true);
    } else {
        UndoAll->setChecked(true);
        UndoPen->setEnabled(true);
    }
    PaletteMapPending = 1;
}

void TUndoForm::UndoAllClick()
{
    endStroke();
    // PenMode must be 0 before UpdateButtons, which keeps UNDO and REDO disabled while it is set.
    if (PenMode == 1) {
        if (TUndo* undo = history())
            undo->EndPenUndo();
        PenMode = 0;
    }
    UpdateButtons();
}

void TUndoForm::UndoPenClick()
{
    TUndo* undo = history();
    if (!undo)
        return;
    UpdateButtons();
    PenMode = 1;
    // Taken before BitBtn2Click, which starts by writing SavedUseColor back to the palette window;
    // a later read would lose the user's choice.
    SavedUseColor = Hooks::PaletteWindow().ChoiceIndex();
    undo->BeginPenUndo();
    BitBtn2Click();
}

void TUndoForm::BitBtn2Click()
{
    // The restorer holds the bitmaps of the step selected so far, so they are closed before
    // PenStepBack selects another.
    endStroke();
    RestorePenColor();
    if (FullViewForm)
        FullViewForm->ClearFloatingImage();
    UpdatePenState();
    TUndo* undo = history();
    if (undo)
        undo->PenStepBack();
    // The colours are compared with the step now selected, whatever step the
    // map was made for before.
    TMainImageForm* c = canvas();
    const THistoryData* entry = undo ? undo->PendingPenEntry : nullptr;
    if (c && c->Palette && entry && entry->PaletteCopyBefore)
        ColorMap.Build(*c->Palette, *entry->PaletteCopyBefore);
    else
        ColorMap = TUndoPenColorMap {};
    // The new map has not been applied to the canvas palette yet; the first 8-bit image stroke or
    // span does that and clears the flag.
    PaletteMapPending = 1;
    UpdateButtons();
}

void TUndoForm::RestorePenColor()
{
    if (PenMode == 1 || UndoPen->isChecked())
        Hooks::PaletteWindow().SetChoiceIndex(SavedUseColor);
}

// ---- the canvas stroke ------------------------------------------------------------------------

void TUndoForm::installCanvasInput()
{
    // Giving the old hooks back first makes a repeated call harmless to the canvas that held them,
    // even if another canvas is current now.
    removeCanvasInput();
    TMainImageForm* c = canvas();
    if (!c || !c->iMainImage)
        return;
    inputCanvas_ = c;
    const TUnionBitmap* image = c->iMainImage->CurrentBitmap;
    // The depth is read once, at installation, and picks the span writer; anything but 8 bits goes
    // to the 24-bit one.
    eightBit_ = image && image->BitsPerPixel == 8;
    if (eightBit_)
        c->OnPenSpan = [this](int32_t x, int32_t y, int32_t length, uint32_t) { SetHLine8(x, y, length); };
    else
        c->OnPenSpan = [this](int32_t x, int32_t y, int32_t length, uint32_t) { SetHLine24(x, y, length); };
    TCanvasMouseHooks mouse;
    mouse.Down = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) { penDown(button, x, y); };
    mouse.Move = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { penMove(x, y); };
    mouse.Up = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { penUp(x, y); };
    TCanvasHookTakers::TakeMouse(*c, this, std::move(mouse));
}

void TUndoForm::removeCanvasInput()
{
    endStroke();
    if (TMainImageForm* c = inputCanvas_) {
        TCanvasHookTakers::GiveBackMouse(*c, this);
        c->OnPenSpan = nullptr;
        c->UpdatePenOptions();
    }
    inputCanvas_ = nullptr;
}

// One history step per stroke, of the parts the selected step recorded.
bool TUndoForm::beginStroke()
{
    TMainImageForm* c = inputCanvas_;
    TUndo* undo = history();
    THistoryData* entry = undo ? undo->PendingPenEntry : nullptr;
    // The hooks belong to the canvas they were installed on, while history() follows the current
    // one. If the two differ, the stroke is refused, since it would mix two designs.
    if (!c || c != canvas() || !c->iMainImage || !c->iMainImage->CurrentBitmap)
        return false;
    if (!entry) {
        ShowMessageCode(NoError, mbOK);
        return false;
    }
    const bool image = (entry->Kind & hkImage) != 0;
    const bool viewMask = (entry->Kind & hkViewMask) != 0 && entry->ViewMask;
    // The new step covers what the stroke will overwrite: image and view mask together give hkAll,
    // the image alone hkImage, and the rest hkViewMask.
    const THistoryKind kind = image && viewMask ? hkAll : image ? hkImage : hkViewMask;
    if (!c->SaveUndo(kind, TileRect {})) {
        reportSpanFailure(eightBit_ ? "TUndoForm::SetHLine8" : "TUndoForm::SetHLine24", __LINE__);
        return false;
    }
    restorer_.CaptureLayerMask = image;
    restorer_.CaptureViewMask = viewMask;
    // The palette is touched only after SaveUndo has succeeded, so a refused step leaves the
    // canvas colours as they were.
    if (image && eightBit_)
        applyPendingPalette();
    stroking_ = true;
    spanFailed_ = false;
    return true;
}

void TUndoForm::endStroke()
{
    // Also called when no stroke is running; End then finds nothing to close.
    restorer_.End();
    stroking_ = false;
}

void TUndoForm::penDown(Qt::MouseButton button, int x, int y)
{
    // beginStroke stands last because it adds a history step: a wrong button, a missing pen mode
    // or a running stroke must be ruled out before it.
    if (button != Qt::LeftButton || PenMode != 1 || stroking_ || !beginStroke())
        return;
    last_ = QPoint(x, y);
    // A segment from the point to itself, so that a click without movement paints too.
    inputCanvas_->MirrorSegment(x, y, x, y, 0);
    inputCanvas_->iMainImage->Invalidate();
}

void TUndoForm::penMove(int x, int y)
{
    if (!stroking_ || !inputCanvas_ || QPoint(x, y) == last_)
        return;
    inputCanvas_->MirrorSegment(last_.x(), last_.y(), x, y, 0);
    last_ = QPoint(x, y);
    inputCanvas_->iMainImage->Invalidate();
}

void TUndoForm::penUp(int x, int y)
{
    if (!stroking_)
        return;
    // The piece up to the release point is painted while the bitmaps are still open and the spans
    // still belong to this stroke.
    penMove(x, y);
    endStroke();
    if (TMainImageForm* c = inputCanvas_) {
        c->DrawRepeat(false, true, c->IsRepeat && c->CurrentLayerNo == c->RepeatLayerNo);
        c->SetModified(true);
    }
    UpdateButtons();
}

void TUndoForm::reportSpanFailure(const char* method, int line)
{
    WriteErrorLog(ErrNoMemory, UndoSource, QString::fromLatin1(method), line);
    ShowMessageCode(ErrNoMemory, mbOK);
}

void TUndoForm::applyPendingPalette()
{
    TMainImageForm* c = canvas();
    TUndo* undo = history();
    const THistoryData* entry = undo ? undo->PendingPenEntry : nullptr;
    // The flag lets the palette be changed once per map. beginStroke and SetHLine8 can therefore
    // both call this, and later spans return here.
    if (!PaletteMapPending || !c || !c->Palette || !entry)
        return;
    PaletteMapPending = 0;
    // No palette was recorded with the step, so its indices already mean the canvas's colours and
    // map to themselves.
    if (!entry->PaletteCopyBefore) {
        for (int i = 0; i < 256; ++i)
            ColorMap.Map[size_t(i)] = uint8_t(i);
        return;
    }
    // Apply completes the map even when it copies nothing; only copied colours call for a redraw.
    if (ColorMap.Apply(*c->Palette, *entry->PaletteCopyBefore) > 0)
        RefreshImageAndPalette();
}

// The selected step's bitmaps open on the first span of a stroke and stay
// open until it ends; a span outside a stroke of this window opens and
// closes them around itself. Each failure is told once per stroke.
THistoryData* TUndoForm::openSpanEntry(const char* method, int line)
{
    TUndo* undo = history();
    THistoryData* entry = undo ? undo->PendingPenEntry : nullptr;
    TMainImageForm* c = canvas();
    if (spanFailed_ || !c || !c->iMainImage)
        return nullptr;
    if (!entry) {
        spanFailed_ = true;
        ShowMessageCode(NoError, mbOK);
        return nullptr;
    }
    if (restorer_.IsOpen() && restorer_.Entry() == entry)
        return entry;
    // Begin closes whatever was open for another entry before it opens this one.
    if (restorer_.Begin(*entry, c->iMainImage->CurrentBitmap, c->iMainImage->CurrentMask, c->iMainImage->ViewMask())
        != NoError) {
        spanFailed_ = true;
        reportSpanFailure(method, line);
        return nullptr;
    }
    return entry;
}

void TUndoForm::closeSpanEntry()
{
    // Within a stroke the bitmaps stay open and spanFailed_ stays set, which keeps a failure from
    // being told for each span. Outside one, both are cleared after the span, even when the
    // opening failed.
    if (stroking_)
        return;
    restorer_.End();
    spanFailed_ = false;
}

void TUndoForm::SetHLine8(int32_t x, int32_t y, int32_t length)
{
    THistoryData* entry = openSpanEntry("TUndoForm::SetHLine8", __LINE__);
    if (entry) {
        // A span may come without beginStroke, so the map is completed here as well before Span8
        // looks pixels up in it.
        if ((entry->Kind & hkImage) != 0)
            applyPendingPalette();
        restorer_.Span8(ColorMap.Map.data(), x, y, length);
    }
    closeSpanEntry();
}

void TUndoForm::SetHLine24(int32_t x, int32_t y, int32_t length)
{
    if (openSpanEntry("TUndoForm::SetHLine24", __LINE__))
        restorer_.Span24(x, y, length);
    closeSpanEntry();
}
