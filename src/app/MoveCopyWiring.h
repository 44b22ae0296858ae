#pragma once

// The move/copy tool (tool 2) opens its own window.
void WireMoveCopyTool();
