// The single-line edit for numbers. It keeps a value beside its text, judges
// each typed character, lets the edit apply it, and then either takes the new
// text or puts back the text of the last accepted value. Decimals are
// limited while typing; a range, when set, clamps at once above the maximum
// but only on Enter or on leaving the field below the minimum, so that the
// user can still type the first digits of a larger number.
#pragma once

#include <QLineEdit>
#include <cstdint>

class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    enum TRangeOverAction { keepOldValue, changeRangeValue };

    explicit TNumEdit(QWidget* parent = nullptr);

    // Rounds x to Decimals places (half to even) and shows it; a value that
    // has no text (not finite) changes nothing.
    void SetValue(double x);
    double GetValue() const { return value_; }
    // The value truncated toward zero.
    int32_t GetIntValue() const;

    void SetIntegerOnly(bool on) { integerOnly_ = on; }
    void SetCheckRange(bool on) { checkRange_ = on; }
    void SetAllowBlank(bool on) { allowBlank_ = on; }
    void SetBlankValue(double value) { blankValue_ = value; }
    void SetDecimals(int32_t decimals) { decimals_ = decimals; }
    void SetMin(double value) { min_ = value; }
    void SetMax(double value) { max_ = value; }
    // Stores min(n, 15); 0 or less lifts the limit.
    void SetMaxLength(int32_t n);
    void SetAlignment(TAlignment alignment);
    void SetRangeOverAction(TRangeOverAction action) { rangeOverAction_ = action; }

    bool IntegerOnly() const { return integerOnly_; }
    bool CheckRange() const { return checkRange_; }
    bool AllowBlank() const { return allowBlank_; }
    double BlankValue() const { return blankValue_; }
    int32_t Decimals() const { return decimals_; }
    double Min() const { return min_; }
    double Max() const { return max_; }
    int32_t MaxLen() const { return maxLen_; }
    TAlignment Alignment() const { return alignment_; }
    TRangeOverAction RangeOverAction() const { return rangeOverAction_; }

    // The text a value is shown with.
    static QString ValueText(double value);

signals:
    // Each fires after the control's own handling of the event.
    void OnChange();
    void OnExit();
    void OnKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void OnKeyPress(QChar key);
    void OnKeyUp(int key, Qt::KeyboardModifiers modifiers);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void KeyPress(QChar key);
    bool AllowZeroInput(const QString& rest) const;
    void Change();
    void EditChange();
    bool AllowData() const;
    void KeyDown(int key);
    void Exit();
    // Enter and leaving the field: Value to Max or Min when it stands at or
    // beyond them, with the text; false when the range is not in use.
    bool ClampToRange();
    bool RangeInUse() const { return checkRange_ && max_ > min_; }
    void ShowValue(double value);
    void CaretToEnd() { setCursorPosition(int(text().size())); }

    int32_t maxLen_ = 15;
    bool checkRange_ = false;
    bool integerOnly_ = true;
    bool allowBlank_ = true;
    double blankValue_ = 0;
    int32_t decimals_ = 0;
    double value_ = 0;
    double min_ = 0;
    double max_ = 0;
    TAlignment alignment_ = taRightJustify;
    TRangeOverAction rangeOverAction_ = keepOldValue;

    double OldValue = 0;
    int32_t KeyCaret = 0;
    bool KeyPending = false;
    bool KeyAccepted = false;
    // Set while Change settles a change: the texts it writes itself are part
    // of that change, not new ones.
    bool settling_ = false;
};
