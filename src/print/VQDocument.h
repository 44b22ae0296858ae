// The view of one worksheet at a zoom and a scroll position. At 1:1 the
// sheet is drawn straight onto the control, only within the rectangle asked
// for, so an overlay (the editor's caret, rubber bands) repaints only its own
// rectangle; at other zooms it is drawn into one off-screen picture in sheet
// units, cached between refreshes and stretched once. OnEditPaint draws the
// overlay on every paint, in sheet units minus the view position.
// Mouse events reach the owner in sheet units, snapped to the grid.
#pragma once

#include "print/DocTypes.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>
#include <functional>

class QMenu;
class QPainter;
class VQDocElement;
class VQDocSheet;

class VQDocument : public QWidget {
    Q_OBJECT
public:
    using TMouseEvent = std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>;
    using TMoveEvent = std::function<void(Qt::KeyboardModifiers shift, Qt::MouseButtons buttons, int x, int y)>;

    explicit VQDocument(QWidget* parent = nullptr);

    bool Design() const { return design_; }
    void SetDesign(bool design);
    int32_t GridSpace() const { return gridSpace_; }
    void SetGridSpace(int32_t space);
    VQDocSheet* Sheet() const { return sheet_; }
    void SetSheet(VQDocSheet* sheet);
    void SetPosX(long x);
    void SetPosY(long y);
    void SetPosition(int x, int y);
    void SetZoom(int num, int den);
    ViewStatus GetViewStatus() const { return view_; }
    TDocRect ChangeRect(const TDocRect& r) const;
    TDocPoint ChangePoint(TDocPoint p) const;
    bool Select(TDocPoint p, bool repaint);
    VQDocElement* GetSelectElement(bool inner) const;
    void ResetSelectElement();
    void RemoveSelect();
    void RemoveData();
    uint8_t PendingHandle() const { return pending_; }

    // The sheet's drawing changed: redraw everything.
    void Refresh();
    // Only the overlay changed inside this sheet rectangle.
    void RefreshOverlay(const TDocRect& sheetRect);

    TMouseEvent OnMouseDown;
    TMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    std::function<void()> OnDblClick;
    // A drag of the selected element's handles moved or resized it.
    std::function<void(VQDocElement* element)> OnElementChanged;
    // After the sheet is drawn; the painter works in off-screen units
    // (sheet units minus the view position).
    std::function<void(VQDocument* sender, QPainter& dc)> OnEditPaint;
    QMenu* PopupMenu = nullptr;
    // How many times the sheet was drawn whole (tests and benchmarks).
    int FullRenders = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TDocPoint toSheet(QPoint p) const;
    TDocPoint snap(TDocPoint p) const;
    void renderCache();
    void paintDirect(QPainter& dc, const QRect& area);
    VQDocElement* tracking() const;
    void setCursorFor(uint8_t code);

    bool design_ = true;
    int32_t gridSpace_ = 8;
    VQDocSheet* sheet_ = nullptr;
    uint8_t pending_ = 0;
    ViewStatus view_;
    VQDocElement* selected_ = nullptr;
    QImage cache_;
    bool cacheValid_ = false;
    // The dragged element as the file holds it when the drag began.
    QByteArray trackStart_;
};
