// A plain shape control: a circle or rectangle drawn with a pen (frame)
// colour and a brush (fill) colour, reporting mouse presses. Colours are
// COLORREFs (red in the low byte).
#pragma once

#include <QWidget>
#include <cstdint>

class TShape : public QWidget {
    Q_OBJECT
public:
    enum TShapeType { stRectangle, stCircle };

    explicit TShape(QWidget* parent = nullptr);

    void SetShape(TShapeType shape);
    TShapeType Shape() const { return shape_; }
    void SetPenColor(uint32_t colour);
    void SetBrushColor(uint32_t colour);
    uint32_t PenColor() const { return pen_; }
    uint32_t BrushColor() const { return brush_; }

signals:
    void MouseDown(TShape* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TShapeType shape_ = stRectangle;
    uint32_t pen_ = 0;
    uint32_t brush_ = 0xFFFFFF;
};

// A COLORREF as a Qt colour.
QColor ColorOfColorRef(uint32_t colour);
// Fills a panel's background with a COLORREF.
void SetPanelColour(QWidget* widget, uint32_t colour);
