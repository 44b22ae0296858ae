// The scrolling box that holds the swatches of one colour list.
#pragma once

#include <QScrollArea>

class TSwatchBox : public QScrollArea {
public:
    TSwatchBox(QWidget* parent, const QString& name, const QRect& geometry);
    // Where the swatches go.
    QWidget* Content() const { return content_; }
    // Shows the vertical scroll bar once there are more swatches than a box
    // shows at once; the content grows to hold them all.
    void Fit(int swatchCount, int contentHeight);
    // The vertical scroll bar on or off, the content as it is.
    void ShowScrollBar(bool shown);

private:
    QWidget* content_;
};
