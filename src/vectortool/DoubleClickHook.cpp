/*
 * Watches a control through an event filter that runs a handler on a left double click and then
 * lets the event go on to the control.
 */
#include "vectortool/DoubleClickHook.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

class TDoubleClickHook : public QObject {
public:
    TDoubleClickHook(QWidget* watched, std::function<void()> run) : QObject(watched), run_(std::move(run))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && run_)
            run_();
        return false;
    }

private:
    std::function<void()> run_;
};

} // namespace

void OnDoubleClick(QWidget* control, std::function<void()> run)
{
    if (!control)
        return;
    auto* combo = qobject_cast<QComboBox*>(control);
    QWidget* watched = combo && combo->lineEdit() ? combo->lineEdit() : control;
    // The hook is a child of the widget it watches, so Qt deletes it together with that widget.
    new TDoubleClickHook(watched, std::move(run));
}
