// The Text window's tunnel: the guides built from the base line, shown as
// inverted lines over the canvas with a square on each control point, Run,
// Rearrange and the tunnel count.
#include "text/Text_F.h"

#include "colour_controls/DIB256Palette.h"
#include "foundation/ErrorLog.h"
#include "imaging/UnionBitmap.h"
#include "palette/PaletteForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>

double TTextForm::MakeTunnelFrame()
{
    Tunnel.P1 = Layout.P1;
    Tunnel.P2 = Layout.P2;
    if (SizeType == stFree && Source) {
        const QString text = Edit->text();
        const int32_t interval = int32_t(std::trunc(UnitToPixels(seInterval->value())));
        const QPoint d = Tunnel.P2 - Tunnel.P1;
        const int32_t width = int32_t(std::trunc(std::hypot(double(d.x()), double(d.y())))) - interval * int32_t(std::max<qsizetype>(0, text.size() - 1));
        PixelHeight = FitHeightToWidth(width, [&](int32_t h) {
            Source->SetCellHeight(h);
            int32_t w = 0;
            for (const QChar c : text)
                w += Source->CharWidth(c.unicode());
            return w;
        });
        const QSignalBlocker block(seHeight);
        PixelsToHeight(PixelHeight);
    }
    return ::MakeTunnelFrame(Tunnel.P1, Tunnel.P2, PixelHeight, Tunnel.P3, Tunnel.P4);
}

void TTextForm::PlaceTunnelPoints(double a)
{
    Tunnel.Count = TunnelCount;
    ::PlaceTunnelPoints(a, TunnelCount, Tunnel.P1, Tunnel.P2, Tunnel.P3, Tunnel.P4, Tunnel.Lower, Tunnel.Upper);
}

// The guides as inverted lines: each from its first control point along the
// spline to its last, and a square on every control point.
void TTextForm::PaintTunnelGuides()
{
    TMainImageForm* c = canvas();
    if (!c)
        return;
    c->ClearTrackers(false);
    if (Shape != shTunnel || TunnelState != 2) {
        if (c->iMainImage)
            c->iMainImage->update();
        return;
    }
    const int n = Tunnel.Count;
    std::vector<std::pair<QPoint, QPoint>> segments;
    for (const TGuideRow* guide : {&Tunnel.Lower, &Tunnel.Upper}) {
        QPoint at = (*guide)[0];
        for (int j = 0; j <= n - 3; ++j)
            for (int step = 0; step < 20; ++step) {
                const QPoint next = GuideSplinePoint(*guide, j, step * 0.05);
                segments.push_back({at, next});
                at = next;
            }
        segments.push_back({at, (*guide)[size_t(n - 1)]});
        for (int i = 0; i < n; ++i) {
            const QPoint p = (*guide)[size_t(i)];
            const QPoint a(p.x() - 4, p.y() - 4), b(p.x() + 4, p.y() - 4), d(p.x() + 4, p.y() + 4), e(p.x() - 4, p.y() + 4);
            segments.insert(segments.end(), {{a, b}, {b, d}, {d, e}, {e, a}});
        }
    }
    for (const auto& [from, to] : segments)
        c->SetLineTracker(from.x(), from.y(), to.x(), to.y(), int32_t(segments.size()));
    if (c->iMainImage)
        c->iMainImage->update();
}

void TTextForm::seTCntChange()
{
    if (seTCnt->value() != TunnelCount)
        TunnelCount = seTCnt->value();
    if (Shape != shTunnel || TunnelState != 2)
        return;
    TextActive = true;
    PlaceTunnelPoints(MakeTunnelFrame());
    UpdateEditState();
    PaintTunnelGuides();
}

void TTextForm::Tunnel_TextOut()
{
    TMainImageForm* c = canvas();
    if (!c || !Source)
        return;
    Layout.Colour = PaletteForm ? PaletteForm->DIB256Palette->GetFGCOLORREF(Layout.Canvas.Image ? Layout.Canvas.Image->BitsPerPixel : 8) : 0;
    Source->SetCellHeight(PixelHeight);
    const int32_t interval = int32_t(std::trunc(UnitToPixels(seInterval->value())));
    const TMessageCode code = TunnelTextOut(Layout, Tunnel, Edit->text(), PixelHeight, interval);
    if (code) {
        if ((code & MessageKindMask) == MessageKindError)
            WriteErrorLog(code, QStringLiteral("Text_F"), QStringLiteral("TTextForm::Tunnel_TextOut"), __LINE__);
        ShowMessageCode(code, mbOK);
    }
    RefreshImageViews();
}

void TTextForm::spRunClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TunnelState = 0;
    TextActive = false;
    PaintTunnelGuides();
    Tunnel_TextOut();
    spReArrange->setEnabled(true);
    ButtonOK->setEnabled(true);
    spRun->setEnabled(false);
    QApplication::restoreOverrideCursor();
}

// Everything written since the step began is taken back.
void TTextForm::spReArrangeClick()
{
    if (Layout.Canvas.Image && Layout.Canvas.Image->UndoManager)
        Layout.Canvas.Image->UndoManager->RestoreCurrentStep();
    if (Layout.Canvas.Mask && Layout.Canvas.Mask->UndoManager)
        Layout.Canvas.Mask->UndoManager->RestoreCurrentStep();
    Layout.ClearGlyphList();
    TextActive = false;
    if (Shape == shTunnel) {
        TunnelState = 2;
        TextActive = true;
    } else {
        TunnelState = Shape == shCircle ? 2 : 1;
    }
    UpdateEditState();
    PaintTunnelGuides();
    RefreshImageViews();
}
