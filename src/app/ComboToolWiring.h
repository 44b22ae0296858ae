// The colour combo tool joined to the tool palette (tool 19).
#pragma once

void WireComboTool();
