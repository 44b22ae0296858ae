// The stripe designer joined to the tool palette (tool 15).
#pragma once

void WireStripeTool();
