/*
 * Registers the factory that makes the reproportion window for tiRepro.
 */
#include "app/ReproWiring.h"

#include "selection/ReproForm.h"
#include "tools/ToolForm.h"

void WireReproTool()
{
    RegisterToolForm(tiRepro, [](QWidget* owner) -> TToolForm* { return new TReproForm(owner); });
}
