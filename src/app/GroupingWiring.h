// The colour grouping tools' part of the program's wiring.
#pragma once

// The tool palette opens the palette grouping window for tool 5 and the
// grouping workspace for tool 6.
void WireGroupingTools();
