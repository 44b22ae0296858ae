/*
 * Filters the events of a spin box and of its line edit before those widgets handle them. A digit
 * key is tried out on a copy of the text, and if the result would be too high the key is swallowed
 * and a warning queued. Enter and loss of focus pass through, but queue the same warning when the
 * text is not acceptable. Refusals that come before the dialog opens share one warning through
 * pending_.
 */
#include "tools/SpinRangeGuard.h"

#include "foundation/Configuration.h"
#include "foundation/EditConventions.h"
#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>

namespace {

// Texts of the section "SpinRange".
enum SpinRangeText { srCaption = 0, srTyped = 1, srArrows = 2 };

QString rangeText(int index)
{
    static TStringTable table;
    if (table.Count() == 0)
        table.LoadStrings(BinFolder, LanguageName, QStringLiteral("SpinRange"));
    return table.GetString(index);
}

bool isDigitKey(const QKeyEvent& key)
{
    const QString text = key.text();
    return text.size() == 1 && text.front().isDigit();
}

} // namespace

TSpinRangeGuard* TSpinRangeGuard::Watch(QSpinBox* spin, TMaximum maximum)
{
    return new TSpinRangeGuard(spin, std::move(maximum));
}

TSpinRangeGuard::TSpinRangeGuard(QSpinBox* spin, TMaximum maximum)
    : QObject(spin)
    , spin_(spin)
    , maximum_(std::move(maximum))
{
    KeepOwnRangeRule(spin);
    spin->installEventFilter(this);
    if (QLineEdit* edit = spin->findChild<QLineEdit*>())
        edit->installEventFilter(this);
}

// maximum_ is asked anew at each call, so the limit may move; a result below the minimum is raised
// to it.
int TSpinRangeGuard::highest() const { return maximum_ ? std::max(spin_->minimum(), maximum_()) : spin_->maximum(); }

QString TSpinRangeGuard::WarningText() const
{
    const QLineEdit* edit = spin_->findChild<QLineEdit*>();
    const int text = edit && edit->isReadOnly() ? srArrows : srTyped;
    return rangeText(text).arg(spin_->minimum()).arg(highest());
}

bool TSpinRangeGuard::refusesKey(const QKeyEvent& key) const
{
    const QLineEdit* edit = spin_->findChild<QLineEdit*>();
    if (!edit || !isDigitKey(key))
        return false;
    if (edit->isReadOnly())
        return true;
    QString text = edit->text();
    int at = edit->cursorPosition();
    // A typed digit replaces the selection: 5 typed over a selected 99 gives 5, not 995.
    if (edit->hasSelectedText()) {
        at = edit->selectionStart();
        text.remove(at, edit->selectedText().size());
    }
    text.insert(at, key.text());
    // The cursor position counts from the start of the prefix, so prefix and suffix come off only
    // after the insertion.
    text = text.mid(spin_->prefix().size());
    text.chop(std::min<qsizetype>(spin_->suffix().size(), text.size()));
    bool number = false;
    const qlonglong value = text.trimmed().toLongLong(&number);
    // With a highest of 99, a 9 typed after 99 gives 999 and is refused. Digits too many for 64
    // bits do not parse and are refused by their length.
    return number ? value > highest() : text.trimmed().size() > 9;
}

void TSpinRangeGuard::warnLater()
{
    if (pending_)
        return;
    pending_ = true;
    // After the event that refused the value is done, so the dialog never
    // interrupts the field's own handling of it.
    QTimer::singleShot(0, this, [this] {
        pending_ = false;
        TMessageRequest request;
        request.Kind = mtWarning;
        request.Buttons = mbOK;
        request.Caption = rangeText(srCaption);
        request.Text = WarningText();
        RunMessageDialog(request);
    });
}

bool TSpinRangeGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (refusesKey(*key)) {
            warnLater();
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !spin_->hasAcceptableInput())
            warnLater();
        break;
    }
    case QEvent::FocusOut:
        // The filter runs before the spin box corrects its text, so the unacceptable text can
        // still be seen here.
        if (watched == spin_ && !spin_->hasAcceptableInput())
            warnLater();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
