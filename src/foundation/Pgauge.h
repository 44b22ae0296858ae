// The gauge: a value between two bounds shown as text, a bar, a pie or a
// needle. Setting the progress repaints only when the shown percentage
// changes.
#pragma once

#include <QColor>
#include <QWidget>
#include <cstdint>

class VQGauge : public QWidget {
    Q_OBJECT
public:
    enum TGaugeKind { gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle };
    enum TBorderStyle { bsNone, bsSingle };

    explicit VQGauge(QWidget* parent = nullptr);

    TGaugeKind Kind() const { return kind_; }
    int32_t MinValue() const { return minValue_; }
    int32_t MaxValue() const { return maxValue_; }
    int32_t Progress() const { return progress_; }
    QColor ForeColor() const { return foreColor_; }
    QColor BackColor() const { return backColor_; }
    bool ShowText() const { return showText_; }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    QColor Color() const { return color_; }
    // Whole percent of the range the progress stands at.
    int32_t PercentDone() const;

    void SetKind(TGaugeKind kind);
    // A minimum above the maximum (or a maximum below the minimum) is refused;
    // the progress is moved into the new range.
    void SetMinValue(int32_t value);
    void SetMaxValue(int32_t value);
    // Clamped into MinValue..MaxValue.
    void SetProgress(int32_t value);
    void SetForeColor(const QColor& colour);
    void SetBackColor(const QColor& colour);
    void SetShowText(bool on);
    void SetBorderStyle(TBorderStyle style);
    void SetColor(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintText(QPainter& p, const QRect& area) const;
    void paintBar(QPainter& p, const QRect& area) const;
    void paintPie(QPainter& p, const QRect& area) const;
    void paintNeedle(QPainter& p, const QRect& area) const;

    TGaugeKind kind_ = gkHorizontalBar;
    int32_t minValue_ = 0;
    int32_t maxValue_ = 100;
    int32_t progress_ = 0;
    QColor foreColor_ = Qt::black;
    QColor backColor_ = Qt::white;
    bool showText_ = true;
    TBorderStyle borderStyle_ = bsSingle;
    QColor color_;
};
