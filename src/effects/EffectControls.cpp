#include "effects/EffectControls.h"

#include <QEvent>
#include <QLineEdit>
#include <QObject>

namespace {

// Selects the whole text of an edit once a mouse press has placed the cursor.
class SelectOnClickFilter : public QObject {
public:
    explicit SelectOnClickFilter(QSpinBox* spin) : QObject(spin), spin_(spin) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            spin_->setFocus(Qt::MouseFocusReason);
            spin_->selectAll();
        }
        return false;
    }

private:
    QSpinBox* spin_;
};

} // namespace

QSpinBox* MakeEffectSpin(QWidget* parent, const char* name, int value)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(-99999, 99999);
    spin->setValue(value);
    spin->setKeyboardTracking(true);
    SelectTextOnClick(spin);
    return spin;
}

bool HoldSpinInRange(QSpinBox* spin, int low, int high)
{
    if (spin->text().trimmed().isEmpty())
        return false;
    const int v = spin->value();
    if (v < low) {
        spin->setValue(low);
        return false;
    }
    if (v > high) {
        spin->setValue(high);
        return false;
    }
    return true;
}

void SelectTextOnClick(QSpinBox* spin)
{
    if (QLineEdit* edit = spin->findChild<QLineEdit*>())
        edit->installEventFilter(new SelectOnClickFilter(spin));
}
