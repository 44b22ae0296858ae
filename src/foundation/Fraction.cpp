/*
 * Turns a double into a sign and a reduced fraction. Value sets the whole part over 1, Process
 * appends decimals to both fields and returns the first digit left out, and Value rounds by that
 * digit and reduces.
 */
#include "foundation/Fraction.h"

#include "foundation/Vqutils.h"

#include <cmath>
#include <cstdint>

void TFraction::Value(double f)
{
    sign = f < 0 ? eSign::minus : eSign::plus;
    if (f < 0)
        f = -f;
    denominator = 1;
    if (!std::isfinite(f) || f >= 2147483647.0) {
        // Beyond what the fields hold: the nearest whole number they can.
        numerator = INT32_MAX;
        return;
    }
    numerator = int32_t(std::floor(f));
    const int d = Process(1, f - std::floor(f));
    // With a limit of 2, 0.125 arrives as 12/100 with 5 left over and becomes 13/100.
    if (d >= 5 && numerator < INT32_MAX)
        numerator += 1;
    const int32_t g = Vqutils::gcd(numerator, denominator);
    if (g > 1) {
        numerator /= g;
        denominator /= g;
    }
}

int TFraction::Process(int depth, double x)
{
    x = x * 10.0;
    const int digit = int(std::floor(x));
    // Stops before a tenfold step would overflow either field: 300000000.5 takes no decimals and
    // rounds to 300000001.
    if (x == 10.0 || (number != 0 && number < depth) || (2147483647.0 - digit) / 10.0 < double(numerator)
        || double(denominator) > 214748364.7)
        return digit;
    numerator = numerator * 10 + digit;
    denominator = denominator * 10;
    return Process(depth + 1, x - digit);
}
