/*
 * Lets the user gather a set of palette colours and separates the active canvas's picture by it,
 * keeping the run reversible. Colours reach the selector one at a time through ChoiceColorChanged,
 * or in bulk from the canvas or the saved set. A run turns them into 256 flags and hands these,
 * with the overlap, to SeparateColors inside one history step. The canvas and that step's serial
 * link the run to a later restore. InitForm has to start a session, because it clears this link,
 * and CloseTool has to end it, because it saves the colour set.
 */
#include "palette/Separate_F.h"

#include "colour_controls/ColorSelector.h"
#include "colour_controls/CommonPrint_F.h"
#include "colour_controls/PrintBitmap.h"
#include "colour_controls/SelectorGlyphs.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/ProgramFont.h"
#include "foundation/WaitCursor.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "palette/ColorSeparation.h"
#include "palette/PaletteCanvas.h"
#include "tools/ToolButtonGlyphs.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

TSeparateForm* SeparateForm = nullptr;

namespace {

// Items of the "Separate" section.
constexpr int SepTxtRestoreHint = 0, SepTxtOverlap = 1, SepTxtNoOwnStep = 2;
// Items of the "Common" section.
constexpr int SepCmnNew = 11, SepCmnAll = 12, SepCmnBlockOn = 13, SepCmnBlock = 14, SepCmnDeleteOn = 15,
              SepCmnDelete = 16, SepCmnRun = 26, SepCmnPrint = 27, SepCmnBefore = 57;
constexpr int SepKeyEnter = 13;
constexpr int SepClientWidth = 204, SepClientHeight = 95;

const QString SepSection = QStringLiteral("ColorSelector");

// Returns the widget it was given, so that creating, naming and placing fit in one expression.
// Lifetime belongs to the Qt parent passed to the widget's constructor, so nothing here deletes
// it.
template <class T> T* sepNamed(T* widget, const char* name, QRect geometry)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

QToolButton* sepButton(QWidget* parent, const char* name, const QIcon& face, QRect geometry, bool checkable = false)
{
    auto* b = sepNamed(new QToolButton(parent), name, geometry);
    b->setIcon(face);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setCheckable(checkable);
    return b;
}

} // namespace

// Expands palette indices into a second bitmap and prints that one, leaving the sheet's pixels
// alone. The sheet must hold one byte per pixel, since each byte is used directly as a palette
// index. When the page can't be created the result is false and PrintBitmap isn't called.
bool PrintSeparationSheet(TSarvikBitmap& sheet, const QString& title, int copies, int method, double dpi)
{
    RGBQUAD palette[256] {};
    sheet.GetPalette(0, 256, palette);
    TSarvikBitmap page;
    if (!page.Create(sheet.Width, sheet.Height, nullptr, 24))
        return false;
    for (int32_t y = 0; y < sheet.Height; ++y) {
        const uint8_t* in = sheet.KitHandle.row(y);
        uint8_t* out = page.KitHandle.row(y);
        for (int32_t x = 0; x < sheet.Width; ++x) {
            // If entry 5 holds red 255, green 128 and blue 0, a sheet byte of 5 becomes the bytes
            // 0, 128, 255 at offset 3 * x.
            const RGBQUAD& c = palette[in[x]];
            out[3 * x] = c.blue;
            out[3 * x + 1] = c.green;
            out[3 * x + 2] = c.red;
        }
    }
    return PrintBitmap(page, title, copies, 0, 0, 0, 0, method, dpi);
}

QString TSeparateForm::SettingsFile()
{
    return UserDezudezFile(QStringLiteral("Separate.Ini"));
}

TSeparateForm::TSeparateForm(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("SeparateForm"));
    setWindowFlags(Qt::Tool);
    setWindowTitle(QStringLiteral("Separate"));
    // The strings must be loaded and the controls built before setTexts, which reads the first and
    // writes to the second.
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Separate"));
    buildControls();
    ApplyProgramFont(this);
    setTexts();
    resize(SepClientWidth, SepClientHeight);
    // MainForm is looked up when a dialog runs, not here, so this form can be built before the
    // main form exists. Without it, or without its runner, the dialog's own exec is used.
    ExecModal = [](QDialog& dialog) { return MainForm && MainForm->ExecModal ? MainForm->ExecModal(dialog) : dialog.exec(); };
    PrintSheet = PrintSeparationSheet;
    SeparateForm = this;
}

TSeparateForm::~TSeparateForm()
{
    // A form created later may have taken over the global; clearing it then would lose a window
    // that is still alive.
    if (SeparateForm == this)
        SeparateForm = nullptr;
}

void TSeparateForm::buildControls()
{
    SepSelector = sepNamed(new TColorSelector(this), "SepSelector", QRect(4, 4, 120, 60));
    SepSelector->SetXSquares(4);
    SepSelector->SetYSquares(3);
    sbNew = sepButton(this, "sbNew", SelectorGlyph(TSelectorGlyph::New), QRect(4, 68, 22, 22));
    sbAll = sepButton(this, "sbAll", SelectorGlyph(TSelectorGlyph::All), QRect(28, 68, 22, 22));
    sbBlock = sepButton(this, "sbBlock", SelectorGlyph(TSelectorGlyph::Block), QRect(52, 68, 22, 22), true);
    sbDelete = sepButton(this, "sbDelete", SelectorGlyph(TSelectorGlyph::Insert), QRect(76, 68, 22, 22), true);
    sbBefore = sepButton(this, "sbBefore", SelectorGlyph(TSelectorGlyph::Before), QRect(100, 68, 22, 22));
    Label1 = sepNamed(new QLabel(QStringLiteral("OverLap"), this), "Label1", QRect(130, 4, 70, 16));
    spEditOverlap = sepNamed(new QSpinBox(this), "spEditOverlap", QRect(130, 20, 70, 22));
    spEditOverlap->setRange(0, 5);
    rzbitbtnRun = sepNamed(new QPushButton(QStringLiteral("Run"), this), "rzbitbtnRun", QRect(130, 44, 70, 22));
    // Hidden, yet connected to sbRunClick, so code that clicks it starts the same run as the
    // visible button.
    sbRun = sepNamed(new QPushButton(QStringLiteral("RUN"), this), "sbRun", QRect(0, 0, 1, 1));
    sbRun->hide();
    sbRestore = sepButton(this, "sbRestore", ToolButtonGlyph(TToolTag::sbUndo), QRect(130, 68, 34, 22));
    sbRestore->setEnabled(false);
    sbPrint = sepButton(this, "sbPrint", ToolButtonGlyph(TToolTag::sbPrint), QRect(166, 68, 34, 22));

    connect(sbNew, &QToolButton::clicked, this, &TSeparateForm::sbNewClick);
    connect(sbAll, &QToolButton::clicked, this, &TSeparateForm::sbAllClick);
    connect(sbBlock, &QToolButton::clicked, this, &TSeparateForm::sbBlockClick);
    connect(sbDelete, &QToolButton::clicked, this, &TSeparateForm::sbDeleteClick);
    connect(sbBefore, &QToolButton::clicked, this, &TSeparateForm::sbBeforeClick);
    connect(rzbitbtnRun, &QPushButton::clicked, this, &TSeparateForm::sbRunClick);
    connect(sbRun, &QPushButton::clicked, this, &TSeparateForm::sbRunClick);
    connect(sbRestore, &QToolButton::clicked, this, &TSeparateForm::sbRestoreClick);
    connect(sbPrint, &QToolButton::clicked, this, &TSeparateForm::sbPrintClick);
    connect(spEditOverlap, &QSpinBox::valueChanged, this, &TSeparateForm::spEditOverlapChange);
    spEditOverlap->installEventFilter(this);
}

void TSeparateForm::setTexts()
{
    auto common = [](int i) { return CommonStrings.GetString(i); };
    sbRestore->setToolTip(Strings.GetString(SepTxtRestoreHint));
    sbPrint->setToolTip(common(SepCmnPrint));
    // An empty string keeps the text given in buildControls, so the button isn't left blank.
    if (!common(SepCmnRun).isEmpty())
        rzbitbtnRun->setText(common(SepCmnRun));
    if (!Strings.GetString(SepTxtOverlap).isEmpty())
        Label1->setText(Strings.GetString(SepTxtOverlap));
    sbNew->setToolTip(common(SepCmnNew));
    sbAll->setToolTip(common(SepCmnAll));
    sbBlock->setToolTip(common(SepCmnBlock));
    sbDelete->setToolTip(common(SepCmnDelete));
    sbBefore->setToolTip(common(SepCmnBefore));
}

bool TSeparateForm::eventFilter(QObject* watched, QEvent* event)
{
    // Posted, so the selection is made after the spin box has handled the release itself. The spin
    // box is the timer's context: if it is destroyed first, the call is dropped.
    if (watched == spEditOverlap && event->type() == QEvent::MouseButtonRelease)
        QTimer::singleShot(0, spEditOverlap, [spin = spEditOverlap] { spin->selectAll(); });
    return QWidget::eventFilter(watched, event);
}

void TSeparateForm::closeEvent(QCloseEvent* event)
{
    // Closing is refused and turned into a request that runs from the event loop after this
    // handler has returned, so the form needn't be destroyed inside its own event. The lambda
    // holds a copy of the request and doesn't rely on the member while it runs.
    event->ignore();
    if (OnCloseRequest)
        QTimer::singleShot(0, this, [request = OnCloseRequest] { request(); });
}

// ---- tool protocol ----------------------------------------------------------------

void TSeparateForm::InitForm()
{
    if (TMainImageForm* canvas = ActiveCanvas(); canvas && canvas->iMainImage)
        canvas->iMainImage->setCursor(Qt::ArrowCursor);
    // A run from an earlier session can't be restored: the button goes off together with the
    // canvas and serial cleared below.
    sbRestore->setEnabled(false);
    rzbitbtnRun->setEnabled(true);
    SepSelector->SetPalette(CanvasPalette());
    SepSelector->Initial();
    runCanvas_ = nullptr;
    runStep_ = 0;
}

void TSeparateForm::CloseTool()
{
    CanvasRemoveRectTracker();
    SepSelector->SaveToFile(SettingsFile(), SepSection);
}

void TSeparateForm::ChoiceColorChanged(int index)
{
    SepSelector->AddColor(index);
}

void TSeparateForm::MainImageKeyDown(int key)
{
    // The button's state guards against a second run: once a run has changed pixels, Enter does
    // nothing until Restore or InitForm enables the button again.
    if (key == SepKeyEnter && rzbitbtnRun->isEnabled())
        sbRunClick();
}

// ---- the colour set -----------------------------------------------------------------

void TSeparateForm::sbNewClick()
{
    SepSelector->Initial();
}

void TSeparateForm::sbAllClick()
{
    TWaitCursor wait;
    TMainImageForm* canvas = ActiveCanvas();
    // A work area without a mask takes the second path, as does a canvas without a work area.
    if (canvas && canvas->WorkArea && canvas->WorkArea->Mask)
        CanvasCollectMaskedColors(*SepSelector);
    else
        CanvasCollectUsedColors(*SepSelector);
    SepSelector->Invalid();
}

void TSeparateForm::sbBlockClick()
{
    sbBlock->setToolTip(CommonStrings.GetString(sbBlock->isChecked() ? SepCmnBlockOn : SepCmnBlock));
}

void TSeparateForm::sbDeleteClick()
{
    sbDelete->setToolTip(CommonStrings.GetString(sbDelete->isChecked() ? SepCmnDeleteOn : SepCmnDelete));
}

void TSeparateForm::sbBeforeClick()
{
    // Reads the same file and section that CloseTool writes, so this brings back the set of the
    // last closed session.
    SepSelector->LoadFromFile(SettingsFile(), SepSection);
    SepSelector->Invalid();
}

void TSeparateForm::spEditOverlapChange()
{
    // The spin box keeps its value inside 0..5 itself.
}

// ---- run, restore, print ------------------------------------------------------------

void TSeparateForm::fail(const char* method, int line)
{
    WriteErrorLog(ErrNoMemory, QStringLiteral("Separate_F"), QString::fromLatin1(method), line);
    ShowMessageCode(ErrNoMemory, mbOK);
}

// Opens a history step, separates the picture in place, then keeps or cancels the step by the
// outcome. Anything but an 8-bit picture on a canvas with a history is left alone without a
// message. The Run and Restore buttons switch only when pixels really changed.
void TSeparateForm::sbRunClick()
{
    TWaitCursor wait;
    TMainImageForm* canvas = ActiveCanvas();
    TUnionBitmap* image = CanvasImage();
    if (!canvas || !image || !canvas->Undo || image->BitsPerPixel != 8)
        return;
    const int overlap = spEditOverlap->value();
    const VQWorkArea* workArea = canvas->WorkArea.get();
    // The step takes each tile as the separation first changes it: tiles it
    // leaves as they are cost the history nothing.
    if (!canvas->SaveUndo(hkAll, TileRect {}) || canvas->Undo->Entries.empty()) {
        fail("TSeparateForm::sbRunClick", __LINE__);
        return;
    }
    // The serial identifies the step, not its position: the branches below cancel the newest entry
    // only if it is still this one, so no other step is dropped by mistake.
    const uint64_t step = canvas->Undo->Entries.back()->Serial;
    SeparationSet keep {};
    // A colour is in the set when its number lies below the selector's count: with three colours
    // chosen, numbers 0 to 2 give flag 1 and anything from 3 up gives 0.
    for (int c = 0; c < 256; ++c)
        keep[size_t(c)] = SepSelector->GetNumber(c) < SepSelector->GetCount() ? 1 : 0;
    bool changed = false;
    if (SeparateColors(*image, workArea, keep, overlap, &changed) != NoError) {
        // The step is cancelled before the views are refreshed, so they show the picture as the
        // cancel left it, and both come before the message box opens.
        TUndo& history = *canvas->Undo;
        if (!history.Entries.empty() && history.Entries.back()->Serial == step)
            history.CancelNewest();
        RefreshImageViews();
        fail("TSeparateForm::sbRunClick", __LINE__);
        return;
    }
    // Every colour kept as it was: no step is left behind.
    if (!changed) {
        if (!canvas->Undo->Entries.empty() && canvas->Undo->Entries.back()->Serial == step)
            canvas->CancelNewestStep();
        return;
    }
    // Canvas and serial are stored together because ownStepIsNewest needs both to match before
    // Restore may act.
    runCanvas_ = canvas;
    runStep_ = step;
    RefreshImageViews();
    rzbitbtnRun->setEnabled(false);
    sbRestore->setEnabled(true);
}

// Tells whether an undo now would take back the last run and nothing else. The stored canvas
// pointer is only compared with the active one, not followed, so it may be stale. Current must
// stand on the last entry, index 3 of 4 for example; after an undo it no longer does. The serial
// then rules out a newer step.
bool TSeparateForm::ownStepIsNewest() const
{
    TMainImageForm* canvas = ActiveCanvas();
    if (!canvas || canvas != runCanvas_ || !canvas->Undo || runStep_ == 0)
        return false;
    const TUndo& history = *canvas->Undo;
    return !history.Entries.empty() && history.Current == history.Count() - 1
        && history.Entries.back()->Serial == runStep_;
}

void TSeparateForm::sbRestoreClick()
{
    if (!ownStepIsNewest()) {
        // Something else changed the design since the run: its step is not
        // ours to take back.
        ShowMessageCode(0x80000001u, mbOK, Strings.GetString(SepTxtNoOwnStep));
        // Zero stands for no run, so ownStepIsNewest stays false until the next run stores a
        // serial.
        runStep_ = 0;
        rzbitbtnRun->setEnabled(true);
        sbRestore->setEnabled(false);
        return;
    }
    // The check above proved that runCanvas_ is the active canvas, so the pointer can be followed
    // here.
    runCanvas_->UndoStep();
    runStep_ = 0;
    rzbitbtnRun->setEnabled(true);
    sbRestore->setEnabled(false);
}

void TSeparateForm::sbPrintClick()
{
    TCommonPrintForm dialog(nullptr, QStringLiteral("Separation"));
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    TWaitCursor wait;
    // Fetched after the modal dialog has ended, so it is the canvas active at that moment that
    // gets printed.
    TMainImageForm* canvas = ActiveCanvas();
    TUnionBitmap* image = CanvasImage();
    if (!canvas || !image)
        return;
    TSarvikBitmap sheet;
    const double dpi = canvas->CanvasSize.DPI > 0 ? canvas->CanvasSize.DPI : 72;
    // A slash is added only between a non-empty folder and the name: "designs" and "a.bmp" give
    // "Separate - designs/a.bmp", while an empty folder gives "Separate - a.bmp".
    const QString title = QStringLiteral("Separate - ") + canvas->FileDir
        + (canvas->FileDir.isEmpty() || canvas->FileDir.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/"))
        + canvas->FileName;
    // The order of the two tests matters: PrintSheet is reached only with a finished sheet.
    if (MakeSeparationSheet(*image, canvas->WorkArea.get(), sheet) != NoError
        || !PrintSheet(sheet, title, dialog.Copies(), dialog.Method(), dpi))
        fail("TSeparateForm::sbPrintClick", __LINE__);
}
