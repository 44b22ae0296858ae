// Cyan, magenta and yellow ink bars. Each bar fills from its start in its ink
// colour to the ink's amount (0..255) and shows the amount in percent. A drag
// that starts with a button-down in a bar changes that ink; the geometry is
// recomputed at every paint.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

enum class TKindCMY { Horizontal = 0, Vertical = 1 };

class VQCMY : public QWidget {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject* sender)>;
    enum TInk { CyanInk = 0, MagentaInk = 1, YellowInk = 2 };

    explicit VQCMY(QWidget* parent = nullptr);

    TKindCMY GetKind() const { return Kind; }
    uint32_t GetColor() const { return Color; }
    int GetCyan() const { return Values[CyanInk]; }
    int GetMagenta() const { return Values[MagentaInk]; }
    int GetYellow() const { return Values[YellowInk]; }
    const QString& GetText(TInk ink) const { return Texts[ink]; }

    void SetColor(uint32_t colorRef);
    void SetCyan(int value) { setInk(CyanInk, value); }
    void SetMagenta(int value) { setInk(MagentaInk, value); }
    void SetYellow(int value) { setInk(YellowInk, value); }
    void SetCMYKind(TKindCMY kind);

    void ChangeColor();
    int GetLength(int v) const { return v * L / 255 + 5; }
    static int GetPercentage(int v) { return v * 100 / 255; }

    void CalculatePosition();
    QRect BarRect(TInk ink) const { return bars_[ink]; }
    int BarLength() const { return L; }
    int BarUnit() const { return u_; }

    // Each bar's drawing, on a painter set up by the paint (black pen).
    void CyanPaint(QPainter& painter) { PaintBar(painter, CyanInk); }
    void MagentaPaint(QPainter& painter) { PaintBar(painter, MagentaInk); }
    void YellowPaint(QPainter& painter) { PaintBar(painter, YellowInk); }
    // Each bar's move: during a drag begun in that bar, the value follows
    // the point (clamped along the bars' axis), then text, colour and redraw.
    void CyanMove(const QPoint& pos) { InkMove(CyanInk, pos); }
    void MagentaMove(const QPoint& pos) { InkMove(MagentaInk, pos); }
    void YellowMove(const QPoint& pos) { InkMove(YellowInk, pos); }

    TNotifyEvent OnCyanChange;
    TNotifyEvent OnMagentaChange;
    TNotifyEvent OnYellowChange;
    TNotifyEvent OnColorChange;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void fire(const TNotifyEvent& event) { if (event) event(this); }
    const TNotifyEvent& inkEvent(TInk ink) const;
    void setInk(TInk ink, int value);
    void rebuildText(TInk ink);
    void PaintBar(QPainter& painter, TInk ink);
    QRect textRect(TInk ink) const;
    void InkMove(TInk ink, const QPoint& pos);
    bool barContains(TInk ink, const QPoint& pos) const;

    TKindCMY Kind = TKindCMY::Horizontal;
    uint32_t Color = 0; // COLORREF
    int Values[3] = { 0, 0, 0 };
    QString Texts[3];
    bool drag_[3] = { false, false, false };
    QRect bars_[3];
    int u_ = 0;
    int L = 0;
    QImage textImage_;
    QImage buffer_;
};
