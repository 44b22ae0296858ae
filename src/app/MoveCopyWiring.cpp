/*
 * Registers the factory that makes the move/copy window for tiMoveCopy.
 */
#include "app/MoveCopyWiring.h"

#include "selection/MoveCopyForm.h"
#include "tools/ToolForm.h"

void WireMoveCopyTool()
{
    RegisterToolForm(tiMoveCopy, [](QWidget* owner) -> TToolForm* { return new TMoveCopyForm(owner); });
}
