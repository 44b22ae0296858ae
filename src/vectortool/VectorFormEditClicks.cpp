// A click into one of the numeric edits of the proportion, rotation and
// pattern panels selects its whole text, so a typed value replaces it.
#include "vectortool/VectorForm.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace {

class TSelectOnClick : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // After the edit has placed its caret for the click.
        if (event->type() == QEvent::MouseButtonRelease)
            if (auto* edit = qobject_cast<QLineEdit*>(watched))
                QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        return false;
    }
};

} // namespace

void TVectorForm::connectEditClicks()
{
    auto* filter = new TSelectOnClick(this);
    for (QLineEdit* edit : { eXSize, eYSize, eAngle, ePatternX, ePatternY, ePatternAngle })
        if (edit)
            edit->installEventFilter(filter);
}
