// The tool palette opens the Text window as tool 18.
#pragma once

void WireTextTool();
