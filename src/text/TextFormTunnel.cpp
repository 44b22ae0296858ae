// The Text window's tunnel: the guides built from the base line, shown as
// inverted lines over the canvas with a square on each control point, Run,
// Rearrange and the tunnel count.
#include "text/Text_F.h"

#include "colour_controls/DIB256Palette.h"
#include "foundation/ErrorLog.h"
#include "imaging/UnionBitmap.h"
#include "palette/PaletteForm.h"
#include "viewer/CanvasHookTakers.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>

// Takes the base line over from Layout. With stFree it also picks the height at which the text
// fills that line: character widths plus the gaps between them must match its length. For five
// characters, an interval of 4 and a base line from (0, 0) to (300, 400), the length is 500 and
// the widths may take 500 - 4 * 4 = 484. The result is the value PlaceTunnelPoints expects, so the
// two are called as a pair.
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
        // PixelsToHeight runs with seHeight's signals held back, so a height set from here does
        // not come back as if the user had typed it.
        const QSignalBlocker block(seHeight);
        PixelsToHeight(PixelHeight);
    }
    return ::MakeTunnelFrame(Tunnel.P1, Tunnel.P2, PixelHeight, Tunnel.P3, Tunnel.P4);
}

void TTextForm::PlaceTunnelPoints(double a)
{
    // Painting and the hit test in CanvasMouseDown loop to Tunnel.Count, not TunnelCount, so the
    // count must be stored together with the points it was used for.
    Tunnel.Count = TunnelCount;
    ::PlaceTunnelPoints(a, TunnelCount, Tunnel.P1, Tunnel.P2, Tunnel.P3, Tunnel.P4, Tunnel.Lower, Tunnel.Upper);
}

// The guides over the canvas while they can be edited: each from its first
// control point along the spline to its last, the lower one red, the upper
// one blue, every control point a small filled square of its guide's colour.
void TTextForm::PaintTunnelGuides()
{
    TMainImageForm* c = canvas();
    if (!c)
        return;
    // Trackers go first in both cases: the base line drawn during the drag must not stay under the
    // guides. When the guides are not editable the paint hook is given back, and the update wipes
    // what it last drew.
    c->ClearTrackers(false);
    if (Shape != shTunnel || TunnelState != 2) {
        TCanvasHookTakers::GiveBackPaint(*c, this);
        if (c->iMainImage)
            c->iMainImage->update();
        return;
    }
    TCanvasHookTakers::TakePaint(*c, this, [this](VQImage*, HDC dc) {
        if (dc)
            paintGuides(dc->painter());
    });
}

void TTextForm::paintGuides(QPainter& painter)
{
    // The hook calls this at some later repaint, when shape, state or canvas may have changed
    // since it was taken, so the conditions are tested again.
    TMainImageForm* c = canvas();
    if (!c || !c->iMainImage || Shape != shTunnel || TunnelState != 2)
        return;
    const VQLayerImage& view = *c->iMainImage;
    const auto onView = [&view](const QPoint& p) { return QPoint(view.BitmapToCanvasX(p.x()), view.BitmapToCanvasY(p.y())); };
    const int n = Tunnel.Count;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const auto& [guide, colour] : {std::pair {&Tunnel.Lower, QColor(Qt::red)}, std::pair {&Tunnel.Upper, QColor(Qt::blue)}}) {
        QPolygon line;
        // The control points are kept in bitmap coordinates and mapped at each paint, so the
        // guides follow the view. Between the two ends come n - 2 spline pieces of 20 steps each:
        // four control points give 2 * 20 + 2 = 42 points in the line.
        line << onView((*guide)[0]);
        for (int j = 0; j <= n - 3; ++j)
            for (int step = 1; step <= 20; ++step)
                line << onView(GuideSplinePoint(*guide, j, step * 0.05));
        line << onView((*guide)[size_t(n - 1)]);
        painter.setPen(colour);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(line);
        for (int i = 0; i < n; ++i) {
            const QPoint p = onView((*guide)[size_t(i)]);
            painter.fillRect(QRect(p.x() - 3, p.y() - 3, 7, 7), colour);
        }
    }
    painter.restore();
}

void TTextForm::seTCntChange()
{
    // The count is stored even while no guides are shown, as the next base line drag reads it.
    // With guides on the canvas, the points are laid out again from the base line.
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
    // Fitting the height in MakeTunnelFrame leaves Source at whichever height was tried last, so
    // the chosen one is set again before drawing.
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
    // The state is cleared before the painting call, which then takes the guides down and gives
    // the hook back ahead of the text being written.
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
    // The pixels these glyphs stood for have just been restored, so the list must go too, or the
    // next layout would treat them as still on the canvas.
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
