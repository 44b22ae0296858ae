// The tool palette opens the pattern repeat window as tool 25.
#pragma once

void WirePatternRepeatTool();
