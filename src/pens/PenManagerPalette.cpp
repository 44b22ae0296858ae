// What the tool palette drives of the pen window (IPenWindowControls).
#include "pens/PenManager.h"

#include <QCheckBox>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

QCheckBox* TPenManagerForm::PressureSwitch() const
{
    return rzcbPressure;
}

void TPenManagerForm::ResetToNormalPen()
{
    PenKind = pkNormal;
    Expanded = 0;
    InitType(nullptr);
}

void TPenManagerForm::LockForVector(bool lock)
{
    if (lock == vectorLock_)
        return;
    // The fold closes a kasuri window; unfolding again when the lock ends
    // brings back the pen as it was, kasuri window and all.
    const bool unfold = !lock && foldedForVector_;
    foldedForVector_ = lock && Expanded;
    if (foldedForVector_)
        sbBtnUpClick();
    vectorLock_ = lock;
    // Each control gets back the state it had: the pressure switch stays
    // off without a tablet.
    const std::initializer_list<QWidget*> controls { sbBtnUp, sbNormal, rzsePenSize, tbDiameter, rzcbPressure };
    if (lock) {
        lockedEnabled_.clear();
        for (QWidget* control : controls) {
            lockedEnabled_.push_back(control->isEnabled());
            control->setEnabled(false);
        }
    } else {
        size_t at = 0;
        for (QWidget* control : controls)
            control->setEnabled(at < lockedEnabled_.size() ? lockedEnabled_[at++] : true);
    }
    SetKindButtonsEnabled(kindButtonsEnabled_);
    if (unfold && !Expanded)
        sbBtnUpClick();
}
