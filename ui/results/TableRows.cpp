/*
 * Picks the channels marked shown out of the catalogue and orders them by engine index, channels
 * of equal index staying in catalogue order.
 */
#include "results/TableRows.h"

#include <algorithm>

namespace velmoraui {

std::vector<std::shared_ptr<COutputChannel>> ShownChannelsByIndex(const COutputChannels& channels) {
  std::vector<std::shared_ptr<COutputChannel>> shown;
  for (const auto& channel : channels)
    if (channel->Status() == -1) shown.push_back(channel);
  std::stable_sort(shown.begin(), shown.end(),
                   [](const auto& a, const auto& b) { return a->Index() < b->Index(); });
  return shown;
}

}  // namespace velmoraui
