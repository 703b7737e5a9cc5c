// One entry of the output channel catalogue: pass-through values of the engine's channel.
#include "results/COutputChannel.h"

#include "foundation/DataChannel.h"

namespace velmoraui {

// Answers questions about a channel by passing them to the engine channel that Init stores. Until
// Init has run, the getters give 0, false or an empty text instead of failing.
void COutputChannel::Init(std::shared_ptr<velmora::DataChannel> engineChannel, int32_t group) {
  engine_ = std::move(engineChannel);
  group_ = group;
}

int32_t COutputChannel::Index() const { return engine_ ? engine_->Index() : 0; }
bool COutputChannel::IsValid() const { return engine_ && engine_->IsVisible(); }
std::string COutputChannel::LongName() const { return engine_ ? engine_->LongName() : std::string(); }
std::string COutputChannel::ShortName() const { return engine_ ? engine_->ShortName() : std::string(); }
std::string COutputChannel::UnitsName() const {
  // A stated text wins even when it is empty, because the test asks whether one was set.
  if (statedUnits_) return *statedUnits_;
  return engine_ ? engine_->UnitsName() : std::string();
}
int32_t COutputChannel::UnitsType() const { return engine_ ? engine_->UnitsType() : 0; }

}  // namespace velmoraui
