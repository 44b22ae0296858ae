/*
 * Builds spin edits with a wide range and corrects them later. A correction signals valueChanged
 * again through setValue, so a caller can skip its work on false and do it in that second call.
 */
#include "effects/EffectControls.h"

QSpinBox* MakeEffectSpin(QWidget* parent, const char* name, int value)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(-99999, 99999);
    spin->setValue(value);
    spin->setKeyboardTracking(true);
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
