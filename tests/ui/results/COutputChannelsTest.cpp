// The output channel catalogue: keys and look-ups, the default list, imported channels, same-as links
// and the units information.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "ChannelTestSupport.h"
#include "foundation/DataChannel.h"
#include "foundation/UnitsClasses.h"
#include "shell/MMessage.h"

using results_testing::CatalogueHarness;
using testing_support::Catch;

namespace {

TEST(COutputChannelsTest, KeysIgnoreCaseWhileNumbersAreEngineIndices) {
  CatalogueHarness h;
  auto& c = h.Built();
  ASSERT_EQ(c.Count(), 298);
  EXPECT_EQ(c.Item("CLF"), c.Item("clf"));
  EXPECT_EQ(c.Item("Clf"), c.Item("CLF"));
  EXPECT_EQ(c.Item("CLF")->ShortName(), "Clf");
  EXPECT_TRUE(c.Exists("cd"));
  EXPECT_FALSE(c.Exists(""));
  EXPECT_FALSE(c.Exists("74"));  // a numeric text is only ever a key here
  // "74" is the engine's index 74, not the 74th entry in catalogue order.
  EXPECT_EQ(c.Item("74")->Index(), 74);
  EXPECT_EQ(c.Item(" 74 ")->Index(), 74);
  EXPECT_NE(c.At(74)->Index(), 74);
  for (const char* missing : {"0", "", "NoSuchChannel", "1e12"})
    EXPECT_EQ(Catch([&] { c.Item(missing); }).number, 5) << missing;
  // Every entry is found again by the engine's form of its short name and by its index.
  for (const auto& ch : c) {
    EXPECT_EQ(c.Item(ch->ShortName()), ch);
    EXPECT_EQ(c.Item(std::to_string(ch->Index())), ch);
  }
}

TEST(COutputChannelsTest, DefaultListGivesOrderGroupsAndColours) {
  CatalogueHarness h;
  auto& c = h.Built();
  struct Row {
    int32_t position;
    const char* key;
    int32_t group;
    int32_t colour;
  };
  // Ending rule and the table of other colours; the first and last of some blocks.
  const Row rows[] = {{1, "CLF", 0, 255},       {2, "CLR", 0, 16711680},   {4, "CD", 0, 8421376},
                      {7, "SPW", 0, 16711680},  {11, "ZA_FL", 0, 255},     {12, "ZA_FR", 0, 16711935},
                      {13, "ZA_RL", 0, 16711680}, {14, "ZA_RR", 0, 16776960}, {17, "ZA_T", 0, 32896},
                      {25, "AR_F", 1, 65535},   {53, "LDIS", 1, 16711680}, {54, "GE", 2, 16711680},
                      {107, "AB_F", 4, 16711935}, {137, "SL_FC", 4, 255},  {138, "SL_RC", 4, 16711680},
                      {183, "SW_FL", 3, 255},   {191, "AT_F", 6, 255},     {246, "TR_B", 5, 16711680},
                      {252, "TR_EF", 5, 0},     {253, "TR_ED", 5, 0},     {254, "MXG", 9, 255},      {268, "QTCK", 9, 0},
                      {269, "CH_X", 8, 65280},  {272, "CH_RX", 8, 65280},  {273, "CH_RY", 8, 16711680},
                      {274, "CH_RZ", 8, 255},   {298, "WRR_RZ", 8, 255}};
  for (const Row& r : rows) {
    const auto& ch = c.At(r.position);
    EXPECT_EQ(ch, c.Item(r.key)) << r.key;
    EXPECT_EQ(ch->Group(), r.group) << r.key;
    EXPECT_EQ(ch->Color(), r.colour) << r.key;
  }
  // A new entry's scale stays 0 to 0 without automatic scaling, no link, not shown.
  const auto& first = c.At(1);
  EXPECT_EQ(first->Min(), 0);
  EXPECT_EQ(first->Max(), 0);
  EXPECT_FALSE(first->AutoScale());
  EXPECT_EQ(first->SameAs(), "");
  EXPECT_EQ(first->Status(), 0);
  first->SetStatus(-1);
  EXPECT_EQ(first->Status(), -1);
  c.ResetChannelStatus();
  EXPECT_EQ(first->Status(), 0);
}

TEST(COutputChannelsTest, GroupNamesAndLongNameLookUp) {
  const std::pair<int32_t, const char*> names[] = {{0, "Aerodynamics"},        {1, "Chassis & General"},
                                                   {7, "Imported"},            {8, "Diagnostics - Markers"},
                                                   {9, "Diagnostics - General"}, {10, ""},
                                                   {-1, ""}};
  for (const auto& [group, name] : names) EXPECT_EQ(velmoraui::COutputChannels::GroupName(group), name);

  CatalogueHarness h;
  auto& c = h.Built();
  const auto& ldis = c.Item("LDIS");
  EXPECT_EQ(c.FindChannelIndexFromLongName(ldis->LongName()), ldis->Index());
  std::string other = ldis->LongName();
  for (char& ch : other) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  ASSERT_NE(other, ldis->LongName());
  EXPECT_EQ(c.FindChannelIndexFromLongName(other), -1);
}

TEST(COutputChannelsTest, ImportedChannelsAreCreatedAndRemovedInBothLists) {
  CatalogueHarness h;
  auto& c = h.Built();
  const auto a = c.CreateImportedChannel("Damper FL");
  const auto b = c.CreateImportedChannel("Damper FL");
  EXPECT_EQ(c.Count(), 300);
  EXPECT_NE(a->ShortName(), b->ShortName());
  EXPECT_NE(a->Index(), b->Index());
  for (const auto& ch : {a, b}) {
    EXPECT_EQ(ch->Group(), 7);
    EXPECT_TRUE(ch->IsImported());
    EXPECT_EQ(ch->Color(), 2);
    EXPECT_EQ(ch->UnitsType(), velmora::eUCScalar_2dp);
    EXPECT_EQ(h.engine->Item(platform::Variant(ch->ShortName()))->Index(), ch->Index());
  }
  EXPECT_EQ(c.Item(std::to_string(b->Index())), b);

  c.RemoveChannel(a->ShortName());
  EXPECT_EQ(c.Count(), 299);
  EXPECT_FALSE(c.Exists(a->ShortName()));
  EXPECT_EQ(Catch([&] { h.engine->Item(platform::Variant(a->ShortName())); }).number, 5);
  EXPECT_EQ(a->LongName(), "Damper FL");  // a held reference stays valid
  EXPECT_EQ(c.Item(b->ShortName()), b);
  EXPECT_EQ(c.Item(std::to_string(b->Index())), b);  // positions moved, the index look-up follows

  // A name the engine does not know fails there, before the catalogue changes.
  EXPECT_EQ(Catch([&] { c.RemoveChannel("IMP_99"); }).number, 5);
  EXPECT_EQ(c.Count(), 299);
}

TEST(COutputChannelsTest, SameAsCopiesScaleAndFormatAndCutsLoops) {
  CatalogueHarness h;
  auto& c = h.Built();
  const auto a = c.Item("AX"), b = c.Item("AY"), d = c.Item("SP"), e = c.Item("RPM");
  b->SetMin(-3);
  b->SetMax(4);
  b->SetFrmt("0.000");
  a->SetSameAs("ay");
  std::string message;
  EXPECT_TRUE(c.ResetChannelSameAs(message));
  EXPECT_EQ(message, "");
  EXPECT_EQ(a->Min(), -3);
  EXPECT_EQ(a->Max(), 4);
  EXPECT_EQ(a->Frmt(), "0.000");
  EXPECT_EQ(a->SameAs(), "ay");
  EXPECT_TRUE(std::filesystem::exists(h.File("channel.dat")));
  EXPECT_TRUE(std::filesystem::exists(h.File("channelimp.dat")));

  // A loop A -> B -> A, started from A, cuts B; a later chain through A is resolved normally.
  b->SetSameAs("AX");
  e->SetMin(100);
  d->SetSameAs("AX");
  message.clear();
  EXPECT_FALSE(c.ResetChannelSameAs(message));
  EXPECT_EQ(message, "The following channels had circular SameAs references:\r\r" + b->ShortName() + " (" +
                         b->LongName() + ") had SameAs = AX\r\r\rTheir SameAs properties were reset.");
  EXPECT_EQ(b->SameAs(), "");
  EXPECT_EQ(a->SameAs(), "ay");
  EXPECT_EQ(d->Min(), -3);

  // A channel naming itself is cut on its own.
  e->SetSameAs("RPM");
  message.clear();
  EXPECT_FALSE(c.ResetChannelSameAs(message));
  EXPECT_NE(message.find(e->ShortName() + " (" + e->LongName() + ") had SameAs = RPM\r"), std::string::npos);
  EXPECT_EQ(e->SameAs(), "");
}

TEST(COutputChannelsTest, SameAsToAnUnknownNameWarnsAndWritesNothing) {
  CatalogueHarness h;
  auto& c = h.Built();
  c.Item("AX")->SetSameAs("123");  // a numeric link is left alone
  c.Item("AY")->SetSameAs("None");
  std::string message;
  EXPECT_FALSE(c.ResetChannelSameAs(message));
  ASSERT_EQ(h.reports.size(), 1u);
  EXPECT_EQ(h.reports[0].source, "ResetChannelSameAs");
  EXPECT_EQ(h.reports[0].text, "An error occurred while processing channel properties");
  EXPECT_EQ(h.reports[0].severity, velmoraui::eSevWarning);
  EXPECT_EQ(h.reports[0].errorNumber, 5);
  EXPECT_EQ(message, "");
  EXPECT_FALSE(std::filesystem::exists(h.File("channel.dat")));

  // Met in the middle of a chain, the numeric text is a key and fails the same way.
  c.Item("AY")->SetSameAs("AX");
  h.reports.clear();
  EXPECT_FALSE(c.ResetChannelSameAs(message));
  EXPECT_EQ(h.reports.size(), 1u);
}

TEST(COutputChannelsTest, UnitsChangeGivesFixedScalesRoundTicksCoveringTheirRange) {
  CatalogueHarness h;
  auto& c = h.Built();
  const auto sp = c.Item("SP");
  h.units.SetUnits(velmora::eUCSpeed, velmora::eUCSpeed_m_per_s);
  c.ResetChannelUnitsInfo();
  sp->SetMin(10);
  sp->SetMax(50);  // 10 to 50 m/s
  h.units.SetUnits(velmora::eUCSpeed, velmora::eUCSpeed_kph);
  // The units name follows at once, factor and format only with the refresh.
  EXPECT_EQ(sp->UnitsName(), h.units.UnitsName(velmora::eUCSpeed));
  EXPECT_DOUBLE_EQ(sp->CFactor(), 1.0);
  c.ResetChannelUnitsInfo();
  EXPECT_DOUBLE_EQ(sp->CFactor(), 3.6);
  EXPECT_EQ(sp->Frmt(), h.units.Frmt(velmora::eUCSpeed));
  // 36 to 180 kph on ticks of 15.
  EXPECT_DOUBLE_EQ(sp->Min(), 30);
  EXPECT_DOUBLE_EQ(sp->Max(), 180);
  c.ResetChannelUnitsInfo();  // a refresh without a change converts nothing
  EXPECT_DOUBLE_EQ(sp->Min(), 30);
  EXPECT_DOUBLE_EQ(sp->Max(), 180);

  struct Case {
    int32_t from, to;
    double min, max;        // in `from`
    double newMin, newMax;  // in `to`
  };
  const Case cases[] = {
      {velmora::eUCSpeed_kph, velmora::eUCSpeed_mph, 0, 300, 0, 200},        // 186.4 mph on ticks of 20
      {velmora::eUCSpeed_mph, velmora::eUCSpeed_kph, 0, 200, 0, 350},        // 321.9 kph on ticks of 35
      {velmora::eUCSpeed_kph, velmora::eUCSpeed_m_per_s, -36, 72, -10.5, 24.5},  // -10 to 20 m/s on ticks of 3.5
      {velmora::eUCSpeed_kph, velmora::eUCSpeed_mph, 50, 50, 31.06855, 31.06855},  // no range: converted only
  };
  for (const Case& k : cases) {
    h.units.SetUnits(velmora::eUCSpeed, k.from);
    c.ResetChannelUnitsInfo();
    sp->SetMin(k.min);
    sp->SetMax(k.max);
    const double from = sp->CFactor();
    h.units.SetUnits(velmora::eUCSpeed, k.to);
    c.ResetChannelUnitsInfo();
    EXPECT_NEAR(sp->Min(), k.newMin, 1e-4) << k.min << " to " << k.max;
    EXPECT_NEAR(sp->Max(), k.newMax, 1e-4) << k.min << " to " << k.max;
    const double f = sp->CFactor() / from;
    EXPECT_LE(sp->Min(), k.min * f + 1e-9) << "the range converted is covered";
    EXPECT_GE(sp->Max(), k.max * f - 1e-9);
  }
}

TEST(COutputChannelsTest, ValidityFollowsTheEngineRunMode) {
  CatalogueHarness h;
  auto& c = h.Built();
  int lapOnly = 0;
  for (const auto& ch : c) {
    h.runMode = 4;
    EXPECT_TRUE(ch->IsValid()) << ch->ShortName();
    h.runMode = 2;
    if (!ch->IsValid()) ++lapOnly;
  }
  EXPECT_GT(lapOnly, 0);
  EXPECT_LT(lapOnly, 298);
}

}  // namespace
