// The tool palette opens the effect tool windows: scratch, shadow, smooth,
// stitch and stipple.
#pragma once

void WireEffectTools();
