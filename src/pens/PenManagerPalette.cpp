// What the tool palette drives of the pen window (IPenWindowControls).
#include "pens/PenManager.h"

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
