#include "viewer/MainImage.h"

#include "colour/Palette.h"
#include "foundation/Configuration.h"
#include "imaging/Undo.h"
#include "imaging/WorkArea.h"
#include "platform/IniFile.h"
#include "viewer/DocumentErrorLog.h"
#include "views/VQLayerImage.h"

#include <QToolButton>

TMainImageForm* MainImageForm = nullptr;
int32_t MainImageCount = 0;

namespace {

constexpr int DefaultUndoDepth = 100;

IDocumentHost* activeMainImage()
{
    return MainImageForm;
}

int readUndoDepth()
{
    if (UserDezudezFolder.isEmpty())
        return DefaultUndoDepth;
    const platform::TIniFile status(UserDezudezFolder + QStringLiteral("/status.ini"));
    return status.ReadInteger(QStringLiteral("Window"), QStringLiteral("MaxUndo"), DefaultUndoDepth);
}

} // namespace

void InstallDocumentHosts()
{
    static TDocumentErrorLog documentErrorLog;
    SetActiveDocumentSource(activeMainImage);
    ErrorLogDocuments = &documentErrorLog;
}

TMainImageForm::TMainImageForm(QWidget* parent) : QWidget(parent)
{
    InstallDocumentHosts();
    setObjectName(QStringLiteral("MainImageForm%1").arg(MainImageCount + 1));
    CanvasNo = MainImageCount++;
    CanvasSize.DPI = 160;
    Undo = std::make_unique<TUndo>();
    Undo->SetDepth(readUndoDepth());
    sbAutoRepView = new QToolButton(this);
    sbAutoRepView->setObjectName(QStringLiteral("sbAutoRepView"));
    sbAutoRepView->setCheckable(true);
}

TMainImageForm::~TMainImageForm()
{
    // The history and the work area name bitmaps of the view: they go first.
    Undo.reset();
    WorkArea.reset();
    if (MainImageForm == this)
        MainImageForm = nullptr;
}

bool TMainImageForm::FormCreate()
{
    WorkArea = std::make_unique<VQWorkArea>(iMainImage ? &iMainImage->CurrentBitmap : nullptr);
    Palette = std::make_unique<TPalette>();
    RepeatActive = false;
    MainImageForm = this;
    CanvasSize.DPI = 160;
    return true;
}

void TMainImageForm::FormActivate()
{
    MainImageForm = this;
    if (Undo)
        Undo->Bind(iMainImage, Palette.get(), WorkArea.get());
}

void TMainImageForm::SetModified(bool modified)
{
    Modified = modified;
}

bool TMainImageForm::SaveUndo(THistoryKind kind, const TileRect& rect)
{
    SetModified(true);
    return Undo && Undo->Push(kind, rect);
}

bool TMainImageForm::SaveUndoAll(THistoryKind kind)
{
    SetModified(true);
    return Undo && Undo->PushWhole(kind);
}

bool TMainImageForm::UndoStep()
{
    if (!Undo || !Undo->Undo(false))
        return false;
    RefreshImageAndPalette();
    return true;
}

bool TMainImageForm::RedoStep()
{
    if (!Undo || !Undo->Redo())
        return false;
    RefreshImageAndPalette();
    return true;
}

void TMainImageForm::SetProtect(bool on)
{
    Protect = on ? 1 : 0;
    if (iMainImage)
        iMainImage->update();
}

void TMainImageForm::CloseAutoRepView()
{
    // The repeat preview window comes with the repeat tools; its button is
    // raised here already.
    if (sbAutoRepView)
        sbAutoRepView->setChecked(false);
}

void TMainImageForm::InitFullView()
{
    if (iMainImage)
        iMainImage->update();
}

void TMainImageForm::EnableTools(bool)
{
    // The tool palette's button sets come with the tool palette.
}

void TMainImageForm::RefreshBackGround()
{
    if (iMainImage && iMainImage->BackReasons != 0)
        iMainImage->MakeBackGround();
}

ILayeredImage* TMainImageForm::DocumentLayers() const
{
    return iMainImage;
}

void TMainImageForm::LeaveRepeatView()
{
    RepeatActive = false;
    CloseAutoRepView();
    if (iMainImage) {
        iMainImage->ReplaceAutoBitmap(AutoRepeatIndex - 1);
        iMainImage->EndAutoRepeat();
    }
    InitFullView();
    EnableTools(true);
    if (iMainImage)
        iMainImage->OnPaintDirectly = nullptr;
}

void TMainImageForm::LayerSelected(int index)
{
    CurrentLayer = index + 1;
    RefreshBackGround();
    RefreshImageViews();
}

namespace {

void pushPaletteToLayers(TMainImageForm& form)
{
    VQLayerImage* view = form.iMainImage;
    if (!view || !form.Palette || !view->CurrentBitmap || view->CurrentBitmap->BitsPerPixel != 8)
        return;
    uint32_t colors[TPalette::EntryCount];
    form.Palette->GetRGBQuads(colors, TPalette::EntryCount);
    view->RearrangeColors(colors);
}

} // namespace

void TMainImageForm::RefreshViews(bool withPalette)
{
    if (withPalette)
        RefreshImageAndPalette();
    else
        RefreshImageViews();
}

void RefreshImageViews()
{
    if (!MainImageForm)
        return;
    pushPaletteToLayers(*MainImageForm);
    if (MainImageForm->iMainImage)
        MainImageForm->iMainImage->update();
}

void RefreshImageAndPalette()
{
    RefreshImageViews();
}
