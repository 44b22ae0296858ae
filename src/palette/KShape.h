// The colour swatch of the palette and undo windows: a framed rectangle with
// two short texts, each at its own position. A text is taken only when it is
// narrower and lower than the swatch; a position only inside the frame. A
// text that would cross the right edge is drawn ending one pixel before it,
// and texts are black or white, whichever reads on the fill. Colours are
// COLORREFs (red in the low byte).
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
    void SetPenWidth(int width);

    // Each sets its text and repaints when the text fits; false otherwise
    // (the old text stays).
    bool SetText(const QString& text);
    bool SetText1(const QString& text);
    const QString& Text() const { return text_; }
    const QString& Text1() const { return text1_; }
    // Taken only when 0 < x < width - 1 (0 < y < height - 1).
    void SetTextX(int x);
    void SetTextY(int y);
    void SetTextX1(int x);
    void SetTextY1(int y);
    int TextX() const { return textX_; }
    int TextY() const { return textY_; }
    int TextX1() const { return textX1_; }
    int TextY1() const { return textY1_; }

    // Black on a fill whose red, green and blue bytes sum to 384 or more.
    static QColor ContrastColor(uint32_t colorRef);
    // Where a text of textWidth pixels starts when asked for at x.
    int TextLeft(int x, int textWidth) const;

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
    bool setPosition(int& field, int value, int extent);

    uint32_t brush_ = 0xFFFFFF;
    uint32_t pen_ = 0;
    int penWidth_ = 1;
    QString text_;
    QString text1_;
    int textX_ = 1;
    int textY_ = 1;
    int textX1_ = 0;
    int textY1_ = 0;
};
