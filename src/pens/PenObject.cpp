#include "pens/PenObject.h"

#include "foundation/Tablet.h"

TPenObject::TPenObject(TTablet* tablet) : Tablet(tablet) {}

void TPenObject::SetShape(int32_t shape)
{
    if (shape != Shape)
        Shape = shape;
}

int32_t TPenObject::GetPressureSize()
{
    if (!Tablet)
        return Size;
    if (Tablet->CurrentPressure > Tablet->MaxNPressure)
        Tablet->CurrentPressure = Tablet->MaxNPressure;
    if (!PressureOn)
        return Size;
    // The pen manager keeps the maximum at least 1; a tablet that reports 0
    // still must not divide by it.
    const uint32_t maximum = Tablet->MaxNPressure ? Tablet->MaxNPressure : 1;
    const uint32_t product = uint32_t(Size - 1) * Tablet->CurrentPressure;
    return int32_t(product / maximum) + 1;
}
