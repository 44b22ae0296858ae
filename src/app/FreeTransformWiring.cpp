/*
 * Registers the free transform, which is itself a TToolForm, under tiFreeTransform.
 */
#include "app/FreeTransformWiring.h"

#include "selection/CtrlTFunc.h"
#include "tools/ToolForm.h"

void WireFreeTransform()
{
    RegisterToolForm(tiFreeTransform, [](QWidget* owner) -> TToolForm* { return new TCtrlTFunc(owner); });
}
