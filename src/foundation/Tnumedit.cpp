/*
 * Keeps a number and its text in step while the user types. A key press first goes through
 * KeyPress, which only records a verdict and the caret; QLineEdit then applies the key, and its
 * textChanged signal brings control to Change, which takes the new text through EditChange or
 * writes the old value back. KeyPending tells Change whether the verdict belongs to the change at
 * hand, and OldValue is what a refusal returns to. Enter and leaving the field settle the range
 * through ClampToRange.
 */
#include "foundation/Tnumedit.h"

#include "foundation/FloatText.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <cmath>

namespace {

constexpr QChar Backspace(8);
constexpr QChar CarriageReturn(13);
constexpr int LengthLimit = 15;
// A line edit's limit when none is set.
constexpr int NoLengthLimit = 32767;

// The character a key sends to the edit, as the system's character message
// would carry it; a null character for a key that sends none (arrows,
// Delete, function keys). Clipboard and undo shortcuts send control
// characters.
QChar characterOf(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool control = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    switch (event->key()) {
    case Qt::Key_Backspace:
        // With Ctrl or Meta held the result differs from Backspace, so KeyPress refuses it and
        // Change undoes the deletion.
        return control ? QChar(0x7F) : Backspace;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return CarriageReturn;
    case Qt::Key_Escape:
        return QChar(27);
    default:
        break;
    }
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
        return QChar(0x16);
    if (control) {
        const int key = event->key();
        return key >= Qt::Key_A && key <= Qt::Key_Z ? QChar(key - Qt::Key_A + 1) : QChar();
    }
    const QString text = event->text();
    return text.isEmpty() ? QChar() : text.front();
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

int integerOrZero(const QString& text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

double floatOrZero(const QString& text)
{
    double f = 0;
    return TryTextToFloat(text, f) ? f : 0;
}

// x rounded to decimals places, ties to even; decimals of 0 or less round to
// a whole number.
double roundTo(double x, int32_t decimals)
{
    if (decimals <= 0)
        return std::nearbyint(x);
    const double scale = std::pow(10.0, std::min(decimals, 15));
    const double scaled = x * scale;
    // From 2^53 on a double has no fraction bits left to round, so x is returned as it is. Below
    // that, 0.125 at 2 places becomes 12.5, then 12, then 0.12.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9007199254740992.0)
        return x;
    return std::nearbyint(scaled) / scale;
}

} // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("NumEdit"));
    setMaxLength(maxLen_);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textChanged, this, &TNumEdit::Change);
}

QString TNumEdit::ValueText(double value) { return FloatToStrGeneral(value, 15); }

void TNumEdit::SetValue(double x)
{
    const double rounded = roundTo(x, decimals_);
    const QString text = ValueText(rounded);
    if (text.isEmpty())
        return;
    // The value must be set before the text: setText runs Change, and EditChange then finds the
    // parsed number already equal to value_ and leaves the text alone.
    value_ = OldValue = rounded;
    setText(text);
}

int32_t TNumEdit::GetIntValue() const
{
    const double t = std::trunc(value_);
    // Written as a negation so that NaN, which fails every ordered comparison, also ends here and
    // never reaches the cast.
    if (!(t >= double(INT32_MIN)))
        return INT32_MIN;
    return t > double(INT32_MAX) ? INT32_MAX : int32_t(t);
}

void TNumEdit::SetMaxLength(int32_t n)
{
    maxLen_ = std::min(n, LengthLimit);
    setMaxLength(maxLen_ > 0 ? maxLen_ : NoLengthLimit);
}

void TNumEdit::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    // Indexed by TAlignment, so the order must follow that enum.
    static const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    setAlignment(horizontal[alignment] | Qt::AlignVCenter);
}

void TNumEdit::keyPressEvent(QKeyEvent* event)
{
    // Enter is settled before the base class handles the key, so what QLineEdit does on Enter
    // already sees the clamped value. KeyPending is still false here, so the texts written are not
    // judged as typing.
    KeyDown(event->key());
    emit OnKeyDown(event->key(), event->modifiers());
    const QChar key = characterOf(event);
    if (!key.isNull())
        KeyPress(key);
    QLineEdit::keyPressEvent(event);
    // A key the edit did not act on leaves no change behind to settle.
    KeyPending = false;
}

void TNumEdit::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    emit OnKeyUp(event->key(), event->modifiers());
}

void TNumEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Leaving for a popup or another application is not leaving the field;
    // another window of the program (the canvas, say) is.
    const bool otherApplication = event->reason() == Qt::ActiveWindowFocusReason && !QApplication::activeWindow();
    if (event->reason() != Qt::PopupFocusReason && !otherApplication)
        Exit();
}

void TNumEdit::KeyPress(QChar key)
{
    // Where the typed character will land: typing over a selection replaces it from its start.
    KeyCaret = hasSelectedText() ? selectionStart() : cursorPosition();
    KeyPending = true;
    bool accepted = true;
    if (key != Backspace) {
        QString rest = text();
        if (hasSelectedText())
            rest.remove(selectionStart(), selectedText().size());
        if (integerOnly_) {
            const int v = integerOrZero(rest);
            if (isDigit(key)) {
                // Refuses a zero that would lead the number: before "50" at caret 0, or in "-5" at
                // caret 0 or 1. v == 0 also covers an empty text and one that does not parse.
                if (key == u'0')
                    accepted = !((v > 0 && KeyCaret == 0) || (v < 0 && KeyCaret <= 1) || v == 0);
            } else {
                accepted = key == u'-' && KeyCaret == 0 && v >= 0;
            }
        } else {
            const double f = floatOrZero(rest);
            if (isDigit(key) || key == u'.') {
                if (key == u'.')
                    accepted = rest.isEmpty() || !rest.contains(u'.');
                else if (key == u'0')
                    accepted = AllowZeroInput(rest);
            } else {
                accepted = key == u'-' && KeyCaret == 0 && f >= 0;
            }
        }
    }
    KeyAccepted = accepted;
    emit OnKeyPress(key);
}

bool TNumEdit::AllowZeroInput(const QString& rest) const
{
    if (rest.isEmpty())
        return true;
    if (rest.startsWith(u'-')) {
        if (rest == QStringLiteral("-") || KeyCaret > 2)
            return true;
        return !(rest.contains(u'.') || (rest.size() > 1 && rest[1] == u'0'));
    }
    // In "0.5" a zero at caret 1 would give "00.5" and is refused; at caret 2 it gives "0.05" and
    // is allowed.
    if (rest.startsWith(u'0'))
        return KeyCaret > 1;
    return true;
}

void TNumEdit::Change()
{
    if (settling_)
        return;
    settling_ = true;
    // KeyAccepted keeps the verdict of an earlier key, so it counts only while KeyPending is set.
    // A change without a key, such as one by setText, is taken as accepted.
    if (KeyAccepted || !KeyPending) {
        if (!text().isEmpty()) {
            // Saved before parsing, so that EditChange can return to the value held before this
            // change.
            OldValue = value_;
            EditChange();
        } else if (allowBlank_) {
            // The text stays empty here; only the value becomes the blank one.
            value_ = OldValue = blankValue_;
        } else {
            value_ = OldValue = blankValue_;
            setText(ValueText(blankValue_));
            CaretToEnd();
        }
    } else {
        setText(ValueText(OldValue));
        // Back to where the key was struck, or to the end if the restored text is shorter.
        setCursorPosition(KeyCaret <= text().size() ? KeyCaret : int(text().size()));
    }
    KeyPending = false;
    settling_ = false;
    emit OnChange();
}

void TNumEdit::ShowValue(double value)
{
    value_ = OldValue = value;
    setText(ValueText(value));
    CaretToEnd();
}

void TNumEdit::EditChange()
{
    double parsed = 0;
    bool parses = false;
    if (integerOnly_) {
        const int v = text().toInt(&parses, 10);
        parsed = v;
    } else {
        parses = TryTextToFloat(text(), parsed);
    }

    if (parses && (integerOnly_ || AllowData())) {
        // An equal value leaves the text as typed: "1." after "1" must stay, or the user could
        // never reach "1.5".
        if (parsed == value_) {
            if (!integerOnly_ && cursorPosition() == 0)
                setCursorPosition(std::min<int>(KeyCaret, int(text().size())));
            return;
        }
        value_ = parsed;
        // With a range of 10 to 100, typing 250 shows 100 at once. Typing 5 sets the value to 10
        // but leaves "5", so that a following 0 makes 50.
        if (RangeInUse()) {
            if (value_ > max_) {
                value_ = max_;
                setText(ValueText(max_));
            } else if (value_ < min_) {
                value_ = min_;  // the text stays: the user may still be typing
            }
        }
        OldValue = value_;
        return;
    }
    if (!parses && !integerOnly_) {
        // A sign or a lone point begins a number still being typed.
        if (text() == QStringLiteral("-") || text() == QStringLiteral(".")) {
            value_ = OldValue = 0;
            return;
        }
        // Such an unfinished negative number stays on show while the value remains the last
        // accepted one.
        if (text().startsWith(u'-'))
            return;
    }
    ShowValue(OldValue);
}

bool TNumEdit::AllowData() const
{
    // Decimals of 0 sets no limit on typing, although SetValue then rounds to a whole number.
    if (integerOnly_ || decimals_ == 0)
        return true;
    const qsizetype point = text().indexOf(u'.');
    // For "1.25" the point is at 1, and 4 - 1 - 1 = 2 places.
    return point < 0 || text().size() - point - 1 <= decimals_;
}

bool TNumEdit::ClampToRange()
{
    if (!RangeInUse())
        return false;
    // Equality counts too: EditChange may have raised the value to min_ while the text still shows
    // the smaller number, and ShowValue brings the text into line.
    if (value_ >= max_)
        ShowValue(max_);
    else if (value_ <= min_)
        ShowValue(min_);
    return true;
}

void TNumEdit::KeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    if (!ClampToRange())
        setText(ValueText(value_));
    CaretToEnd();
}

void TNumEdit::Exit()
{
    // Comes before the signal, so that listeners read the settled value.
    ClampToRange();
    emit OnExit();
}
