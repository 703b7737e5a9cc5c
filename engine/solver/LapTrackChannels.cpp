// The track channels of the lap results table.
#include <cstdint>

#include "foundation/ChannelIndex.h"
#include "solver/LapChannels.h"
#include "solver/LapRows.h"
#include "track/Track.h"

namespace velmora::Lap {

namespace rows {

namespace {

/// The radius of a curvature [1/m]; a curvature of 0 stands for a straight.
double RadiusOf(double curvature) { return curvature != 0.0 ? 1.0 / curvature : kStraightRadius; }

}  // namespace

void WriteLapDistance(const Track& track, const LapCells& results, int32_t i) noexcept {
  Skipping([&] {
    results(ch::LDIS, i) = track.SegmentLength(i, eUCDistance_m) + results(ch::LDIS, track.PreviousSegment(i));
  });
}

void WriteTrackShape(const Track& track, const LapCells& results, int32_t i) noexcept {
  Skipping([&] { results(ch::TR_R, i) = RadiusOf(track.SegmentInvRadius(i, eUCDistance_m)); });
  Skipping([&] { results(ch::TR_B, i) = track.SegmentBanking(i); });
  Skipping([&] { results(ch::TR_G, i) = track.SegmentGradient(i); });
  Skipping([&] { results(ch::TR_Z, i) = track.SegmentZ(i, eUCDistance_m); });
  Skipping([&] { results(ch::TR_V, i) = RadiusOf(track.SegmentInvVerticalRadius(i, eUCDistance_m)); });
  Skipping([&] { results(ch::TR_EF, i) = track.SegmentEnergyFunction(i); });
  Skipping([&] { results(ch::TR_ED, i) = track.SegmentEnergyData(i); });
}

void WriteHeading(const Track& track, const LapCells& results, int32_t i) noexcept {
  Skipping([&] { results(ch::TR_H, i) = track.SegmentHeading(i); });
}

}  // namespace rows

void PreProcessTrackResults(const Track& track, LapResultsTable& results) {
  // The last segment's distance starts the sum of the first (its previous segment).
  rows::Skipping([&] { results(ch::LDIS, track.SegmentCount()) = 0.0; });
  int32_t upper = 0;
  rows::Skipping([&] { upper = results.UBound(2); });
  const rows::LapCells cells(results);
  for (int32_t i = 1; i <= upper; ++i) {
    rows::WriteLapDistance(track, cells, i);
    rows::WriteTrackShape(track, cells, i);
    rows::WriteHeading(track, cells, i);
  }
}

}  // namespace velmora::Lap
