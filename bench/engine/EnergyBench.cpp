// Speed of the energy lookups the solver makes for every trial state: MGU torque from a 20 x 20 map,
// the MGU power loss from a 20 x 20 table, the store loss of the battery model and the generator limit.
// Each lookup benchmark also counts the heap allocations made inside its loop (expected: none); the
// read of the hybrid's text is measured too.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "AllocationCounter.h"
#include "powertrain/Energy.h"

namespace {

constexpr int32_t kSize = 20;

/// A hybrid with 20 x 20 torque maps and loss tables and a battery model.
std::unique_ptr<velmora::Energy> BuildHybrid() {
  auto e = std::make_unique<velmora::Energy>();
  velmora::Energy& x = *e;
  {
    platform::DoubleArray maps({0, kSize}, {0, kSize}, {0, 1});
    platform::DoubleArray loss({0, kSize}, {0, kSize});
    for (int32_t k = 0; k <= 1; ++k) {
      for (int32_t i = 1; i <= kSize; ++i) maps(i, 0, k) = 750.0 * i;
      for (int32_t j = 1; j <= kSize; ++j) maps(0, j, k) = (j - 1) / (kSize - 1.0);
      for (int32_t i = 1; i <= kSize; ++i)
        for (int32_t j = 1; j <= kSize; ++j) maps(i, j, k) = -40 + 12.0 * j + 0.5 * i + k;
    }
    for (int32_t i = 1; i <= kSize; ++i) loss(i, 0) = 750.0 * i;
    for (int32_t j = 1; j <= kSize; ++j) loss(0, j) = -200 + 400.0 * (j - 1) / (kSize - 1.0);
    for (int32_t i = 1; i <= kSize; ++i)
      for (int32_t j = 1; j <= kSize; ++j) loss(i, j) = 100.0 * i + 3.0 * j;
    x.SetMotorTorqueTablesMultiMap(velmora::eUCTorque_N_m, maps);
    x.SetMGUPowerLossTable(velmora::eUCTorque_N_m, velmora::eUCPower_W, loss);
    x.SetGeneratorTorqueTable(velmora::eUCTorque_N_m, [] {
      platform::DoubleArray g({0, kSize - 1}, {0, 1});
      for (int32_t k = 0; k < kSize; ++k) {
        g(k, 0) = 750.0 * (k + 1);
        g(k, 1) = -150 + 2.0 * k;
      }
      return g;
    }());
    platform::DoubleArray ocv({0, 1}, {0, 1});
    ocv(1, 0) = 1;
    ocv(0, 1) = 600;
    ocv(1, 1) = 800;
    x.SetUseBatteryModel(true);
    x.SetStoredEnergyMax(velmora::eUCEnergy_J, 4e6);
    x.SetBatteryInternalResistance(0.05);
    x.SetBatteryOpenVoltageTable(velmora::eUCVoltage_V, ocv);
    platform::DoubleArray bl({0, kSize}, {0, 2});
    bl(0, 2) = 1;
    for (int32_t i = 1; i <= kSize; ++i) {
      bl(i, 0) = 50.0 * (i - 1);
      bl(i, 1) = 4.0 * i * i;
      bl(i, 2) = 3.5 * i * i;
    }
    x.SetBatteryChargePowerLossTable(velmora::eUCCurrent_A, velmora::eUCPower_W, bl);
    x.SetBatteryDischargePowerLossTable(velmora::eUCCurrent_A, velmora::eUCPower_W, bl);
    x.SetPowertrainType(velmora::ePowertrainFullMotorGenerator);
    x.Refresh();
  }
  return e;
}

const velmora::Energy& Hybrid() {
  static const std::unique_ptr<velmora::Energy> e = BuildHybrid();
  return *e;
}

/// Speeds and throttles spread over the map so that the searches stop at different places.
constexpr double kRpm[] = {1200, 5300, 9800, 14600};
constexpr double kThrottle[] = {0.07, 0.41, 0.77, 0.98};
constexpr double kTorque[] = {-120, -15, 60, 185};
constexpr double kPower[] = {-80000, -5000, 30000, 120000};

template <class Lookup>
void RunCounted(benchmark::State& state, Lookup lookup) {
  std::size_t n = 0;
  const std::size_t before = allocation_counter::Count();
  for (auto _ : state) {
    benchmark::DoNotOptimize(lookup(n));
    ++n;
  }
  state.counters["allocs_per_call"] =
      benchmark::Counter(static_cast<double>(allocation_counter::Count() - before) / static_cast<double>(n ? n : 1));
}

void BM_FindMotorTorque(benchmark::State& state) {
  const velmora::Energy& e = Hybrid();
  RunCounted(state, [&](std::size_t n) { return e.FindMotorTorque(static_cast<int32_t>(n & 1), kRpm[n & 3], kThrottle[(n >> 2) & 3]); });
}
BENCHMARK(BM_FindMotorTorque);

void BM_FindMotorThrottle(benchmark::State& state) {
  const velmora::Energy& e = Hybrid();
  RunCounted(state, [&](std::size_t n) { return e.FindMotorThrottle(0, kRpm[n & 3], kTorque[(n >> 2) & 3] + 60); });
}
BENCHMARK(BM_FindMotorThrottle);

void BM_FindMGUPowerLoss(benchmark::State& state) {
  const velmora::Energy& e = Hybrid();
  RunCounted(state, [&](std::size_t n) { return e.FindMGUPowerLoss(kRpm[n & 3], kTorque[(n >> 2) & 3]); });
}
BENCHMARK(BM_FindMGUPowerLoss);

void BM_FindBatteryPowerLoss(benchmark::State& state) {
  const velmora::Energy& e = Hybrid();
  RunCounted(state, [&](std::size_t n) {
    double v = 0, i = 0;
    return e.FindBatteryPowerLoss(kPower[n & 3], 1.5e6 + 1e5 * static_cast<double>((n >> 2) & 3), v, i);
  });
}
BENCHMARK(BM_FindBatteryPowerLoss);

void BM_FindGeneratorTorqueLimit(benchmark::State& state) {
  const velmora::Energy& e = Hybrid();
  RunCounted(state, [&](std::size_t n) { return e.FindGeneratorTorqueLimit(kRpm[n & 3]); });
}
BENCHMARK(BM_FindGeneratorTorqueLimit);

/// Reading the hybrid's text (the State let of a file read).
void BM_EnergyStateRead(benchmark::State& state) {
  const std::string text = Hybrid().State();
  velmora::Energy read;
  for (auto _ : state) read.SetState(text);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_EnergyStateRead)->Unit(benchmark::kMicrosecond);

}  // namespace
