/*
 * Builds the scratch tool's window and runs one scratch over the current layer. InitForm has to
 * load the edits from the settings file before CloseTool will save them back. A run comes from the
 * button or Enter through sbWarpClick, which picks the layer or the plain variant, into run: that
 * saves the undo step, lets RunScratch work on the pixels, and keeps or cancels the step depending
 * on the result.
 */
#include "effects/Scratch_F.h"

#include "effects/EffectControls.h"
#include "effects/ScratchSettings.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "foundation/StatusProgress.h"
#include "foundation/WaitCursor.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "platform/RandomSource.h"
#include "tools/MainMenu.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

TScratchForm* ScratchForm = nullptr;

namespace {

// These index CommonStrings, the table shared with other code; ScratchText indexes the form's own
// Strings, so the two sets of numbers must not be mixed.
enum ScratchCommonText { CmnScratchRun = 26, CmnScratchLength = 37, CmnScratchAngle = 38, CmnScratchWidth = 42 };
enum ScratchText { TxtScratchDensity = 0 };
constexpr int KeyEnterCode = 13;

QLabel* scratchLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(QStringLiteral("color: blue;"));
    return label;
}

} // namespace

TScratchForm::TScratchForm(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("ScratchForm"));
    setWindowFlags(Qt::Tool);
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Scratch"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    Label1 = scratchLabel(this, "Label1");
    Label2 = scratchLabel(this, "Label2");
    Label3 = scratchLabel(this, "Label3");
    Label4 = scratchLabel(this, "Label4");
    RxAngle = MakeEffectSpin(this, "RxAngle", 0);
    RxDensity = MakeEffectSpin(this, "RxDensity", 1);
    RxLength = MakeEffectSpin(this, "RxLength", 0);
    RxWidth = MakeEffectSpin(this, "RxWidth", 1);
    sbWarp = new QToolButton(this);
    sbWarp->setObjectName(QStringLiteral("sbWarp"));
    sbWarp->setAutoRaise(true);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(RxAngle, 0, 1);
    grid->addWidget(Label2, 0, 2);
    grid->addWidget(RxDensity, 0, 3);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(RxLength, 1, 1);
    grid->addWidget(Label4, 1, 2);
    grid->addWidget(RxWidth, 1, 3);
    grid->addWidget(sbWarp, 2, 0, 1, 4);
    ApplyProgramFont(this);
    for (QLabel* label : {Label1, Label2, Label3, Label4})
        ApplyProgramFont(label);
    Label1->setText(CommonStrings.GetString(CmnScratchAngle));
    Label2->setText(Strings.GetString(TxtScratchDensity));
    Label3->setText(CommonStrings.GetString(CmnScratchLength));
    Label4->setText(CommonStrings.GetString(CmnScratchWidth));
    sbWarp->setText(CommonStrings.GetString(CmnScratchRun));
    sbWarp->setToolTip(sbWarp->text());
    resize(ClientWidth, ClientHeight);
    connect(RxAngle, &QSpinBox::valueChanged, this, &TScratchForm::RxAngleChange);
    connect(RxDensity, &QSpinBox::valueChanged, this, &TScratchForm::RxDensityChange);
    connect(RxLength, &QSpinBox::valueChanged, this, &TScratchForm::RxLengthChange);
    connect(RxWidth, &QSpinBox::valueChanged, this, &TScratchForm::RxWidthChange);
    connect(sbWarp, &QToolButton::clicked, this, &TScratchForm::sbWarpClick);
    ScratchForm = this;
}

TScratchForm::~TScratchForm()
{
    // A form built later has already taken over the pointer, so only the form it still names may
    // clear it.
    if (ScratchForm == this)
        ScratchForm = nullptr;
}

void TScratchForm::InitForm(int)
{
    const TScratchSettings s = ReadScratchSettings(ScratchSettingsFile());
    // The file's values as they are: Length 0 stays until the edit changes.
    const QSignalBlocker a(RxAngle), d(RxDensity), l(RxLength), w(RxWidth);
    RxAngle->setValue(int(s.Angle));
    RxDensity->setValue(s.Density);
    RxLength->setValue(s.Length);
    RxWidth->setValue(s.Width);
    RxWidth->setFocus();
    // Set last, once all four edits hold loaded values; CloseTool relies on it.
    ready_ = true;
}

bool TScratchForm::CloseTool(bool)
{
    // A form closed before InitForm ran still holds the values its edits were built with, and
    // saving those would overwrite the user's settings.
    if (ready_)
        WriteScratchSettings(ScratchSettingsFile(), Settings());
    return true;
}

void TScratchForm::MainImageKeyDown(int key, Qt::KeyboardModifiers)
{
    // Enter does not pass through the button, so its enabled state has to be tested here by hand.
    if (key == KeyEnterCode && sbWarp->isEnabled())
        sbWarpClick();
}

TScratchSettings TScratchForm::Settings() const
{
    TScratchSettings s;
    s.Angle = RxAngle->value();
    s.Density = RxDensity->value();
    s.Length = RxLength->value();
    s.Width = RxWidth->value();
    return s;
}

void TScratchForm::RxAngleChange() { HoldSpinInRange(RxAngle, ScratchAngleRange.Low, ScratchAngleRange.High); }
void TScratchForm::RxDensityChange() { HoldSpinInRange(RxDensity, ScratchDensityRange.Low, ScratchDensityRange.High); }
void TScratchForm::RxLengthChange() { HoldSpinInRange(RxLength, ScratchLengthRange.Low, ScratchLengthRange.High); }
void TScratchForm::RxWidthChange() { HoldSpinInRange(RxWidth, ScratchWidthRange.Low, ScratchWidthRange.High); }

void TScratchForm::sbWarpClick()
{
    TMainImageForm* canvas = MainImageForm;
    if (!canvas || !canvas->iMainImage || !canvas->iMainImage->CurrentBitmap)
        return;
    // Both variants end in run; they differ in whether the layer mask is handed on and in the
    // method name written to the error log.
    if (canvas->iMainImage->CurrentMask)
        warp_layer();
    else
        warp_none();
}

void TScratchForm::warp_none() { run(false, "TScratchForm::warp_none"); }
void TScratchForm::warp_layer() { run(true, "TScratchForm::warp_layer"); }

// Looks the canvas, view and image up again, because the warp methods are public and can be called
// without the checks in sbWarpClick.
void TScratchForm::run(bool layer, const char* method)
{
    TMainImageForm* canvas = MainImageForm;
    VQLayerImage* view = canvas ? canvas->iMainImage : nullptr;
    TUnionBitmap* image = view ? view->CurrentBitmap : nullptr;
    if (!image)
        return;
    const TWaitCursor wait;
    const TScratchRegion region = ScratchRegionOf(*image, canvas->WorkArea.get());
    // The line number is a parameter so that __LINE__ expands at the calling place and the log
    // tells the failures apart.
    auto fail = [&](int line) {
        WriteErrorLog(ErrNoMemory, QStringLiteral("Scratch_F"), QString::fromLatin1(method), line);
        ShowMessageCode(ErrNoMemory, mbOK);
    };
    // The step must cover the region before RunScratch writes anything. If it cannot be saved, the
    // run is given up with the image untouched.
    if (!canvas->SaveUndo(hkAll, region.Rect)) {
        fail(__LINE__);
        return;
    }
    TUnionBitmap* layerMask = layer ? view->CurrentMask : nullptr;
    TStatusProgress* bar = StatusProgress;
    bool barStarted = false;
    // The extent is known only when the pass first reports, so the maximum is set on that call and
    // later calls just move the position. With no status bar barStarted stays false, which also
    // keeps Finish below from being called on a null pointer.
    const TScratchProgress progress = [&](int32_t at, int32_t extent) {
        if (!bar)
            return;
        if (!barStarted)
            bar->SetMax(extent);
        barStarted = true;
        bar->SetPosition(at);
    };
    const TScratchResult result
        = RunScratch(*image, region, Settings(), [] { return platform::Random31(); }, WriteBack, layerMask, progress);
    if (barStarted)
        bar->Finish();
    // Nothing was written, so the step saved above is dropped; otherwise the history would hold an
    // undo that changes nothing.
    if (result == TScratchResult::Unchanged) {
        canvas->CancelNewestStep();
        view->Invalidate();
        ShowMessageCode(InfoFilterChangedNothing, mbOK);
        return;
    }
    // LineAccess, Memory and Write all end here with the same message. A failed run has left the
    // image as it was, so the step can be cancelled without restoring pixels.
    if (result != TScratchResult::Done) {
        canvas->CancelNewestStep();
        fail(__LINE__);
        view->Invalidate();
        return;
    }
    view->Invalidate();
}

void TScratchForm::closeEvent(QCloseEvent* event)
{
    // The window never closes itself. The request is posted to the main menu, and only while this
    // form is the one registered for the scratch tool.
    event->ignore();
    if (MainMenuForm && ToolFormOf(tiScratch) == this)
        MainMenuForm->PostCloseActiveTool();
}
