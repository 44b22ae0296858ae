#include "platform/RandomSource.h"

#include <chrono>
#include <emmintrin.h>
#include <immintrin.h>
#include <mutex>
#include <random>

namespace platform {

namespace {

struct Source {
    std::mutex mutex;
    std::minstd_rand engine { uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()) };
};

Source& source()
{
    static Source s;
    return s;
}

} // namespace

void SeedRandom(uint32_t seed)
{
    Source& s = source();
    std::lock_guard lock(s.mutex);
    s.engine.seed(seed == 0 ? 1 : seed);
}

int32_t Random15()
{
    Source& s = source();
    std::lock_guard lock(s.mutex);
    return int32_t((s.engine() >> 8) & 0x7FFF);
}

int32_t Random31()
{
    Source& s = source();
    std::lock_guard lock(s.mutex);
    return int32_t(s.engine() & 0x7FFFFFFF);
}

RandomRun::RandomRun() : lock_(source().mutex), engine_(source().engine) { }

RandomRun::~RandomRun() = default;

namespace {

// x * a mod 2^31 - 1 for x and a below it: the high bits of the product
// folded onto the low ones.
constexpr uint64_t PrimeModulus = 0x7FFFFFFF;
constexpr uint64_t mulMod(uint64_t a, uint64_t x)
{
    const uint64_t p = a * x;
    const uint64_t r = (p & PrimeModulus) + (p >> 31);
    return r >= PrimeModulus ? r - PrimeModulus : r;
}

static_assert(std::minstd_rand::modulus == PrimeModulus && std::minstd_rand::increment == 0);
constexpr uint64_t Step1 = std::minstd_rand::multiplier;
constexpr uint64_t Step2 = mulMod(Step1, Step1);
constexpr uint64_t Step3 = mulMod(Step2, Step1);
constexpr uint64_t Step4 = mulMod(Step3, Step1);

constexpr uint64_t stepBy(int k)
{
    uint64_t step = 1;
    for (int i = 0; i < k; ++i)
        step = mulMod(step, Step1);
    return step;
}
constexpr uint64_t Step16 = stepBy(16);

int32_t value15(uint64_t state)
{
    return int32_t((state >> 8) & 0x7FFF);
}

// Sixteen states of the sequence in turn, four to a 256-bit vector, each
// moved on sixteen steps a round: the same fold as below, on twice the lanes
// and four chains, so the multiplies of a round do not wait on each other.
#define LUMORA_AVX2 __attribute__((target("avx2")))

LUMORA_AVX2 __m256i advance16(__m256i x)
{
    const __m256i low31 = _mm256_set1_epi64x(int64_t(PrimeModulus));
    const __m256i p = _mm256_mul_epu32(x, _mm256_set1_epi64x(int64_t(Step16)));
    const __m256i r = _mm256_add_epi64(_mm256_and_si256(p, low31), _mm256_srli_epi64(p, 31));
    return _mm256_add_epi64(_mm256_and_si256(r, low31), _mm256_srli_epi64(r, 31));
}

// Two vectors of four states give eight values in order: the low words of
// each lane, lane pairs put back in sequence across the halves.
LUMORA_AVX2 __m256i values8(__m256i a, __m256i b)
{
    const __m256 lowWords = _mm256_shuffle_ps(_mm256_castsi256_ps(_mm256_srli_epi64(a, 8)),
        _mm256_castsi256_ps(_mm256_srli_epi64(b, 8)), _MM_SHUFFLE(2, 0, 2, 0));
    return _mm256_and_si256(
        _mm256_permute4x64_epi64(_mm256_castps_si256(lowWords), _MM_SHUFFLE(3, 1, 2, 0)), _mm256_set1_epi32(0x7FFF));
}

// Gives the state of the last value handed out.
LUMORA_AVX2 uint64_t fill15By16(uint64_t s0, int32_t* out, int32_t n)
{
    alignas(32) uint64_t states[16];
    states[0] = s0;
    for (int k = 1; k < 16; ++k)
        states[k] = mulMod(states[k - 1], Step1);
    __m256i state[4];
    for (int v = 0; v < 4; ++v)
        state[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(states + 4 * v));
    int32_t i = 0;
    for (;;) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), values8(state[0], state[1]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 8), values8(state[2], state[3]));
        i += 16;
        if (i + 16 > n)
            break;
        for (__m256i& s : state)
            s = advance16(s);
    }
    if (i == n)
        return uint64_t(_mm256_extract_epi64(state[3], 3));
    for (int v = 0; v < 4; ++v)
        _mm256_store_si256(reinterpret_cast<__m256i*>(states + 4 * v), advance16(state[v]));
    for (int k = 0; i < n; ++i, ++k)
        out[i] = value15(states[k]);
    return states[(n - 1) % 16];
}

#undef LUMORA_AVX2

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

} // namespace

void RandomRun::Fill15(int32_t* out, int32_t n)
{
    if (n <= 0)
        return;
    if (n >= 32 && hasAvx2()) {
        engine_.seed(uint32_t(fill15By16(engine_(), out, n)));
        return;
    }
    // Four states of the sequence in turn, two to a vector, each moved on
    // four steps a round: a 32 x 32-bit multiply a lane, the product folded
    // twice onto its low 31 bits (it never comes to the modulus itself).
    const uint64_t s0 = engine_();
    __m128i front = _mm_set_epi64x(int64_t(mulMod(Step1, s0)), int64_t(s0));
    __m128i back = _mm_set_epi64x(int64_t(mulMod(Step3, s0)), int64_t(mulMod(Step2, s0)));
    const __m128i step4 = _mm_set1_epi64x(int64_t(Step4));
    const __m128i low31 = _mm_set1_epi64x(int64_t(PrimeModulus));
    const __m128i low15 = _mm_set1_epi32(0x7FFF);
    const auto advance = [&](__m128i x) {
        const __m128i p = _mm_mul_epu32(x, step4);
        const __m128i r = _mm_add_epi64(_mm_and_si128(p, low31), _mm_srli_epi64(p, 31));
        return _mm_add_epi64(_mm_and_si128(r, low31), _mm_srli_epi64(r, 31));
    };
    uint64_t last = s0;
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 a = _mm_castsi128_ps(_mm_srli_epi64(front, 8));
        const __m128 b = _mm_castsi128_ps(_mm_srli_epi64(back, 8));
        const __m128i values = _mm_and_si128(_mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))), low15);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), values);
        if (i + 4 == n)
            last = uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(back, back)));
        front = advance(front);
        back = advance(back);
    }
    uint64_t rest[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rest), front);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rest + 2), back);
    for (int k = 0; i < n; ++i, ++k) {
        out[i] = value15(rest[k]);
        last = rest[k];
    }
    // The generator goes on from the last value handed out (a state of
    // 1 .. modulus - 1, which seeding keeps as it is).
    engine_.seed(uint32_t(last));
}

} // namespace platform
