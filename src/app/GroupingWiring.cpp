/*
 * Registers both grouping windows, each under its own tool id; they derive from TToolForm and need
 * no adapter.
 */
#include "app/GroupingWiring.h"

#include "grouping/Grouping_F.h"
#include "grouping/NewGrouping_F.h"
#include "tools/ToolForm.h"

void WireGroupingTools()
{
    RegisterToolForm(tiGrouping, [](QWidget* owner) -> TToolForm* { return new TGroupingForm(owner); });
    RegisterToolForm(tiNewGrouping, [](QWidget* owner) -> TToolForm* { return new TNewGroupingForm(owner); });
}
