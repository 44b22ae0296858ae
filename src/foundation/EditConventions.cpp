/*
 * Applies the shared mouse and keyboard rules of number boxes through one event filter on the
 * application, which sees events before their target widgets do. Polishing a spin box sets how it
 * corrects low values, key presses are checked against its maximum, and a mouse press is
 * remembered until its release selects the text. Exceptions and additions are dynamic properties
 * on the widgets, set by the functions at the end and read back while events are filtered.
 */
#include "foundation/EditConventions.h"

#include "foundation/Tnumedit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QSpinBox>

#include <optional>

namespace {

const char* const SelectOnClickProperty = "lumoraSelectTextOnClick";
const char* const OwnRangeProperty = "lumoraOwnRangeRule";
const char* const DoubleClickOnlyProperty = "lumoraSelectTextOnDoubleClick";

// An unset property reads as false, so the range rule holds unless KeepOwnRangeRule was called for
// the box.
bool HoldsRange(const QAbstractSpinBox* box) { return !box->isReadOnly() && !box->property(OwnRangeProperty).toBool(); }

QAbstractSpinBox* SpinOf(const QLineEdit* edit)
{
    // A spin box's inner edit is its direct child, so the parent is enough to find the box.
    return qobject_cast<QAbstractSpinBox*>(edit->parentWidget());
}

QComboBox* ComboOf(const QLineEdit* edit)
{
    auto* combo = qobject_cast<QComboBox*>(edit->parentWidget());
    return combo && combo->lineEdit() == edit ? combo : nullptr;
}

bool IsNumberValidator(const QValidator* validator)
{
    // An edit without a validator passes null here; both casts then give null and the answer is
    // false.
    return qobject_cast<const QIntValidator*>(validator) || qobject_cast<const QDoubleValidator*>(validator);
}

bool Marked(const QWidget* widget) { return widget && widget->property(SelectOnClickProperty).toBool(); }

bool SelectsOnDoubleClickOnly(const QLineEdit* edit)
{
    const QWidget* box = SpinOf(edit);
    // The mark may sit on the edit itself or on the spin box around it, because callers usually
    // hold the box while mouse events reach the inner edit.
    return edit->property(DoubleClickOnlyProperty).toBool() || (box && box->property(DoubleClickOnlyProperty).toBool());
}

// The edits whose text a click selects.
bool SelectsOnClick(const QLineEdit* edit)
{
    // Tested first, so that a mark or a validator cannot make a read-only or disabled edit select
    // its text.
    if (edit->isReadOnly() || !edit->isEnabled())
        return false;
    if (SpinOf(edit) || qobject_cast<const TNumEdit*>(edit))
        return true;
    if (Marked(edit) || Marked(ComboOf(edit)))
        return true;
    return IsNumberValidator(edit->validator());
}

// The number a spin box's text would hold after a typed character, or
// nothing when the result is not a number.
std::optional<double> TypedValue(const QAbstractSpinBox* box, const QLineEdit* edit, const QString& typed)
{
    // Works on a copy of the text, as the key has not reached the box yet. With "25" and the caret
    // at the end, typing 6 gives 256; with "25" selected it gives 6.
    QString text = edit->text();
    int at = edit->cursorPosition();
    if (edit->hasSelectedText()) {
        // The caret can stand at either end of a selection, but the typed text goes in at its
        // start.
        at = edit->selectionStart();
        text.remove(at, edit->selectedText().size());
    }
    text.insert(at, typed);
    QString prefix, suffix;
    if (const auto* spin = qobject_cast<const QSpinBox*>(box)) {
        prefix = spin->prefix();
        suffix = spin->suffix();
    } else if (const auto* spin = qobject_cast<const QDoubleSpinBox*>(box)) {
        prefix = spin->prefix();
        suffix = spin->suffix();
    }
    // The edit's text includes the prefix and suffix, which would make the number conversion fail.
    if (!prefix.isEmpty() && text.startsWith(prefix))
        text.remove(0, prefix.size());
    if (!suffix.isEmpty() && text.endsWith(suffix))
        text.chop(suffix.size());
    bool ok = false;
    // The box's own locale decides which decimal and group separators are accepted.
    const double value = box->locale().toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// Above the maximum the box shows the maximum at once; true when it did.
bool HoldAboveMaximum(QAbstractSpinBox* box, const QString& typed)
{
    // Only a single digit or decimal point is judged here; a minus sign, Backspace or an arrow key
    // goes on to the box.
    if (typed.size() != 1 || !(typed[0].isDigit() || typed[0] == box->locale().decimalPoint()))
        return false;
    const QLineEdit* edit = box->findChild<QLineEdit*>();
    if (!edit)
        return false;
    const std::optional<double> value = TypedValue(box, edit, typed);
    // With a maximum of 100, typing 5 after "50" would give 505, so the box is set to 100.
    // Returning true then swallows the key, which would otherwise be inserted into the new text.
    if (auto* spin = qobject_cast<QSpinBox*>(box); spin && value && *value > spin->maximum()) {
        spin->setValue(spin->maximum());
        return true;
    }
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(box); spin && value && *value > spin->maximum()) {
        spin->setValue(spin->maximum());
        return true;
    }
    return false;
}

// Remembers at most one pressed edit at a time, between a left press and its release. Apart from
// keys held at the maximum and releases it has handled itself, events are passed on.
class TEditConventions : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            // Below the minimum, Enter and leaving the box take the nearest
            // value instead of the last one.
            if (auto* box = qobject_cast<QAbstractSpinBox*>(watched); box && HoldsRange(box))
                box->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
            // Passing the event on lets the widget finish its own polishing.
            return false;
        case QEvent::KeyPress:
            // Keys arrive at the spin box rather than at its inner edit, because the box is the
            // edit's focus proxy.
            if (auto* box = qobject_cast<QAbstractSpinBox*>(watched); box && HoldsRange(box)) {
                const auto* key = static_cast<QKeyEvent*>(event);
                // Shortcuts such as Ctrl+C are not typed characters and must reach the box
                // unchanged.
                if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
                    return false;
                // A window's own Enter handler reads the value already held
                // to the range, also where it keeps the key from the box.
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    box->interpretText();
                    return false;
                }
                return HoldAboveMaximum(box, key->text());
            }
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                const bool single = event->type() == QEvent::MouseButtonPress;
                // A double click arrives as press, release, double click, release, so both kinds
                // of press are recorded. For a double-click-only edit the first press is skipped,
                // and its release then changes nothing.
                if (mouse->button() == Qt::LeftButton && SelectsOnClick(edit)
                    && !(single && SelectsOnDoubleClickOnly(edit))) {
                    pressEdit_ = edit;
                    pressAt_ = mouse->position().toPoint();
                }
            }
            return false;
        case QEvent::MouseButtonRelease:
            return Release(watched, static_cast<QMouseEvent*>(event));
        default:
            return false;
        }
    }

private:
    // The edit handles the release first (a second click inside a selection
    // clears it there); then the whole text is selected, unless the press
    // and release were a drag that chose part of it.
    bool Release(QObject* watched, QMouseEvent* mouse)
    {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (!edit || edit != pressEdit_ || mouse->button() != Qt::LeftButton)
            return false;
        // Cleared before the edit handles the release, so one press leads to at most one
        // selection.
        pressEdit_ = nullptr;
        // With a drag distance of 10, a press at (5, 5) and a release at (11, 9) move 6 + 4 = 10
        // and count as a drag.
        const bool drag = (mouse->position().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance();
        QPointer<QLineEdit> alive(edit);
        // Calling event() directly bypasses the event filters, so the release does not come back
        // here. The true returned afterwards keeps Qt from delivering it a second time.
        edit->event(mouse);
        // Handlers run by the release may delete the edit, so it must not be touched again until
        // this check has passed.
        if (!alive || drag)
            return true;
        if (QAbstractSpinBox* box = SpinOf(edit)) {
            box->setFocus(Qt::MouseFocusReason);
            // The spin box's own selectAll leaves out the prefix and suffix, so typing replaces
            // only the number.
            box->selectAll();
        } else {
            edit->setFocus(Qt::MouseFocusReason);
            edit->selectAll();
        }
        return true;
    }

    // Becomes null if the edit is destroyed between press and release, so a later edit at the same
    // address is not mistaken for it.
    QPointer<QLineEdit> pressEdit_;
    QPoint pressAt_;
};

} // namespace

QObject* InstallEditConventions(QApplication& application)
{
    auto* rules = new TEditConventions(&application);
    application.installEventFilter(rules);
    return rules;
}

void SelectTextOnClick(QWidget* control)
{
    if (control)
        control->setProperty(SelectOnClickProperty, true);
}

void SelectTextOnDoubleClick(QWidget* control)
{
    if (control)
        control->setProperty(DoubleClickOnlyProperty, true);
}

void KeepOwnRangeRule(QWidget* spin)
{
    // Set this before the box is first shown: the correction mode is chosen when the box is
    // polished, and a later mark only stops the key checks.
    if (spin)
        spin->setProperty(OwnRangeProperty, true);
}
