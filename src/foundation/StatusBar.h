// The status-bar control with fixed-width panels, as the frame, the file
// manager and the grouping workspace lay theirs out. Panels are drawn from
// their widths and texts; Canvas() is a layer over the whole bar that owners
// such as TStatusProgress draw into directly and that stays until they
// overwrite it.
#pragma once

#include <QImage>
#include <QStatusBar>
#include <QString>
#include <vector>

struct TStatusPanel {
    int Width = 50;
    QString Text;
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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage canvas_;
};
