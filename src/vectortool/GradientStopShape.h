// A colour stop of the gradient panel: a swatch that a click picks, drawn
// with a wider edge while it is the stop the next palette colour goes to.
#pragma once

#include <QColor>
#include <QWidget>
#include <cstdint>
#include <functional>

class TGradientStopShape : public QWidget {
public:
    TGradientStopShape(QWidget* parent, int tag, std::function<void(int)> pressed);
    void setBrush(uint32_t colorRef);
    void setPenWidth(int width);
    int penWidth() const { return penWidth_; }
    QColor brush() const { return colour_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int tag_;
    std::function<void(int)> pressed_;
    QColor colour_ = Qt::white;
    int penWidth_ = 1;
};
