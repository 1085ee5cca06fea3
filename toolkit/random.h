// The one random generator: uniform single-precision numbers in [0, 1).
#pragma once

#include <cstdint>

namespace tk {

class Random {
 public:
  void seed(std::uint32_t seed);
  // Each call gives the next number; k / 2^24 for a whole k, so it is exact in a float and never 1.
  float next();

 private:
  std::uint32_t state_ = 0x50000;
};

}  // namespace tk
