/*
 * Filters the events of the whole application on two separate paths. A key event is matched
 * against the manager's Undo and Redo shortcuts; when the focused field has no such step left, the
 * key is kept from the field and the design's action runs instead. A left button release notes the
 * design's change count before the click takes effect and compares it on the next turn of the
 * event loop, moving the focus to the canvas if it differs.
 */
#include "tools/ToolFieldKeys.h"

#include "tools/LumActionManager.h"
#include "tools/ShortcutKeys.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

namespace {

// A window of the frame's tools (not a dialog, not the frame itself).
bool inToolWindow(const QWidget* widget)
{
    const QWidget* window = widget ? widget->window() : nullptr;
    return window && window->windowType() == Qt::Tool && !qobject_cast<const QDialog*>(window);
}

struct FieldHistory {
    bool field = false;  // an editable text or number field
    bool canUndo = false;
    bool canRedo = false;
};

// Spin boxes and editable combo boxes are judged by their inner line edit, which holds the undo
// history. A read-only widget, or one of another kind, comes back with field false, so its keys
// are left alone.
FieldHistory historyOf(QWidget* widget)
{
    QLineEdit* line = qobject_cast<QLineEdit*>(widget);
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
        if (spin->isReadOnly())
            return {};
        line = spin->findChild<QLineEdit*>();
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        line = combo->isEditable() ? combo->lineEdit() : nullptr;
    }
    if (line)
        return line->isReadOnly() ? FieldHistory {} : FieldHistory { true, line->isUndoAvailable(), line->isRedoAvailable() };
    if (auto* text = qobject_cast<QTextEdit*>(widget); text && !text->isReadOnly())
        return { true, text->document()->isUndoAvailable(), text->document()->isRedoAvailable() };
    if (auto* text = qobject_cast<QPlainTextEdit*>(widget); text && !text->isReadOnly())
        return { true, text->document()->isUndoAvailable(), text->document()->isRedoAvailable() };
    return {};
}

uint64_t designChanges() { return MainImageForm ? MainImageForm->ChangeCount : 0; }

} // namespace

TToolFieldKeys::TToolFieldKeys(TLumActionManager& manager) : manager_(manager) { qApp->installEventFilter(this); }

TToolFieldKeys::~TToolFieldKeys()
{
    // qApp is null once the application object is gone, and then no filter is left to remove.
    if (qApp)
        qApp->removeEventFilter(this);
}

TLumAction* TToolFieldKeys::historyActionFor(QWidget* field, const QKeyEvent& key) const
{
    // An unhandled key event is offered to parent widgets too and passes the filter each time;
    // only the pass for the focus widget itself counts.
    if (!field || field != QApplication::focusWidget() || !inToolWindow(field))
        return nullptr;
    const FieldHistory history = historyOf(field);
    if (!history.field)
        return nullptr;
    const TShortCut pressed = ShortcutOfKeyEvent(key);
    if (pressed == 0)
        return nullptr;
    for (const char* caption : { "Undo", "Redo" }) {
        TLumAction* action = manager_.FindAction(QStringLiteral("Normal"), QLatin1String(caption), true);
        if (!action || action->ShortCut() != pressed)
            continue;
        // A step the field can take itself returns null, so the key goes on to the field. After
        // its only edit was undone, canUndo is false and canRedo true: Undo now steps the design,
        // while Redo still belongs to the field.
        const bool own = caption[0] == 'U' ? history.canUndo : history.canRedo;
        return own ? nullptr : action;
    }
    return nullptr;
}

bool TToolFieldKeys::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        TLumAction* action = historyActionFor(qobject_cast<QWidget*>(watched), *key);
        if (!action)
            break;
        // The key reaches this filter once more as a press; the shortcut
        // set (off while a field types) does not see it.
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepting the override makes Qt deliver the key as an ordinary press instead of
            // matching it to a shortcut.
            key->accept();
            return true;
        }
        if (manager_.ExecuteShortcutAction)
            manager_.ExecuteShortcutAction(*action);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            watchButton(qobject_cast<QWidget*>(watched));
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TToolFieldKeys::watchButton(QWidget* button)
{
    if (!qobject_cast<QAbstractButton*>(button) || !inToolWindow(button))
        return;
    QWidget* field = QApplication::focusWidget();
    // A button that took the focus when pressed fails here, since it is not an editable field
    // itself.
    if (!field || field->window() != button->window() || !historyOf(field).field)
        return;
    // The click runs after this filter; its outcome is known on the next turn.
    const uint64_t before = designChanges();
    // With this object as context the call is dropped if the object dies first, and the QPointer
    // turns null if the click destroys the field.
    QTimer::singleShot(0, this, [before, field = QPointer<QWidget>(field)] {
        if (designChanges() == before || !MainImageForm || !MainImageForm->iMainImage)
            return;
        if (QApplication::focusWidget() != field)
            return;
        QWidget* canvas = MainImageForm->iMainImage;
        // The canvas lies in another window, and setFocus alone would not bring the keyboard there
        // while the tool window is active.
        canvas->window()->activateWindow();
        canvas->setFocus(Qt::OtherFocusReason);
    });
}
