// The tool palette opens the manual repeat window as tool 8 ...
#pragma once

void WireManualRepeatTool();

// ... and the image assembly window as tool 33.
void WireImageAssembleTool();
