// A real number as a reduced fraction, from its decimal expansion: at most
// nine digits (fewer with a digit limit), the last one rounded half up.
#pragma once

#include <cstdint>

enum class eSign { plus, minus };

class TFraction {
public:
    // Most decimal digits to expand; 0 for no limit.
    explicit TFraction(int32_t n = 0) : number(n) {}
    void Value(double f);

    int32_t number = 0;
    eSign sign = eSign::plus;
    int32_t numerator = 0;
    int32_t denominator = 1;

private:
    int Process(int depth, double x);
};
