// The vector engine is installed at start-up and the tool palette opens the
// vector tool window as tool 31.
#pragma once

void WireVectorTool();
