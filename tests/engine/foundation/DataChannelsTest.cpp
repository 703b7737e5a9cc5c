// Tests of the channel catalogue: every built-in channel against the expected channel list, look-up,
// visibility, imported channels, removal and the writing of "channels.txt".
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "foundation/DataChannels.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"

namespace velmora {
namespace {

using testing_support::ReadBytes;
using testing_support::ScratchFolder;
using testing_support::WriteBytes;

/// The channel list the engine writes with the default display units.
std::string ExpectedChannelList() {
  // Found relative to this source file, so the test does not depend on the current folder.
  const auto path = std::filesystem::path(__FILE__).parent_path() / "data" / "channels-expected.txt";
  const std::string bytes = ReadBytes(path.string());
  // An empty result is reported as a missing fixture, because the later comparison would show just
  // a mismatch against nothing. The failure is not fatal: the function has to return a string, and
  // ASSERT macros need a void function.
  if (bytes.empty()) ADD_FAILURE() << "fixture missing: " << path;
  return bytes;
}

// One parsed line of the channel list, with the texts stored without their quotes.
struct ListedChannel {
  int32_t index;
  std::string longName;
  std::string shortName;
  std::string unitsName;
};

/// The lines of a channel list: index, then three quoted texts.
std::vector<ListedChannel> ParseChannelList(const std::string& bytes) {
  std::vector<ListedChannel> channels;
  std::size_t start = 0;
  while (start < bytes.size()) {
    // A line ends at CR LF, and the last one needs it too.
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "line without CR LF at offset " << start;
      // Stopping here matters: npos + 2 would wrap around to 1, and the loop would start again
      // near the beginning of the text.
      break;
    }
    const std::string line = bytes.substr(start, end - start);
    start = end + 2;
    // The index ends at the first comma. Later commas do not matter, since the texts are split at
    // the quotes around them.
    const std::size_t comma = line.find(',');
    std::vector<std::string> texts;
    std::string rest = line.substr(comma + 1);
    EXPECT_TRUE(rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') << line;
    // With the outer quotes gone, what remains of 2,"Speed","SP","kph" is Speed","SP","kph, which
    // the loop below cuts at the three characters quote, comma, quote.
    rest = rest.substr(1, rest.size() - 2);
    for (std::size_t p = 0;;) {
      const std::size_t q = rest.find("\",\"", p);
      texts.push_back(rest.substr(p, q == std::string::npos ? std::string::npos : q - p));
      if (q == std::string::npos) break;
      // Skips the three characters of the separator.
      p = q + 3;
    }
    EXPECT_EQ(texts.size(), 3u) << line;
    // Guarantees three elements for the line below, even when the check above has just reported a
    // different number.
    texts.resize(3);
    channels.push_back({std::stoi(line.substr(0, comma)), texts[0], texts[1], texts[2]});
  }
  return channels;
}

/// Inclusive index ranges.
using Ranges = std::vector<std::pair<int32_t, int32_t>>;

/// The units class of every built-in channel, as index ranges per class.
const std::vector<std::pair<EUnitsClass, Ranges>> kIndicesByClass = {
    {eUCScalar_0dp, {{6, 6}, {9, 9}, {16, 17}, {33, 34}, {39, 40}, {44, 44}, {49, 49}, {258, 258}, {263, 268}}},
    {eUCScalar_2dp, {{146, 146}, {180, 185}, {259, 259}}},
    {eUCScalar_3dp, {{7, 7}, {72, 76}, {111, 116}}},
    {eUCScalar_percent, {{11, 11}, {15, 15}, {18, 18}, {22, 22}, {77, 77}, {121, 121}, {247, 248}, {261, 262}}},
    {eUCAcceleration, {{3, 5}}},
    {eUCAngle,
     {{50, 61}, {66, 67}, {88, 95}, {131, 139}, {149, 152}, {186, 189}, {252, 252}, {254, 255}, {272, 274},
      {278, 280}, {284, 286}, {290, 292}, {296, 298}}},
    {eUCDisplacement,
     {{62, 65}, {70, 71}, {78, 87}, {96, 109}, {122, 129}, {140, 145}, {153, 163}, {269, 271}, {275, 277},
      {281, 283}, {287, 289}, {293, 295}}},
    {eUCCurrent, {{24, 24}}},
    {eUCDistance, {{251, 251}, {253, 253}, {256, 257}}},
    {eUCEnergy, {{13, 13}, {21, 21}, {32, 32}}},
    {eUCForce, {{10, 10}, {68, 69}, {164, 175}, {190, 246}, {260, 260}}},
    {eUCMass, {{19, 19}}},
    {eUCMassFlowRate, {{20, 20}}},
    {eUCPower, {{14, 14}, {25, 27}, {35, 35}, {42, 42}, {48, 48}}},
    {eUCPressure, {{45, 46}}},
    {eUCSpeed, {{2, 2}, {130, 130}, {147, 148}}},
    {eUCTime, {{1, 1}, {8, 8}, {37, 38}, {249, 250}}},
    {eUCTorque, {{12, 12}, {28, 31}, {36, 36}, {41, 41}, {43, 43}, {47, 47}, {110, 110}, {117, 120}, {176, 179}}},
    {eUCVoltage, {{23, 23}}},
};

/// The channels that carry data in the lap simulation only; all others also in the steady-state sweep.
const Ranges kLapOnlyIndices = {{1, 1},     {6, 49},    {110, 116}, {120, 120}, {129, 139}, {146, 146}, {153, 159},
                                {164, 179}, {186, 189}, {192, 207}, {249, 251}, {260, 260}, {265, 268}};

// Tells whether an index falls in one of the ranges, both ends included, so a range such as {120,
// 120} stands for a single channel.
bool InRanges(const Ranges& ranges, int32_t index) {
  for (const auto& [first, last] : ranges)
    if (index >= first && index <= last) return true;
  return false;
}

/// Runs `action` and returns the error it raised (number 0 when it raised none).
template <class Action>
platform::Error RaisedBy(Action&& action) {
  // The error is returned as a value, so a test can check its number and its source after the
  // call. When nothing is raised the number is 0, which none of the expected errors use.
  try {
    action();
  } catch (const platform::Error& e) {
    return e;
  }
  return platform::Error(0, "", "nothing raised");
}

/// An empty catalogue on a default converter, run mode 4 and a scratch diagnostics folder.
class ChannelsTest : public ::testing::Test {
protected:
  // The catalogue is built from an environment that points back into this fixture, so the members
  // it refers to are declared before it and are destroyed after it.
  ChannelsTest() : channels_(Environment()) {}

  ChannelEnvironment Environment() {
    ChannelEnvironment environment;
    // A pointer to the fixture's converter rather than a copy, so a display unit changed in a test
    // reaches the existing channels.
    environment.units = &units_;
    // Read at the time of the call, so a test may assign runMode_ and see the effect without
    // creating the channels again.
    environment.runMode = [this] { return runMode_; };
    environment.diagnosticsFolder = [this] { return diagnostics_.Path(); };
    return environment;
  }

  std::string ChannelListPath() const { return diagnostics_.File("channels.txt"); }

  UnitsConverter units_;
  int32_t runMode_ = kRunModeLap;
  ScratchFolder diagnostics_;
  DataChannels channels_;
};

/// The catalogue after start-up: the built-in channels created.
class BuiltInChannelsTest : public ChannelsTest {
protected:
  // The base class has already built the empty catalogue when this body runs, which is what Init
  // needs: a second run on the same catalogue fails.
  BuiltInChannelsTest() { MDataChannels::Init(channels_); }
};

TEST_F(BuiltInChannelsTest, WritesTheChannelListInIndexOrderByteForByte) {
  // Imported channels are not part of the list.
  channels_.CreateChannel(0, "Logged speed", "", eUCSpeed, kRunModeLap, true);
  channels_.CreateChannel(0, "Logged rpm", "", eUCScalar_0dp, kRunModeLap, true);
  channels_.ExportChannelNames();
  // The whole file is compared, so order, quoting, line ends and the absence of the two imported
  // channels are all checked at once.
  EXPECT_EQ(ReadBytes(ChannelListPath()), ExpectedChannelList());
}

TEST_F(BuiltInChannelsTest, EveryChannelHasTheListedIndexNamesAndUnits) {
  const std::vector<ListedChannel> listed = ParseChannelList(ExpectedChannelList());
  // Fatal, because the loop below takes its expected values from this list and a short one would
  // leave channels unchecked.
  ASSERT_EQ(listed.size(), 298u);
  EXPECT_EQ(channels_.Count(), 298);
  EXPECT_EQ(channels_.NewEnum().size(), 298u);
  for (std::size_t n = 0; n < listed.size(); ++n) {
    const ListedChannel& expected = listed[n];
    SCOPED_TRACE("index " + std::to_string(expected.index));
    // The list is in index order without gaps, so entry n belongs to index n + 1.
    EXPECT_EQ(expected.index, static_cast<int32_t>(n) + 1);
    const auto channel = channels_.Item(expected.index);
    EXPECT_EQ(channel->Index(), expected.index);
    EXPECT_EQ(channel->LongName(), expected.longName);
    EXPECT_EQ(channel->ShortName(), expected.shortName);
    EXPECT_EQ(channel->UnitsName(), expected.unitsName);
    // Short names are unique keys: the name leads back to the same channel.
    EXPECT_EQ(channels_.Item(expected.shortName), channel);
  }
}

TEST_F(BuiltInChannelsTest, EveryChannelHasItsUnitsClass) {
  // Collects the indices met in the table of classes. If 298 different ones were seen and they run
  // from 1 to 298, none is missing, so the table above covers the whole catalogue.
  std::set<int32_t> seen;
  for (const auto& [unitsClass, ranges] : kIndicesByClass) {
    for (const auto& [first, last] : ranges) {
      for (int32_t index = first; index <= last; ++index) {
        // The insertion reports false for an index that is already in the set, which means two
        // classes claim the same channel.
        EXPECT_TRUE(seen.insert(index).second) << "index " << index << " listed twice";
        EXPECT_EQ(channels_.Item(index)->UnitsType(), unitsClass) << "index " << index;
      }
    }
  }
  EXPECT_EQ(seen.size(), 298u);
  EXPECT_EQ(*seen.begin(), 1);
  EXPECT_EQ(*seen.rbegin(), 298);
}

TEST_F(BuiltInChannelsTest, VisibilityIsTheRunModeAndTheValidModesInCommon) {
  // Lap-only channels have valid modes 4, all others 6.
  const int32_t runModes[] = {kRunModeLap, kRunModeSteadyState, 0, 1, 6};
  for (const int32_t runMode : runModes) {
    // The channels stay as they are; only the answer of the run mode callback changes.
    runMode_ = runMode;
    int visible = 0;
    for (int32_t index = 1; index <= 298; ++index) {
      const int32_t validModes = InRanges(kLapOnlyIndices, index) ? 4 : 6;
      // A channel is visible when the two values share a bit. Run mode 2 meets 6 but not 4, run
      // mode 4 meets both, and run modes 0 and 1 meet neither.
      const bool expected = (runMode & validModes) != 0;
      EXPECT_EQ(channels_.Item(index)->IsVisible(), expected) << "run mode " << runMode << ", index " << index;
      visible += expected ? 1 : 0;
    }
    if (runMode == kRunModeSteadyState) {
      // The lap-only ranges add up to 116 channels, and 298 - 116 = 182. This fixed number guards
      // the table itself, from which the expectation in the loop is taken.
      EXPECT_EQ(visible, 182);
    }
  }
}

TEST_F(BuiltInChannelsTest, EnumeratesInCreationOrder) {
  const auto& all = channels_.NewEnum();
  ASSERT_EQ(all.size(), 298u);
  // Group by group as created at start-up, not by index: the first channel of every group, and the last.
  const std::pair<std::size_t, int32_t> anchors[] = {{0, 74},    {1, 75},    {2, 72},    {24, 62},  {33, 208},
                                                     {47, 4},    {51, 1},    {52, 251},  {53, 6},   {77, 21},
                                                     {106, 64},  {182, 186}, {190, 70},  {245, 254}, {253, 117},
                                                     {257, 260}, {268, 269}, {297, 298}};
  for (const auto& [position, index] : anchors) EXPECT_EQ(all[position]->Index(), index) << "position " << position;
  std::size_t n = 0;
  // Iterating over the catalogue must give the same channel objects in the same order as NewEnum.
  for (const auto& channel : channels_) EXPECT_EQ(channel, all[n++]);
  EXPECT_EQ(n, 298u);
}

TEST_F(BuiltInChannelsTest, ItemFindsByIndexNumericTextOrShortNameIgnoringCase) {
  // Fractions are rounded to the nearest index, and halves go to the even one, so both 1.5 and 2.5
  // find channel 2. The text "2" is taken as an index, not as a short name.
  const platform::Variant keys[] = {2, "2", "sp", "SP", "Sp", 2.0, 2.4, 1.5, 2.5};
  for (const auto& key : keys) EXPECT_EQ(channels_.Item(key)->ShortName(), "SP") << key.ToString();
  EXPECT_EQ(channels_.Item("%f_za")->Index(), 77);
  EXPECT_EQ(channels_.Item("l/d")->Index(), 76);
}

TEST_F(BuiltInChannelsTest, ItemAndRemoveOfAnUnknownChannelFailWithNotFound) {
  // Takes the indices on either side of the valid range, a negative one, two texts that match
  // nothing, and the name that the first import would get but that does not exist yet.
  const platform::Variant keys[] = {0, 299, -1, "", "nosuch", "IMP_01"};
  for (const auto& key : keys) {
    EXPECT_EQ(RaisedBy([&] { channels_.Item(key); }).Number(), 5) << key.ToString();
    EXPECT_EQ(RaisedBy([&] { channels_.RemoveChannel(key); }).Number(), 5) << key.ToString();
  }
  // The failed removals must have left the catalogue complete.
  EXPECT_EQ(channels_.NewEnum().size(), 298u);
}

TEST_F(BuiltInChannelsTest, ImportedChannelsFollowTheBuiltInOnes) {
  std::vector<std::shared_ptr<DataChannel>> imported;
  // The calls pass index 5 and the name SP, both held by built-in channels, so an import that used
  // either of them would collide.
  for (int n = 1; n <= 11; ++n)
    imported.push_back(
        channels_.CreateChannel(5, "Logged " + std::to_string(n), "SP", eUCSpeed, kRunModeLap, true));
  // The index and short-name arguments are ignored; the rest is kept.
  EXPECT_EQ(imported[0]->Index(), 299);
  EXPECT_EQ(imported[0]->ShortName(), "IMP_01");
  EXPECT_EQ(imported[0]->LongName(), "Logged 1");
  EXPECT_EQ(imported[0]->UnitsType(), eUCSpeed);
  EXPECT_EQ(imported[8]->ShortName(), "IMP_09");
  // The tenth import shows that the number in the name is padded to two digits: IMP_09 is followed
  // by IMP_10.
  EXPECT_EQ(imported[9]->Index(), 308);
  EXPECT_EQ(imported[9]->ShortName(), "IMP_10");
  EXPECT_EQ(imported[10]->Index(), 309);
  EXPECT_EQ(imported[10]->ShortName(), "IMP_11");
  // The count covers the built-in channels and does not grow with imports, while the enumeration
  // holds all 309.
  EXPECT_EQ(channels_.Count(), 298);
  EXPECT_EQ(channels_.NewEnum().size(), 309u);
  EXPECT_EQ(channels_.Item("imp_10"), imported[9]);
  EXPECT_EQ(channels_.Item(299), imported[0]);
  // The name passed to the imports did not take over the built-in entry.
  EXPECT_EQ(channels_.Item("SP")->Index(), 2);
  EXPECT_EQ(channels_.NewEnum().back(), imported[10]);
}

TEST_F(BuiltInChannelsTest, AnImportAfterARemovalTakesAFreeIndex) {
  for (int n = 0; n < 3; ++n) channels_.CreateChannel(0, "Logged", "", eUCForce, kRunModeLap, true);  // 299 to 301
  channels_.RemoveChannel("IMP_02");
  // 300 channels remain and 301 is still held: the next free index above is taken.
  const auto afterMiddleRemoved = channels_.CreateChannel(0, "Logged", "", eUCForce, kRunModeLap, true);
  EXPECT_EQ(afterMiddleRemoved->Index(), 302);
  // The number in the name comes from the index and not from a count of imports: 302 - 298 = 4.
  EXPECT_EQ(afterMiddleRemoved->ShortName(), "IMP_04");
  EXPECT_EQ(channels_.Item(301)->ShortName(), "IMP_03");

  // A built-in channel removed: 298 + 3 channels, so 302 would be next; it is held, 303 is free.
  channels_.RemoveChannel(5);
  const auto afterBuiltInRemoved = channels_.CreateChannel(0, "Logged", "", eUCForce, kRunModeLap, true);
  EXPECT_EQ(afterBuiltInRemoved->Index(), 303);
  EXPECT_EQ(afterBuiltInRemoved->ShortName(), "IMP_05");

  // With fewer channels left, a freed index is taken again: 297 + 2 channels, so 300.
  channels_.RemoveChannel(303);
  channels_.RemoveChannel("imp_04");
  const auto reused = channels_.CreateChannel(0, "Logged", "", eUCForce, kRunModeLap, true);
  EXPECT_EQ(reused->Index(), 300);
  EXPECT_EQ(reused->ShortName(), "IMP_02");
  // One built-in channel is gone, and the imports left are 299, 300 and 301.
  EXPECT_EQ(channels_.NewEnum().size(), 297u + 3);
}

TEST_F(BuiltInChannelsTest, AnIndexAlreadyInUseIsRefusedAndNothingIsAdded) {
  const platform::Error error =
      RaisedBy([&] { channels_.CreateChannel(2, "Speed again", "SP2", eUCSpeed, kRunModeLap); });
  EXPECT_EQ(error.Number(), 457);
  // A refused channel must leave no trace: the number of channels is the same, index 2 keeps its
  // old name, and the new short name finds nothing.
  EXPECT_EQ(channels_.NewEnum().size(), 298u);
  EXPECT_EQ(channels_.Item(2)->LongName(), "Speed");
  EXPECT_EQ(RaisedBy([&] { channels_.Item("SP2"); }).Number(), 5);
}

TEST_F(BuiltInChannelsTest, StartingTwiceFailsWithTheStartUpSource) {
  // The built-in indices are already taken, so the second start fails like any duplicate index.
  // The source names the start-up routine, though the refusal comes from creating a channel.
  const platform::Error error = RaisedBy([&] { MDataChannels::Init(channels_); });
  EXPECT_EQ(error.Number(), 457);
  EXPECT_EQ(error.Source(), "MDataChannels.Init");
  EXPECT_EQ(channels_.NewEnum().size(), 298u);
}

TEST_F(BuiltInChannelsTest, RemovedChannelIsGoneAndTheOthersStay) {
  // Removal accepts a short name in any case, like the look-up. The checks below make sure that
  // both ways to the channel are closed, by index and by name.
  channels_.RemoveChannel("ay");
  EXPECT_EQ(RaisedBy([&] { channels_.Item(3); }).Number(), 5);
  EXPECT_EQ(RaisedBy([&] { channels_.Item("AY"); }).Number(), 5);
  EXPECT_EQ(channels_.NewEnum().size(), 297u);
  for (const auto& channel : channels_) EXPECT_NE(channel->Index(), 3);
  EXPECT_EQ(channels_.Item(4)->ShortName(), "AX");
  EXPECT_EQ(channels_.Item(5)->ShortName(), "AC");
  // Still 298 after a removal, so this count must not be used as the number of channels present;
  // the enumeration gives 297.
  EXPECT_EQ(channels_.Count(), 298);
}

TEST_F(BuiltInChannelsTest, UnitsNameFollowsTheUsersDisplayUnit) {
  EXPECT_EQ(channels_.Item("SP")->UnitsName(), "kph");
  // No channel is touched here: the name of the unit is looked up from the converter when it is
  // asked for, so existing channels follow the change.
  units_.SetUnits(eUCSpeed, eUCSpeed_mph);
  EXPECT_EQ(channels_.Item("SP")->UnitsName(), "mph");
  EXPECT_EQ(channels_.Item("SPW")->UnitsName(), "mph");
  channels_.ExportChannelNames();
  const std::string list = ReadBytes(ChannelListPath());
  // The line end in front anchors the index, as otherwise the text could also match the end of a
  // longer index such as 12.
  EXPECT_NE(list.find("\r\n2,\"Speed\",\"SP\",\"mph\"\r\n"), std::string::npos);
  EXPECT_NE(list.find("\r\n148,\"Vehicle air speed\",\"SPA\",\"mph\"\r\n"), std::string::npos);
  EXPECT_EQ(list.find("kph"), std::string::npos);
}

TEST_F(BuiltInChannelsTest, ExportToAGivenPathMakesItsMissingFolder) {
  // The test does not create this folder itself, so the export has to.
  const std::string path = diagnostics_.File("Diagnostics/list.txt");
  channels_.ExportChannelNames(path);
  EXPECT_EQ(ReadBytes(path), ExpectedChannelList());
}

TEST_F(BuiltInChannelsTest, AFailedExportLeavesThePreviousListWhole) {
  // Stands for the list of an earlier run, which a failed export must not truncate or replace.
  WriteBytes(ChannelListPath(), "previous list\r\n");
  // Leaves a gap in the middle of the built-in indices. The export goes through them in order and
  // fails with the same error 5 as a look-up of a missing channel.
  channels_.RemoveChannel(150);
  const platform::Error error = RaisedBy([&] { channels_.ExportChannelNames(); });
  EXPECT_EQ(error.Number(), 5);
  EXPECT_EQ(error.Source(), "Channels.ExportChannelNames");
  EXPECT_EQ(ReadBytes(ChannelListPath()), "previous list\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(diagnostics_.Path()),
                          std::filesystem::directory_iterator()),
            1);  // no temporary file left beside it
}

TEST_F(BuiltInChannelsTest, AnExportThatCannotReachItsFolderRaisesWithTheExportSource) {
  // Only the last folder level is made; its parent is missing here.
  const std::string path = diagnostics_.File("missing/level/channels.txt");
  const platform::Error error = RaisedBy([&] { channels_.ExportChannelNames(path); });
  // The exact number is left open; what the caller can rely on is that an error is raised and that
  // it carries the export's source.
  EXPECT_NE(error.Number(), 0);
  EXPECT_EQ(error.Source(), "Channels.ExportChannelNames");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(DataChannelTest, DefineKeepsFieldsForEmptyNamesAndMinusOneAndAlwaysSetsModes) {
  UnitsConverter units;
  int32_t runMode = kRunModeSteadyState;
  // The channel is used without a catalogue here, so the environment that a catalogue would
  // provide is made by hand, with a run mode that the test can change.
  auto environment = std::make_shared<ChannelEnvironment>();
  environment->units = &units;
  environment->runMode = [&] { return runMode; };
  DataChannel channel(environment);
  // A channel that has not been defined has index 0 and no valid modes, so it is hidden although
  // the run mode is set.
  EXPECT_EQ(channel.Index(), 0);
  EXPECT_FALSE(channel.IsVisible());

  channel.Define("Speed", "SP", 2, eUCSpeed, 6);
  // Empty names and -1 leave the earlier values in place. The modes have no such placeholder and
  // are replaced, here from 6 to 4.
  channel.Define("", "", -1, -1, kRunModeLap);
  EXPECT_EQ(channel.LongName(), "Speed");
  EXPECT_EQ(channel.ShortName(), "SP");
  EXPECT_EQ(channel.Index(), 2);
  EXPECT_EQ(channel.UnitsType(), eUCSpeed);
  EXPECT_EQ(channel.UnitsName(), "kph");
  EXPECT_FALSE(channel.IsVisible());  // modes now 4, run mode 2
  runMode = kRunModeLap;
  EXPECT_TRUE(channel.IsVisible());

  // With real values in all arguments the earlier definition is replaced. Modes 0 share no bit
  // with any run mode, so the channel ends up hidden.
  channel.Define("Lateral accel", "AY", 3, eUCAcceleration, 0);
  EXPECT_EQ(channel.LongName(), "Lateral accel");
  EXPECT_EQ(channel.ShortName(), "AY");
  EXPECT_EQ(channel.Index(), 3);
  EXPECT_EQ(channel.UnitsName(), "g");
  EXPECT_FALSE(channel.IsVisible());
}

}  // namespace
}  // namespace velmora
