// DataChannels: the channel catalogue's collection (creation order plus a key per index), imported
// channels and the channel list file.
#include "foundation/DataChannels.h"

#include <utility>

#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "utilities/CFile.h"

namespace velmora {

namespace {

/// Error number of a key that the collection already holds.
constexpr int32_t kDuplicateKey = 457;

char FoldAscii(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualIgnoringCase(const std::string& a, const std::string& b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

/// "IMP_" and the ordinal of an imported channel in at least two digits.
std::string ImportedShortName(int32_t ordinal) {
  std::string digits = std::to_string(ordinal);
  if (ordinal >= 0 && ordinal < 10) digits.insert(0, 1, '0');
  return "IMP_" + digits;
}

}  // namespace

DataChannels::DataChannels(ChannelEnvironment environment)
    : environment_(std::make_shared<const ChannelEnvironment>(std::move(environment))) {}

std::shared_ptr<DataChannel> DataChannels::CreateChannel(int32_t anChanIdx, const std::string& asLongName,
                                                         const std::string& asShortName, int32_t anFundUnits,
                                                         int32_t anValidModes, bool abIsImported) {
  auto channel = std::make_shared<DataChannel>(environment_);
  int32_t index = anChanIdx;
  std::string shortName = asShortName;
  if (abIsImported) {
    // Behind the channels already there, stepping past indices still held, so that removing one
    // imported channel and adding another never collides.
    index = static_cast<int32_t>(channels_.size()) + 1;
    while (byKey_.count(index) != 0) ++index;
    shortName = ImportedShortName(index - kBuiltInCount);
  }
  channel->Define(asLongName, shortName, index, anFundUnits, anValidModes);

  const int32_t key = channel->Index();
  if (byKey_.count(key) != 0)
    platform::Raise(kDuplicateKey, "DataChannels.CreateChannel",
                    "This key is already associated with an element of this collection");
  channels_.push_back(channel);
  byKey_.emplace(key, channel);
  return channel;
}

void DataChannels::ExportChannelNames(const std::string& asFilePath) const {
  try {
    const std::string path = asFilePath.empty() ? environment_->diagnosticsFolder() + kChannelListFileName : asFilePath;
    bku::CFile file;
    const std::string folder = file.ParseFileDir(path);
    if (!folder.empty()) file.DirMake(folder);

    // The whole list is built first and then replaces the file in one step: a failure part way
    // (a built-in channel missing, a units class the converter refuses) leaves the old file intact.
    std::string text;
    text.reserve(static_cast<std::size_t>(kBuiltInCount) * 56);
    for (int32_t i = 1; i <= Count(); ++i) {
      const std::shared_ptr<DataChannel> channel = Item(i);
      text += std::to_string(i);
      text += ",\"";
      text += channel->LongName();
      text += "\",\"";
      text += channel->ShortName();
      text += "\",\"";
      text += channel->UnitsName();
      text += "\"\r\n";
    }
    platform::WriteFileAtomically(path, platform::Utf8ToCp1252(text));
  } catch (...) {
    platform::Reraise("Channels.ExportChannelNames");
  }
}

std::shared_ptr<DataChannel> DataChannels::Item(const platform::Variant& avChanIndexOrName) const {
  const auto found = byKey_.find(KeyOf(avChanIndexOrName));
  if (found == byKey_.end()) platform::Raise(platform::err::kInvalidProcedureCall, "DataChannels.Item");
  return found->second;
}

void DataChannels::RemoveChannel(const platform::Variant& avChanIndexOrName) {
  const auto found = byKey_.find(KeyOf(avChanIndexOrName));
  if (found == byKey_.end()) platform::Raise(platform::err::kInvalidProcedureCall, "DataChannels.RemoveChannel");
  for (auto it = channels_.begin(); it != channels_.end(); ++it) {
    if (*it == found->second) {
      channels_.erase(it);
      break;
    }
  }
  byKey_.erase(found);
}

int32_t DataChannels::IndexFromShortName(const std::string& asShortName) const {
  for (const auto& channel : channels_)
    if (EqualIgnoringCase(channel->ShortName(), asShortName)) return channel->Index();
  return 0;
}

int32_t DataChannels::KeyOf(const platform::Variant& avChanIndexOrName) const {
  if (avChanIndexOrName.IsNumeric()) return avChanIndexOrName.ToLong();
  return IndexFromShortName(avChanIndexOrName.ToString());
}

}  // namespace velmora
