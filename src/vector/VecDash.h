// The dash array of an object's custom dash, in pen widths, for a smoothed
// pen: the stored entries with empty dash-gap pairs merged into their
// neighbours so that no zero entry reaches the pen.
#pragma once

#include "vector/VecData.h"

#include <vector>

// Empty for other dash styles and for counts other than 2, 4 and 6.
std::vector<double> BuildDashArray(const TVecData& object);
