// A pseudo-random sequence of uniform values in [0, 1) that can be restarted on its fixed seed, so
// that a computation drawing from it gives the same result on every run and on every machine.
#pragma once

#include <cstdint>
#include <random>

namespace platform {

class RandomSequence {
public:
  /// The seed every sequence starts from unless given another.
  static constexpr std::uint32_t kFixedSeed = 5489u;

  explicit RandomSequence(std::uint32_t seed = kFixedSeed) : seed_(seed), engine_(seed) {}

  /// Starts the sequence again from its seed.
  void Restart() { engine_.seed(seed_); }
  /// The next value, uniform in [0, 1), with 53 random bits (the same on every standard library).
  double Next();

private:
  std::uint32_t seed_;
  std::mt19937 engine_;
};

}  // namespace platform
