// Speed of the track on the lap solver's road: cutting a 5 km circuit into 5000 segments, and walking
// every segment's queries around the lap as the solver and the energy model do; and reading track
// texts of the current and of the oldest layout.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "EventFiles.h"
#include "track/Track.h"

namespace {

// The 5 km stadium circuit of the tests, at 1 m resolution.
void BuildCircuit(velmora::Track& track) { testing_support::event_files::BuildCircuit(track, 5000); }

void BM_RefreshFiveKilometresAtOneMetre(benchmark::State& state) {
  velmora::Track track;
  BuildCircuit(track);
  for (auto _ : state) {
    track.Refresh();
    benchmark::DoNotOptimize(track.SegmentCount());
  }
  state.counters["segments"] = track.SegmentCount();
}
BENCHMARK(BM_RefreshFiveKilometresAtOneMetre)->Unit(benchmark::kMillisecond);

// One lap forwards and one backwards, asking each segment what the solver, the energy model and the
// powertrain ask of it.
void BM_WalkSegmentQueries(benchmark::State& state) {
  velmora::Track track;
  BuildCircuit(track);
  track.Refresh();
  const int32_t n = track.SegmentCount();
  for (auto _ : state) {
    double sum = 0;
    int32_t s = track.StartSegmentIndex();
    for (int32_t k = 0; k < n; ++k) {
      sum += track.SegmentLength(s) + track.SegmentInvRadius(s) + track.SegmentInvVerticalRadius(s) +
             track.SegmentBanking(s) + track.SegmentGradient(s) + track.SegmentHeading(s) + track.SegmentZ(s) +
             track.SegmentX(s) + track.SegmentY(s) + track.SegmentDirection(s) + track.SegmentWindSpeed(s) +
             track.SegmentWindDirection(s) + track.SegmentGripModifierLocal(s) + track.SegmentOffsetCx(s) +
             track.SegmentOffsetCzF(s) + track.SegmentOffsetCzR(s) + track.SegmentEnergyData(s) +
             track.SegmentGear(s) + track.SegmentEngineMap(s) + track.SegmentEnergyFunction(s) +
             track.SegmentDistance(s);
      s = track.NextSegment(s);
    }
    for (int32_t k = 0; k < n; ++k) {
      sum += track.SegmentLength(s) + track.SegmentInvRadius(s);
      s = track.PreviousSegment(s);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["segments"] = n;
}
BENCHMARK(BM_WalkSegmentQueries)->Unit(benchmark::kMicrosecond);

// The apex search from every segment of the lap (each search walks to the next corner's peak).
void BM_ApexSearchFromEverySegment(benchmark::State& state) {
  velmora::Track track;
  BuildCircuit(track);
  track.Refresh();
  const int32_t n = track.SegmentCount();
  for (auto _ : state) {
    int64_t sum = 0;
    for (int32_t s = 1; s <= n; ++s) sum += track.FindApexSegment(s);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ApexSearchFromEverySegment)->Unit(benchmark::kMillisecond);

// A track text of `n` elements with every column in use (the current layout).
std::string TrackText(int32_t n) {
  platform::DoubleArray table(platform::Bounds{0, n - 1}, platform::Bounds{0, 15});
  for (int32_t r = 0; r < n; ++r) {
    const double a = 6.283185307 * (r + 1) / n;
    table(r, velmora::Track::eColX) = 800 * std::sin(a);
    table(r, velmora::Track::eColY) = 800 - 800 * std::cos(a);
    table(r, velmora::Track::eColRadius) = 800;
    table(r, velmora::Track::eColGrip) = 0.97;
    for (int32_t k = 6; k < 16; ++k) table(r, k) = 0.125 * k + r % 7;
  }
  velmora::Track track;
  track.SetElementDataTable(table);
  track.SetDescription("bench circuit");
  return track.State();
}

void BM_ReadTrackText(benchmark::State& state) {
  const std::string text = TrackText(static_cast<int32_t>(state.range(0)));
  velmora::Track track;
  for (auto _ : state) {
    track.SetState(text);
    benchmark::DoNotOptimize(track.ElementCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadTrackText)->Arg(60)->Arg(5000)->Unit(benchmark::kMillisecond);

// The oldest layout names one field per element ("TABLE 1" ... "TABLE n").
void BM_ReadOldestTrackLayout(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  std::string text = "[DEC SEP]\t.\r\n[FILEVERSION]\tTRACK 2.0\r\n[DESCRIPTION]\tbench\r\n[TABLE COUNT]\t" +
                     std::to_string(n) + "\r\n";
  for (int32_t i = 1; i <= n; ++i)
    text += "[TABLE " + std::to_string(i) + "]\t" + std::to_string(i * 10) + "\t" + std::to_string(i % 50) +
            "\t0.5\t120\t2\t98\r\n";
  velmora::Track track;
  for (auto _ : state) {
    track.SetState(text);
    benchmark::DoNotOptimize(track.ElementCount());
  }
}
BENCHMARK(BM_ReadOldestTrackLayout)->Arg(60)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
