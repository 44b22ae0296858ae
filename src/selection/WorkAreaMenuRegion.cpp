// Region building: a finished gesture becomes a piece, merged into the kit
// region of the view's current bitmap by the chosen combine operation, and
// the result goes to the document's work area together.
#include "selection/WorkAreaMenu.h"

#include "colour_controls/ColorSelector.h"
#include "foundation/ErrorLog.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/kit/KitRegion.h"
#include "selection/MirrorView.h"
#include "selection/WindowForm.h"
#include "selection/WorkAreaFill.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSlider>

namespace {

constexpr TMessageCode ErrNoObject = 0x40000011u;
const QString SourceName = QStringLiteral("WorkAreaMenu");

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// How a build ends: with a piece merged (or a mode-2 branch that merged
// nothing), silently without a change, or with a reported failure.
enum class Built { Merged, Quiet, Failed };

struct BuildContext {
    TMainImageForm& form;
    VQLayerImage& view;
    TUnionBitmap& image;
    kit::KitBitmap& carrier;
    TMirrorView mirror;
    TCoveredArea covered;
};

kit::KitBitmap* carrierOf(TUnionBitmap& image)
{
    TSarvikBitmap* carrier = image.UseRegionBitmap();
    return carrier ? carrier->GetHandle() : nullptr;
}

bool isChecked(const QAbstractButton* b)
{
    return b && b->isChecked();
}

} // namespace

void TWorkAreaMenu::reportBuildFailure(TMessageCode code, int line)
{
    if (code == NoError)
        return;
    WriteErrorLog(code, SourceName, QStringLiteral("TWorkAreaMenu::SetBitmapRegion"), line);
    ShowMessageCode(code, mbOK);
}

int TWorkAreaMenu::combineMode() const
{
    const kit::KitBitmap* carrier = nullptr;
    if (MainImageForm && MainImageForm->iMainImage && MainImageForm->iMainImage->CurrentBitmap)
        carrier = carrierOf(*MainImageForm->iMainImage->CurrentBitmap);
    if (!carrier || !kit::HasRegion(*carrier) || replaceNext_)
        return kit::RegionSet;
    return WindowForm && WindowForm->rbSubtraction->isChecked() ? kit::RegionAndNot : kit::RegionOr;
}

void TWorkAreaMenu::SetBitmapRegion()
{
    WaitCursor wait;
    TMainImageForm* form = MainImageForm;
    VQLayerImage* view = form ? form->iMainImage : nullptr;
    if (!view || !view->CurrentBitmap || !form->WorkArea) {
        reportBuildFailure(ErrNoObject, __LINE__);
        return;
    }
    TUnionBitmap& image = *view->CurrentBitmap;
    kit::KitBitmap* carrier = carrierOf(image);
    if (!carrier || !carrier->allocated) {
        reportBuildFailure(ErrNoObject, __LINE__);
        return;
    }
    // What the kit region was, to go back to when the work area cannot follow.
    QRegion before;
    if (kit::HasRegion(*carrier))
        kit::GetRegionHandle(*carrier, before);
    const TMirrorView mirror = MirrorViewOf(form);
    // The piece mask is as wide as the image, or the whole mirror area; it
    // is written and taken into the region one row at a time.
    const int32_t maskWidth = mirror.On() ? (mirror.Axis == 2 ? 2 * mirror.HalfW() : mirror.HalfW()) : image.Width;
    Built built = Built::Quiet;
    {
        TSarvikBitmap mask;
        if (!MakePieceMask(mask, maskWidth, 1) || !mask.GetHandle()) {
            reportBuildFailure(ErrNoMemory, __LINE__);
            return;
        }
        TMessageCode code = NoError;
        switch (SelectionMode) {
        case smShape: {
            EndPoint = SquareEndPoint(ShapeKind, StartPoint, EndPoint);
            const QRect rect = ShapeRect(StartPoint, EndPoint);
            const int mode = combineMode();
            const int result = ShapeKind == skCircle || ShapeKind == skEllipse
                ? kit::SetRegionEllipse(*carrier, rect, mode)
                : kit::SetRegionRect(*carrier, rect, mode);
            built = result == kit::Success ? Built::Merged : Built::Quiet;
            break;
        }
        case smIrregular:
            code = buildPolygon(combineMode());
            built = code == NoError ? Built::Merged : Built::Failed;
            break;
        case smOutline: {
            bool stop = false;
            code = buildSurface(mask, stop);
            built = code != NoError ? Built::Failed : stop ? Built::Quiet : Built::Merged;
            break;
        }
        default:
            break;
        }
        if (built == Built::Failed) {
            reportBuildFailure(code, __LINE__);
            return;
        }
    }
    if (built != Built::Merged)
        return;
    // The kit region and the work area change together: when the work
    // area's mask cannot be made, both go back.
    QRegion region;
    if (kit::HasRegion(*carrier))
        kit::GetRegionHandle(*carrier, region);
    if (!form->WorkArea->SetRegion(&region)) {
        kit::SetRegionHandle(*carrier, before, kit::RegionSet);
        if (!form->WorkArea->SetRegion(&before)) {
            kit::FreeRegion(*carrier);
            form->WorkArea->SetRegion(nullptr);
        }
        reportBuildFailure(ErrNoMemory, __LINE__);
        redrawOutline();
        return;
    }
    CountPiece();
    refreshMenus();
    // Last: a repaint of the view takes the outline away until the next tick.
    redrawOutline();
}

// ---- polygons ----------------------------------------------------------------------------

TMessageCode TWorkAreaMenu::buildPolygon(int mode)
{
    FrameWindow = MainForm;
    if (!FrameWindow || !PointList || PointList->empty())
        return 0x40000011u;
    for (TPolygonPoint& p : *PointList) {
        p.X = std::max(p.X, 0);
        p.Y = std::max(p.Y, 0);
        if (p.Curve) {
            p.ControlX = std::max(p.ControlX, 0);
            p.ControlY = std::max(p.ControlY, 0);
        }
    }
    kit::KitBitmap* carrier = carrierOf(*MainImageForm->iMainImage->CurrentBitmap);
    try {
        const QRegion region = PolygonRegion(FlattenPolygon(*PointList));
        if (kit::SetRegionHandle(*carrier, region, mode) != kit::Success)
            return 0x40000011u;
    } catch (const std::bad_alloc&) {
        return ErrNoMemory;
    }
    return NoError;
}

// ---- surfaces, magic and border ----------------------------------------------------------

namespace {

// The contiguous piece from the seed, merged by the combine mode; without
// the tool window nothing is merged. A failing fill has told the user.
template <class Test>
TMessageCode fillPiece(BuildContext& c, const QPoint& seed, const Test& test, bool layer, int mode, bool& stop)
{
    TMessageCode error = NoError;
    TUnionBitmap* layerMask = layer ? c.view.CurrentMask : nullptr;
    const QRegion region = FillArea(c.image, layerMask, c.covered, seed, test, error);
    if (error != NoError) {
        WriteErrorLog(error, SourceName,
            layer ? QStringLiteral("TWorkAreaMenu::FillLayer") : QStringLiteral("TWorkAreaMenu::Fill"), __LINE__);
        ShowMessageCode(error, mbOK);
        stop = true;
        return NoError;
    }
    if (WindowForm && kit::SetRegionHandle(c.carrier, region, mode) != kit::Success)
        stop = true;
    return NoError;
}

// The merge mode of a whole-image mask: by the radio buttons, none without
// the window or a checked one.
int maskMode()
{
    TWindowForm* w = WindowForm;
    if (!w)
        return 0;
    if (w->rbSet->isChecked())
        return kit::RegionSet;
    if (w->rbAddition->isChecked())
        return kit::RegionOr;
    if (w->rbSubtraction->isChecked())
        return kit::RegionAndNot;
    return 0;
}

template <class Test>
TMessageCode maskPiece(BuildContext& c, TSarvikBitmap& mask, const Test& test, bool& stop)
{
    if (!mask.GetHandle())
        return 0x40000011u;
    QRegion region;
    if (!MaskRegion(c.image, c.covered, mask, test, region))
        return ErrNoMemory;
    const int mode = maskMode();
    if (mode != 0 && kit::SetRegionHandle(c.carrier, region, mode) != kit::Success)
        stop = true;
    return NoError;
}

template <class Test>
TMessageCode piece(BuildContext& c, TSarvikBitmap& mask, const QPoint& seed, bool whole, const Test& test,
    bool layer, int mode, bool& stop)
{
    return whole ? maskPiece(c, mask, test, stop) : fillPiece(c, seed, test, layer, mode, stop);
}

} // namespace

TMessageCode TWorkAreaMenu::buildSurface(TSarvikBitmap& mask, bool& stop)
{
    TMainImageForm& form = *MainImageForm;
    VQLayerImage& view = *form.iMainImage;
    TUnionBitmap& image = *view.CurrentBitmap;
    BuildContext c { form, view, image, *carrierOf(image), MirrorViewOf(&form), WholeImageArea(image) };
    if (c.mirror.On()) {
        c.covered = TCoveredArea { c.mirror.Work.intersected(QRect(0, 0, image.Width, image.Height)),
            c.mirror.Offset() };
    }
    // A seed in the mirrored half or off the image builds nothing.
    const QPoint seed = c.mirror.MirrorPoint(StartPoint);
    if (!c.covered.Area.contains(seed)) {
        stop = true;
        return NoError;
    }
    TWindowForm* w = WindowForm;
    const bool eight = image.BitsPerPixel == 8;
    const bool layer = view.CurrentMask != nullptr;
    const bool whole = !w || isChecked(w->Similar);
    const int mode = combineMode();
    switch (ShapeKind) {
    case skSurfaceMulti:
        if (eight) {
            TPixelTestSettings listed;
            if (w)
                for (int i = 0; i < 256; ++i)
                    listed.Listed[size_t(i)] = uint8_t(w->csSurfaceMulti->GetNumber(i)) < w->csSurfaceMulti->GetCount();
            if (!w)
                return NoError;  // nothing to pick by: no piece, the completion runs
            const IsListedIndex test { &listed.Listed };
            if (whole && !listed.Listed[image.GetPixel(seed.x(), seed.y()) & 0xFF]) {
                stop = true;
                return NoError;
            }
            return piece(c, mask, seed, whole, test, false, mode, stop);
        }
        SeedColor = image.GetPixel(seed.x(), seed.y());
        SeedChosen = 1;
        UpdateOutlinePanel();
        if (!w)
            return NoError;
        {
            const int tolerance = w->tbMagic->value();
            if (w->cbMagic->currentIndex() != 0) {
                HLSBounds = HLSBoundsFor(SeedColor, tolerance);
                const InHLSRange test { HLSBounds };
                return layer && !whole ? piece(c, mask, seed, whole, OnLayer<InHLSRange> { test }, true, mode, stop)
                                       : piece(c, mask, seed, whole, test, false, mode, stop);
            }
            RGBBounds = RGBBoundsFor(SeedColor, tolerance);
            const InRGBRange test { RGBBounds };
            return layer && !whole ? piece(c, mask, seed, whole, OnLayer<InRGBRange> { test }, true, mode, stop)
                                   : piece(c, mask, seed, whole, test, false, mode, stop);
        }
    case skSurfaceSingle:
        SeedColor = image.GetPixel(seed.x(), seed.y());
        if (eight)
            return piece(c, mask, seed, whole, IsSeedIndex { uint8_t(SeedColor) }, false, mode, stop);
        if (layer && !whole)
            return piece(c, mask, seed, whole, OnLayer<IsSeedColor> { IsSeedColor { SeedColor } }, true, mode, stop);
        return piece(c, mask, seed, whole, IsSeedColor { SeedColor }, false, mode, stop);
    case skBorder: {
        // The outline colour comes from the end point; the fill starts at the seed.
        const QPoint end = c.mirror.MirrorPoint(EndPoint);
        if (!c.covered.Area.contains(end)) {
            stop = true;
            return NoError;
        }
        SeedColor = image.GetPixel(end.x(), end.y());
        if (eight)
            return fillPiece(c, seed, IsNotSeedIndex { uint8_t(SeedColor) }, false, mode, stop);
        return fillPiece(c, seed, IsNotSeedColor { SeedColor }, false, mode, stop);
    }
    default:
        stop = true;
        return NoError;
    }
}
