/*
 * Registers the selection window's factory and installs the work-area commands beside it.
 */
#include "app/SelectionWiring.h"

#include "selection/WindowForm.h"
#include "selection/WorkAreaCommands.h"
#include "tools/ToolForm.h"

void WireSelectionTool()
{
    RegisterToolForm(tiWindow, [](QWidget* owner) -> TToolForm* { return new TWindowForm(owner); });
    InstallWorkAreaCommands();
}
