// The status-bar control with fixed-width panels, as the frame, the file
// manager and the grouping workspace lay theirs out. Panels are drawn from
// their widths and texts; Canvas() is a layer over the whole bar that owners
// such as TStatusProgress draw into directly and that stays until they
// overwrite it.
#pragma once

#include <QImage>
#include <QRect>
#include <QStatusBar>
#include <QString>
#include <functional>
#include <vector>

struct TStatusPanel {
    int Width = 50;
    QString Text;
    Qt::Alignment Alignment = Qt::AlignLeft;
    // A passing message: while it has text and the bar is too narrow to show
    // it at its place, it is drawn against the bar's right end, over the
    // panels before it.
    bool KeepInView = false;
};

class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);

    std::vector<TStatusPanel> Panels;

    // The layer drawn over the panels, the size of the bar; transparent where
    // nothing was drawn.
    QImage& Canvas();
    // The face colour the bar is painted in.
    QColor ButtonFace() const;
    // Widens panel i, when it is narrower, to show the text whole.
    void FitPanelTo(size_t i, const QString& text);
    // Where panel i is drawn, in bar pixels.
    QRect PanelRect(size_t i) const;

    // An owner-drawn panel: called for every panel after its text, with the
    // panel's rectangle.
    std::function<void(QPainter& painter, int panel, const QRect& rect)> OnDrawPanel;
    // The mouse on the bar, in bar pixels; leaving the bar.
    std::function<void(const QPoint& at)> OnMouseDown;
    std::function<void(const QPoint& at)> OnMouseMove;
    std::function<void()> OnMouseLeave;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QImage canvas_;
};
