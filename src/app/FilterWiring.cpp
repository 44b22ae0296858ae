/*
 * Sets the frame's FilterDialog hook, which runs the filter dialog with that frame's own ExecModal
 * and returns its result.
 */
#include "app/FilterWiring.h"

#include "effects/Filter_F.h"
#include "viewer/FrameTools.h"
#include "viewer/MainForm.h"

void WireImageFilters()
{
    FrameTools.FilterDialog = [](TMainForm& frame, int kind, FilterParams& record) {
        return RunFilterDialog(&frame, kind, record, frame.ExecModal);
    };
}
