#include "toolkit/random.h"

namespace tk {

namespace {
constexpr std::uint32_t kMask = 0xFFFFFF;  // 24 bits: every state divided by 2^24 is exact in a float
}

void Random::seed(std::uint32_t seed) {
  // Folding the high bytes in keeps seeds that differ only above bit 23 (clock readings) apart.
  state_ = (seed ^ (seed >> 8) ^ (seed >> 16)) & kMask;
}

float Random::next() {
  // Full period: the multiplier is 1 mod 4 and the increment odd, so all 2^24 states come once per cycle.
  state_ = (state_ * 1140671485u + 12820163u) & kMask;
  return static_cast<float>(state_) / 16777216.0f;
}

}  // namespace tk
