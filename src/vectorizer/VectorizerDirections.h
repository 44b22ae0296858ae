// Direction numbers of the tracer's walks and traces (y grows downward):
// 0 right, 1 up-right, 2 up, 3 up-left, 4 left, 5 down-left, 6 down,
// 7 down-right. Even numbers are axial; the way back from d is (d + 4) mod 8.
#pragma once

namespace vectorizer {

inline constexpr int StepX[8] = { 1, 1, 0, -1, -1, -1, 0, 1 };
inline constexpr int StepY[8] = { 0, -1, -1, -1, 0, 1, 1, 1 };

} // namespace vectorizer
