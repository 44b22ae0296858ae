// A track bar with a selection mark: a small navy triangle under the
// groove at one position, as the original track bar's selection showed
// where the control started.
#pragma once

#include <QSlider>

class TSelectionTrackBar : public QSlider {
public:
    explicit TSelectionTrackBar(QWidget* parent = nullptr);
    void SetSelectionMark(int position);
    int SelectionMark() const { return mark_; }
    // The mark's centre column in the control.
    int MarkX() const;

    static QColor MarkColour() { return QColor(0, 0, 128); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int mark_ = 0;
};
