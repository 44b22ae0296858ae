/*
 * Counts and lists ordered selections: the products wrap on unsigned arithmetic, and a rank is
 * turned into positions by dividing it by shrinking factorials.
 */
#include "combo/Permutation.h"

namespace {

constexpr int32_t Factorial12 = 479001600;

int32_t wrappingProduct(int64_t from, int64_t to)
{
    uint32_t product = 1;
    for (int64_t i = from; i <= to; ++i)
        product *= uint32_t(i);
    return int32_t(product);
}

} // namespace

int32_t Factorial(int32_t n) { return wrappingProduct(1, n); }

int32_t PermutationCount(int32_t n, int32_t k)
{
    if (k <= 0)
        return 1;
    if (k > n)
        return 0;
    return wrappingProduct(int64_t(n) - k + 1, n);
}

void PermutationAt(uint8_t* out, int32_t n, int32_t rank, int32_t k)
{
    if (n < 0 || n > 12 || k < 0 || k > n)
        return;
    bool used[12] = {};
    int32_t b = Factorial(n);
    // Scales the rank to that of the first full permutation starting with the wanted k positions.
    // With n = 3, k = 2, rank 3, the quotients are 1 and 1, which pick position 1, then 2 from the
    // unused 0 and 2.
    if (n != k)
        rank *= Factorial(n - k);
    for (int32_t i = 0; i < k; ++i) {
        b /= n - i;
        int32_t c = rank / b;
        rank %= b;
        for (int32_t p = 0; p < n; ++p) {
            if (used[p])
                continue;
            if (c-- == 0) {
                out[i] = uint8_t(p);
                used[p] = true;
                break;
            }
        }
    }
}

int32_t AutoStepCount(int32_t n, int32_t k)
{
    int32_t count = PermutationCount(n, k);
    if (n >= 13 && (count < 1 || count >= Factorial12 || k >= 20))
        count = Factorial12;
    return count;
}
