/*
 * Keeps a white picture inside the element's border and draws black strokes into it. Strokes take
 * effect only once Picture holds pixels, from CreateCanvas or from a loaded file. The border style
 * sets the inset, and through it the picture's size, the area that accepts strokes and the place
 * where PaintContent fits the picture.
 */
#include "print/VQDocSignature.h"

#include "imaging/SarvikBitmap.h"
#include "print/DocDraw.h"
#include "print/DocFile.h"

#include <QPainter>

VQDocSignature::VQDocSignature(const TDocRect& rect) : VQDocElement(nullptr, dkSignature, rect) {}

VQDocSignature::~VQDocSignature() = default;

int32_t VQDocSignature::Inset() const
{
    switch (BorderStyle) {
    case 1: return 2;
    case 2: return 5;
    case 3: return 4;
    default: return 0;
    }
}

int32_t VQDocSignature::InnerCut() const
{
    // Styles 1, 2 and 3 give cuts of 3, 9 and 7; with no inset nothing is cut.
    const int32_t i = Inset();
    return i == 0 ? 0 : 2 * i - 1;
}

bool VQDocSignature::CanvasFitsFile() const
{
    return FstPictureFits(Rect.Width() - InnerCut(), Rect.Height() - InnerCut());
}

bool VQDocSignature::CreateCanvas()
{
    const int32_t w = Rect.Width() - InnerCut();
    const int32_t h = Rect.Height() - InnerCut();
    // A picture that already has pixels is blanked and kept; the size checks below apply only to a
    // new one.
    if (Picture && HasPixels(*Picture)) {
        Picture->FillRect(0xFFFFFF, 0, 0, w, h);
        return true;
    }
    auto picture = std::make_unique<TSarvikBitmap>();
    if (w < 1 || h < 1 || !CanvasFitsFile() || !picture->Create(w, h, nullptr, 24))
        return false;
    // Picture is replaced only after Create succeeds, so a failure leaves the member as it was.
    picture->FillRect(0xFFFFFF, 0, 0, w, h);
    Picture = std::move(picture);
    return true;
}

void VQDocSignature::DrawStroke(TDocPoint a, TDocPoint b)
{
    if (!Picture || !HasPixels(*Picture))
        return;
    const int32_t i = Inset();
    // With style 2, Left 100 and Right 199, x may run from 105 to 194 inclusive. A segment with
    // either end outside is dropped whole, not clipped.
    const auto inside = [&](TDocPoint p) {
        return Rect.Left + i <= p.x && p.x < Rect.Right - i + 1 && Rect.Top + i <= p.y && p.y < Rect.Bottom - i + 1;
    };
    if (!inside(a) || !inside(b))
        return;
    QPainter* dc = Picture->GetCanvas();
    if (!dc)
        return;
    dc->setRenderHint(QPainter::Antialiasing, false);
    dc->setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
    const QPoint from(a.x - Rect.Left, a.y - Rect.Top);
    const QPoint to(b.x - Rect.Left, b.y - Rect.Top);
    // Two equal points still leave a dot.
    if (from == to)
        dc->drawPoint(from);
    else
        dc->drawLine(from, to);
    Picture->ReleaseCanvas(dc);
}

void VQDocSignature::PaintPage(QPainter& dc) { DrawOwnBorder(dc, PageRect()); }

void VQDocSignature::PaintDesign(QPainter& dc, const ViewStatus& view, bool selected)
{
    if (PaintDesignFrame(dc, view, selected))
        DrawOwnBorder(dc, ViewRect(view));
}

void VQDocSignature::PaintContent(VQDocObject*, QPainter& dc, int, bool, bool, const ViewStatus& view)
{
    const TDocRect r = ViewRect(view);
    const int32_t i = Inset();
    DrawImageFitted(dc, Picture.get(), r.Left + i, r.Top + i, r.Width() - InnerCut(), r.Height() - InnerCut());
}

bool VQDocSignature::LoadFromFile(TFstReader& file, uint32_t)
{
    file.picture(Picture);
    return file.ok();
}

bool VQDocSignature::SaveToFile(TFstWriter& file)
{
    file.picture(Picture.get());
    return file.ok();
}
