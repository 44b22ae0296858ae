// The shape control of the colour chips: a filled shape with a pen outline.
// Kind 6 is the chip with the scissors-cut (pinked) edge of a cut fabric
// sample. Colours are COLORREF values (red in the low byte).
#pragma once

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
    TShapePen pen_;
    TShapeBrush brush_;
    bool pressed_ = false;
};
