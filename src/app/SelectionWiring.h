// The selection tool's part of the program's wiring.
#pragma once

// The tool palette opens the selection tool's window for tool 1 and runs
// the whole-work-area commands.
void WireSelectionTool();
