// A number field that refuses a typed value says so. A spin box drops a key
// that would take its text past its maximum, and puts back its last value
// when it loses the keyboard holding a text below its minimum or none; the
// guard shows a warning naming the range in both cases, so a typed 99999 never
// turns silently into 99. A field the user may set only by its arrows says so
// when a digit is typed into it.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QSpinBox;

class TSpinRangeGuard : public QObject {
public:
    // The highest value the field takes; the spin box's maximum unless given.
    using TMaximum = std::function<int()>;

    // Watches spin for as long as it lives; the guard is its child.
    static TSpinRangeGuard* Watch(QSpinBox* spin, TMaximum maximum = {});

    // The warning's text for the field's range.
    QString WarningText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TSpinRangeGuard(QSpinBox* spin, TMaximum maximum);
    int highest() const;
    // Whether the key, typed now, would leave a number above the highest.
    bool refusesKey(const QKeyEvent& key) const;
    void warnLater();

    QSpinBox* spin_;
    TMaximum maximum_;
    bool pending_ = false;
};
