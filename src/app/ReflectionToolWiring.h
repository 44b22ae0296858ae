// Mirror drawing joined to the program: the document windows reach their
// reflections through the selection tools, and the tool palette opens the
// Reflection window as tool 35.
#pragma once

void WireReflectionTool();
