// The style pattern chart joined to the tool palette (tool 14).
#pragma once

void WireStyleTool();
