#pragma once

#include <cstdint>

namespace vtme::art {

// Xorshift32: tiny and defined bit for bit, so the art comes out the same on every
// machine and with every standard library (std distributions are not portable).
class Prng
{
public:
    explicit Prng(uint32_t seed) : mState(seed != 0 ? seed : 0x9E3779B9u) {}

    uint32_t next()
    {
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        return mState;
    }

    // Uniform in [0, n) for small n; the modulo bias is irrelevant for art.
    int below(int n) { return n > 0 ? static_cast<int>(next() % static_cast<uint32_t>(n)) : 0; }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }

private:
    uint32_t mState;
};

} // namespace vtme::art
