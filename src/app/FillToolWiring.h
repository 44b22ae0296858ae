// The tool palette opens the Fill window as tool 11.
#pragma once

void WireFillTool();
