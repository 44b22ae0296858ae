// The colour separation tool (16) and the after-processing tool (29) joined
// to the tool palette.
#pragma once

void WireColourTools();
