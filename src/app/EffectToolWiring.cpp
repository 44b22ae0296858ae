/*
 * Registers a factory for each of the five effect windows. No adapter stands between: these forms
 * are themselves TToolForm objects, so what a factory returns is the window itself.
 */
#include "app/EffectToolWiring.h"

#include "effects/Scratch_F.h"
#include "effects/Shadow_F.h"
#include "effects/Smooth_F.h"
#include "effects/Stipple_F.h"
#include "effects/Stitch_F.h"
#include "tools/ToolForm.h"

void WireEffectTools()
{
    RegisterToolForm(tiScratch, [](QWidget* owner) -> TToolForm* { return new TScratchForm(owner); });
    RegisterToolForm(tiShadow, [](QWidget* owner) -> TToolForm* { return new TShadowForm(owner); });
    RegisterToolForm(tiSmooth, [](QWidget* owner) -> TToolForm* { return new TSmoothForm(owner); });
    RegisterToolForm(tiStitch, [](QWidget* owner) -> TToolForm* { return new TStitchForm(owner); });
    RegisterToolForm(tiStipple, [](QWidget* owner) -> TToolForm* { return new TStippleForm(owner); });
}
