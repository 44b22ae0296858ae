/*
 * Shows a sheet in a widget and turns mouse input into handle drags or into callbacks for the
 * owner. Setters change the view state and call Refresh, which marks the cache stale and schedules
 * a paint; paintEvent then draws directly at 1:1 or through the cached picture at other zooms.
 * Hovering stores a handle code in pending_, a left press turns it into a drag, and the release
 * ends the drag and reports a real change. The sheet is borrowed, and selected_ points at one of
 * its elements, so it must be dropped when that element goes.
 */
#include "print/VQDocument.h"

#include "print/DocFile.h"
#include "print/VQDocChart.h"
#include "print/VQDocInput.h"
#include "print/VQDocSheet.h"

#include <QBuffer>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>

VQDocument::VQDocument(QWidget* parent) : QWidget(parent)
{
    resize(105, 105);
    // Qt no longer erases the background, so each paint has to cover the area it is asked for.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves must arrive with no button held, or hovering could not find a handle.
    setMouseTracking(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (PopupMenu)
            PopupMenu->popup(mapToGlobal(at));
    });
}

void VQDocument::Refresh()
{
    cacheValid_ = false;
    update();
}

void VQDocument::RefreshOverlay(const TDocRect& r)
{
    // The cache stays valid, as the sheet itself is unchanged. Normalizing accepts rectangles
    // dragged backwards, and the margin of 2 covers pen width at the edges.
    const TDocRect s = ChangeRect(r);
    update(QRect(QPoint(s.Left, s.Top), QPoint(s.Right, s.Bottom)).normalized().adjusted(-2, -2, 2, 2));
}

void VQDocument::SetDesign(bool design)
{
    if (design == design_)
        return;
    design_ = design;
    Refresh();
}

void VQDocument::SetGridSpace(int32_t space)
{
    if (space == gridSpace_)
        return;
    gridSpace_ = space;
    // The scroll position moves back onto the new grid: 21 with a spacing of 8 becomes 16.
    if (space != 0) {
        view_.PosX -= view_.PosX % space;
        view_.PosY -= view_.PosY % space;
    }
    Refresh();
}

void VQDocument::SetSheet(VQDocSheet* sheet)
{
    if (sheet == sheet_)
        return;
    sheet_ = sheet;
    Refresh();
}

void VQDocument::SetPosX(long x)
{
    if (x == view_.PosX)
        return;
    // Rounds to the grid first, then clamps negative positions to 0.
    if (gridSpace_ != 0)
        x -= x % gridSpace_;
    view_.PosX = int32_t(std::max(x, 0L));
    Refresh();
}

void VQDocument::SetPosY(long y)
{
    if (y == view_.PosY)
        return;
    if (gridSpace_ != 0)
        y -= y % gridSpace_;
    view_.PosY = int32_t(std::max(y, 0L));
    Refresh();
}

void VQDocument::SetPosition(int x, int y)
{
    // Taken as given, with neither the grid rounding nor the clamp of SetPosX and SetPosY, so the
    // position may be negative.
    view_.PosX = x;
    view_.PosY = y;
    Refresh();
}

void VQDocument::SetZoom(int num, int den)
{
    // Both parts are used as divisors elsewhere, so values below 1 are ignored.
    if (num < 1 || den < 1 || (num == view_.ZoomNum && den == view_.ZoomDen))
        return;
    view_.ZoomNum = num;
    view_.ZoomDen = den;
    Refresh();
}

TDocRect VQDocument::ChangeRect(const TDocRect& r) const
{
    const TDocPoint a = view_.ToScreen({ r.Left, r.Top });
    const TDocPoint b = view_.ToScreen({ r.Right, r.Bottom });
    return { a.x, a.y, b.x, b.y };
}

TDocPoint VQDocument::ChangePoint(TDocPoint p) const { return view_.ToScreen(p); }

bool VQDocument::Select(TDocPoint p, bool repaint)
{
    selected_ = sheet_ ? sheet_->ElementAt(p.x, p.y) : nullptr;
    if (repaint)
        Refresh();
    return selected_ != nullptr;
}

VQDocElement* VQDocument::GetSelectElement(bool inner) const
{
    // With inner set, an input yields its value element and a chart its current cell, so the
    // result can be null even while something is selected.
    if (!selected_ || !inner)
        return selected_;
    if (selected_->Kind == dkInput)
        return static_cast<VQDocInput*>(selected_)->Value.get();
    if (selected_->Kind == dkChart)
        return static_cast<VQDocChart*>(selected_)->CurrentCell();
    return selected_;
}

void VQDocument::ResetSelectElement()
{
    // Schedules no repaint; a caller that wants the selection mark gone must call Refresh.
    if (!selected_)
        return;
    selected_ = nullptr;
    pending_ = 0;
}

void VQDocument::RemoveSelect()
{
    if (sheet_ && selected_)
        sheet_->RemoveElement(selected_);
    selected_ = nullptr;
    pending_ = 0;
    Refresh();
}

void VQDocument::RemoveData()
{
    // The sheet owns its elements, so the pointer is dropped before they are cleared.
    selected_ = nullptr;
    pending_ = 0;
    if (sheet_)
        sheet_->Clear();
    Refresh();
}

void VQDocument::renderCache()
{
    // The cache is measured in sheet units: a control 400 wide at zoom 3/2 shows 400 * 2 / 3 = 266
    // of them. A tiny control at high zoom can come to 0, which gives a null image and ends the
    // render below.
    const int visW = width() * view_.ZoomDen / view_.ZoomNum;
    const int visH = height() * view_.ZoomDen / view_.ZoomNum;
    if (cache_.width() != visW || cache_.height() != visH)
        cache_ = QImage(visW, visH, QImage::Format_RGB32);
    if (cache_.isNull())
        return;
    ++FullRenders;
    // In the run view the page image covers what it can; only the rest is
    // filled white.
    const bool covered = !design_ && sheet_ && !sheet_->PageImage.isNull() && view_.PosX >= 0 && view_.PosY >= 0
        && view_.PosX + visW <= sheet_->PageImage.width() && view_.PosY + visH <= sheet_->PageImage.height();
    if (!covered)
        cache_.fill(Qt::white);
    QPainter dc(&cache_);
    if (design_) {
        // Dots are drawn only when they land more than 4 screen pixels apart: a spacing of 8 shows
        // at 3/4 (6 pixels) but not at 1/2 (4).
        if (gridSpace_ > 0 && int64_t(gridSpace_) * view_.ZoomNum / view_.ZoomDen > 4)
            for (int y = 0; y < visH; y += gridSpace_) {
                auto* row = reinterpret_cast<QRgb*>(cache_.scanLine(y));
                for (int x = 0; x < visW; x += gridSpace_)
                    row[x] = qRgb(0, 0, 0);
            }
        if (sheet_)
            for (const auto& element : sheet_->Elements)
                element->PaintDesign(dc, view_, element.get() == selected_);
    } else if (sheet_) {
        if (!sheet_->PageImage.isNull())
            dc.drawImage(QPoint(0, 0), sheet_->PageImage, QRect(view_.PosX, view_.PosY, visW, visH));
        for (const auto& element : sheet_->Elements)
            element->PaintContent(sheet_, dc, 0, element.get() == selected_, false, view_);
    }
    cacheValid_ = true;
}

namespace {

// Annotations and tables draw outside their rectangles (labels, the table's
// name above it): they are always drawn.
bool drawsOutside(const VQDocElement& e)
{
    return e.Kind == dkArrow || e.Kind == dkSheafLabel || e.Kind == dkSheafLine || e.Kind == dkChart;
}

} // namespace

// At 1:1 the sheet is drawn straight onto the control, only inside the
// rectangle asked for: a caret blink redraws a few pixels, not the sheet.
void VQDocument::paintDirect(QPainter& dc, const QRect& area)
{
    if (area.contains(rect()))
        ++FullRenders;
    dc.setClipRect(area);
    const QRect sheetArea = area.translated(view_.PosX, view_.PosY);
    const QImage* page = !design_ && sheet_ && !sheet_->PageImage.isNull() ? &sheet_->PageImage : nullptr;
    // White is needed only where the page image leaves part of the area bare; in design view there
    // is no page, so the area is always filled.
    if (!page || !page->rect().contains(sheetArea))
        dc.fillRect(area, Qt::white);
    if (page) {
        const QRect from = sheetArea.intersected(page->rect());
        dc.drawImage(from.topLeft() - QPoint(view_.PosX, view_.PosY), *page, from);
    }
    if (design_ && gridSpace_ > 0 && int64_t(gridSpace_) * view_.ZoomNum / view_.ZoomDen > 4) {
        QPolygon dots;
        // Starts at the grid line at or before the area's edge, so a partial repaint puts dots
        // where a full one does: a top of 13 with a spacing of 8 starts at 8.
        for (int y = area.top() - area.top() % gridSpace_; y <= area.bottom(); y += gridSpace_)
            for (int x = area.left() - area.left() % gridSpace_; x <= area.right(); x += gridSpace_)
                dots << QPoint(x, y);
        dc.setPen(Qt::black);
        dc.drawPoints(dots);
    }
    if (!sheet_)
        return;
    // The margin keeps elements just outside the area whose drawing spills a few pixels into it.
    // An element being dragged is never skipped.
    const QRect reach = area.adjusted(-8, -8, 8, 8);
    for (const auto& element : sheet_->Elements) {
        const TDocRect r = element->ViewRect(view_);
        if (!drawsOutside(*element) && !element->Tracking()
            && !reach.intersects(QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)).normalized()))
            continue;
        const bool selected = element.get() == selected_;
        if (design_)
            element->PaintDesign(dc, view_, selected);
        else
            element->PaintContent(sheet_, dc, 0, selected, false, view_);
    }
}

void VQDocument::paintEvent(QPaintEvent* event)
{
    if (width() <= 0 || height() <= 0)
        return;
    QPainter dc(this);
    if (view_.ZoomNum == view_.ZoomDen) {
        paintDirect(dc, event->rect());
        // Lifts the clip set by paintDirect before the overlay is drawn.
        dc.setClipping(false);
    } else {
        if (!cacheValid_ || cache_.isNull())
            renderCache();
        if (cache_.isNull())
            return;
        dc.drawImage(rect(), cache_);
        // The scale lets OnEditPaint draw in the same units at each zoom.
        dc.scale(double(view_.ZoomNum) / view_.ZoomDen, double(view_.ZoomNum) / view_.ZoomDen);
    }
    if (OnEditPaint)
        OnEditPaint(this, dc);
}

TDocPoint VQDocument::toSheet(QPoint p) const { return view_.ToSheet({ p.x(), p.y() }); }

TDocPoint VQDocument::snap(TDocPoint p) const
{
    // The remainder is cut off, so points round toward zero: 21 becomes 16 and -3 becomes 0 with a
    // spacing of 8.
    if (gridSpace_ != 0)
        p = { p.x - p.x % gridSpace_, p.y - p.y % gridSpace_ };
    return p;
}

namespace {

// An element as the sheet's file holds it.
QByteArray recordOf(VQDocElement& element)
{
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    TFstWriter out(device);
    out.rect(element.Rect);
    element.SaveToFile(out);
    return bytes;
}

} // namespace

VQDocElement* VQDocument::tracking() const { return selected_ && selected_->Tracking() ? selected_ : nullptr; }

void VQDocument::mousePressEvent(QMouseEvent* event)
{
    const TDocPoint p = snap(toSheet(event->position().toPoint()));
    if (event->button() == Qt::LeftButton && selected_ && pending_ != 0) {
        // The record is taken before tracking starts, so the release can compare against the
        // untouched element.
        trackStart_ = recordOf(*selected_);
        selected_->HandleCode = pending_;
        selected_->BeginTrack(p.x, p.y);
        pending_ = 0;
        Refresh();
    }
    // While a drag runs, mouse events go to the element and the owner's callbacks stay silent.
    if (VQDocElement* e = tracking()) {
        e->Track(p.x, p.y);
        Refresh();
    } else if (OnMouseDown) {
        OnMouseDown(event->button(), event->modifiers(), p.x, p.y);
    }
}

void VQDocument::setCursorFor(uint8_t code)
{
    // Codes 1 and 8 share one diagonal and 3 and 6 the other, as opposite corners do. Unlisted
    // codes, 0 included, restore the arrow.
    switch (code) {
    case 1: case 8: setCursor(Qt::SizeFDiagCursor); break;
    case 3: case 6: setCursor(Qt::SizeBDiagCursor); break;
    case 2: case 7: case 11: setCursor(Qt::SizeVerCursor); break;
    case 4: case 5: case 10: setCursor(Qt::SizeHorCursor); break;
    case 12: case 13: case 14: setCursor(Qt::PointingHandCursor); break;
    default: setCursor(Qt::ArrowCursor); break;
    }
}

void VQDocument::mouseMoveEvent(QMouseEvent* event)
{
    // Handles are tested at the exact point, since they need not lie on the grid; dragging uses
    // the snapped one.
    const TDocPoint exact = toSheet(event->position().toPoint());
    const bool annotation = selected_
        && (selected_->Kind == dkArrow || selected_->Kind == dkSheafImage || selected_->Kind == dkSheafLabel
            || selected_->Kind == dkSheafLine);
    // Outside design view only the four annotation kinds offer handles. The test stops during a
    // drag, so the handle in use cannot change.
    if ((design_ || annotation) && selected_ && !selected_->Tracking()) {
        pending_ = selected_->HitHandle(exact.x, exact.y);
        setCursorFor(pending_);
    }
    const TDocPoint p = snap(exact);
    if (VQDocElement* e = tracking()) {
        e->Track(p.x, p.y);
        Refresh();
    } else if (OnMouseMove) {
        OnMouseMove(event->modifiers(), event->buttons(), p.x, p.y);
    }
}

void VQDocument::mouseReleaseEvent(QMouseEvent* event)
{
    const TDocPoint p = snap(toSheet(event->position().toPoint()));
    if (VQDocElement* e = tracking()) {
        e->Track(p.x, p.y);
        e->EndTrack();
        e->HandleCode = 0;
        Refresh();
        // Comparing the saved bytes means a drag that ends where it began reports nothing.
        if (recordOf(*e) != trackStart_ && OnElementChanged)
            OnElementChanged(e);
        trackStart_.clear();
        return;
    }
    if (OnMouseUp)
        OnMouseUp(event->button(), event->modifiers(), p.x, p.y);
}

void VQDocument::mouseDoubleClickEvent(QMouseEvent*)
{
    if (OnDblClick)
        OnDblClick();
}

