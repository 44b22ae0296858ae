// The colour swatch of the palette window: a filled rectangle with up to two
// short texts, the first at the top left and the second at the bottom right.
// A text is taken only when it fits inside the swatch, so a swatch never
// shows a clipped number. Colours are COLORREFs (red in the low byte).
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

class TKShape : public QWidget {
    Q_OBJECT
public:
    explicit TKShape(QWidget* parent = nullptr);

    void SetBrushColor(uint32_t colorRef);
    uint32_t BrushColor() const { return brush_; }
    void SetPenColor(uint32_t colorRef);
    uint32_t PenColor() const { return pen_; }

    // Each sets its text and repaints when the text fits; false otherwise
    // (the old text stays).
    bool SetText(const QString& text);
    bool SetText1(const QString& text);
    const QString& Text() const { return text_; }
    const QString& Text1() const { return text1_; }

signals:
    void Clicked(TKShape* sender);
    void DoubleClicked(TKShape* sender);
    void MouseMoved(TKShape* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool fits(const QString& text) const;

    uint32_t brush_ = 0xFFFFFF;
    uint32_t pen_ = 0;
    QString text_;
    QString text1_;
};
