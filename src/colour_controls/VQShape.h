// The shape control of the colour chips: a filled shape with a pen outline.
// Kind 6 is the chip with the scissors-cut (pinked) edge of a cut fabric
// sample: teeth of SciSize pixels that alternate between the edge and a line
// SciSize inside it, continuing round the corners. Colours are COLORREF
// values (red in the low byte).
#pragma once

#include <QPolygon>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>

class VQShape : public QWidget {
    Q_OBJECT
public:
    enum TShapeKind { Rectangle = 0, Square = 1, RoundRect = 2, RoundSquare = 3, Ellipse = 4, Circle = 5, Scissors = 6 };

    struct TShapePen {
        int Width = 1;
        uint32_t Color = 0;
    };
    struct TShapeBrush {
        uint32_t Color = 0xFFFFFF;
    };

    using TNotifyEvent = std::function<void(VQShape* sender)>;
    using TMouseEvent = std::function<void(VQShape* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
        int x, int y)>;

    explicit VQShape(QWidget* owner = nullptr);

    void SetShape(int kind);
    int GetShape() const { return kind_; }
    void SetPenColor(uint32_t colorRef);
    void SetBrushColor(uint32_t colorRef);
    const TShapePen& Pen() const { return pen_; }
    const TShapeBrush& Brush() const { return brush_; }
    void SetPenWidth(int width);
    // Taken only from 4 to 14; it starts at 3.
    void SetSciSize(int size);
    int SciSize() const { return sciSize_; }

    // The box the shape fills, as the pen's width leaves it (right and
    // bottom exclusive), squared and centred for the square kinds.
    QRect ShapeBox() const;
    // The pinked outline inside (left, top, right, bottom).
    static QPolygon ScissorsEffect(int left, int top, int right, int bottom, int size);

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TNotifyEvent OnDblClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int kind_ = Rectangle;
    int sciSize_ = 3;
    TShapePen pen_;
    TShapeBrush brush_;
    bool pressed_ = false;
};
