// The jacquard tool joined to the tool palette (tool 22).
#pragma once

void WireJacquardTool();
