// The engine's 298 channels and a channel catalogue built on them, with no project folder: what the
// results benchmarks display and read results through.
#pragma once

#include <string>

#include "foundation/DataChannels.h"
#include "foundation/UnitsConverter.h"
#include "results/COutputChannels.h"

namespace bench_ui {

struct Catalogue {
  Catalogue() : engine(velmora::ChannelEnvironment{&units, [] { return 4; }, [] { return std::string("/tmp/"); }}) {
    velmora::MDataChannels::Init(engine);
    catalogue.Init(engine);
  }
  velmora::UnitsConverter units;
  velmora::DataChannels engine;
  velmoraui::COutputChannels catalogue{units, [] { return std::string(); }};
};

}  // namespace bench_ui
