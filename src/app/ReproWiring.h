#pragma once

// The reproportion tool (tool 10).
void WireReproTool();
