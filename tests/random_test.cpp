// The one random generator: a 24-bit congruential sequence scaled into [0, 1).
#include "toolkit/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

// One full cycle visits every 24-bit state once: each draw is in [0, 1), and nothing repeats early.
TEST(Random, AFullCycleVisitsEveryValueOnceAndStaysBelowOne) {
  constexpr std::uint32_t kStates = 1u << 24;
  tk::Random random;
  random.seed(12345);
  std::vector<bool> seen(kStates, false);
  float largest = 0.0f;
  for (std::uint32_t i = 0; i < kStates; ++i) {
    const float x = random.next();
    ASSERT_GE(x, 0.0f);
    ASSERT_LT(x, 1.0f);
    const auto k = static_cast<std::uint32_t>(x * 16777216.0f);
    ASSERT_EQ(static_cast<float>(k) / 16777216.0f, x) << "not a whole multiple of 2^-24";
    ASSERT_FALSE(seen[k]) << "value repeated after " << i << " draws";
    seen[k] = true;
    if (x > largest) largest = x;
  }
  EXPECT_EQ(largest, 16777215.0f / 16777216.0f);
}

// The same seed gives the same draws; other seeds (also clock readings that differ in high bits) do not.
TEST(Random, EachSeedGivesItsOwnRepeatableSequence) {
  auto draws = [](std::uint32_t seed) {
    tk::Random random;
    random.seed(seed);
    std::array<float, 16> out{};
    for (float& x : out) x = random.next();
    return out;
  };
  EXPECT_EQ(draws(7), draws(7));
  EXPECT_NE(draws(7), draws(8));
  EXPECT_NE(draws(7), draws(7u + (1u << 24)));
  EXPECT_NE(draws(0), draws(1u << 31));
}

// A die made the game's way, Int(Rnd * 6) + 1, shows every face and nothing else, about evenly.
TEST(Random, DieFromDrawsShowsEveryFaceEvenly) {
  for (std::uint32_t seed : {0u, 1u, 2024u, 0xFFFFFFFFu}) {
    tk::Random random;
    random.seed(seed);
    std::array<int, 7> faces{};
    constexpr int kRolls = 6000;
    for (int i = 0; i < kRolls; ++i) {
      const int face = static_cast<int>(random.next() * 6) + 1;
      ASSERT_GE(face, 1);
      ASSERT_LE(face, 6);
      ++faces[face];
    }
    for (int face = 1; face <= 6; ++face) {
      EXPECT_GT(faces[face], kRolls / 6 * 8 / 10) << "seed " << seed << " face " << face;
      EXPECT_LT(faces[face], kRolls / 6 * 12 / 10) << "seed " << seed << " face " << face;
    }
  }
}

}  // namespace
