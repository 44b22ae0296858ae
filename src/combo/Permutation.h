// Counting and listing the ordered selections of k pool positions out of n,
// the arrangements an automatic colour-way run steps through.
#pragma once

#include <cstdint>

// 1 x 2 x ... x n and n x (n - 1) x ... x (n - k + 1), in wrapping 32-bit
// arithmetic (a run's step count keeps the old products); 0 when k > n.
int32_t Factorial(int32_t n);
int32_t PermutationCount(int32_t n, int32_t k);

// The rank-th k-permutation of 0 .. n - 1 in lexicographic order into
// out[0 .. k - 1]; n at most 12, rank below n! / (n - k)!.
void PermutationAt(uint8_t* out, int32_t n, int32_t rank, int32_t k);

// The number of steps of a run of k targets over n pool colours: the
// permutation count, or 12! once the pool is larger than 12 and the count
// would wrap, reach 12! or k is 20 or more.
int32_t AutoStepCount(int32_t n, int32_t k);
