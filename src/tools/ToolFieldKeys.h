// The design's undo and redo keys while a field of a tool window has the
// keyboard: the field takes back its own edit first; when it has none, the
// keys step the active design's history. A button of a tool window that
// changed the design while one of its fields had the keyboard hands the
// keyboard back to the canvas, so that the next keys act on the design.
#pragma once

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;
class TLumAction;
class TLumActionManager;

class TToolFieldKeys : public QObject {
public:
    // Watches the whole application's input for the manager's Undo and Redo.
    explicit TToolFieldKeys(TLumActionManager& manager);
    ~TToolFieldKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The design's Undo or Redo action the key stands for while `field` has
    // the keyboard, when the field has no step of its own to take; none
    // otherwise.
    TLumAction* historyActionFor(QWidget* field, const QKeyEvent& key) const;
    void watchButton(QWidget* button);

    TLumActionManager& manager_;
};
