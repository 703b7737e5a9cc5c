// The default list of built-in channels: catalogue order, display group and default colour of each.
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

#include "results/COutputChannels.h"

namespace velmoraui {
namespace {

// Windows colour values, with red in the lowest byte, then green, then blue: 255 is full red,
// 65280 full green and 16711680 full blue.
constexpr int32_t kRed = 255, kBlue = 16711680, kMagenta = 16711935, kCyan = 16776960, kOlive = 32896,
                  kTeal = 8421376, kGreen = 65280, kDarkGreen = 32768, kYellow = 65535, kNavy = 8388608,
                  kBlack = 0;

// One display group with its channels; the order of the names is their order in the catalogue.
struct Block {
  int32_t group;
  std::vector<const char*> names;
};

// The order of the blocks sets the catalogue order and is separate from the group numbers, which
// run 0, 1, 2, 4, 3, 6, 5, 9, 8 with no block for 7. Sorting the blocks by group would therefore
// reorder the catalogue. A new block also needs the array size raised, here and in the return
// type.
const std::array<Block, 9>& Blocks() {
  static const std::array<Block, 9> blocks = {{
      {0, {"CLF", "CLR", "Cl", "CD", "L/D", "%F_ZA", "SPW", "SPA", "XA", "XAN", "ZA_FL", "ZA_FR", "ZA_RL", "ZA_RR",
           "ZA_F", "ZA_R", "ZA_T", "ZAN_FL", "ZAN_FR", "ZAN_RL", "ZAN_RR", "ZAN_F", "ZAN_R", "ZAN_T"}},
      {1, {"AR_F", "AR_R", "RH_FL", "RH_FR", "RH_RL", "RH_RR", "RH_F", "RH_R", "RH_RA", "XG", "YG", "ZT_FL",
           "ZT_FR", "ZT_RL", "ZT_RR", "ZT_F", "ZT_R", "ZT_T", "ZTD_F", "ZTD_R", "%F_ZT", "%L_ZT", "%F_MXG", "AX",
           "AY", "AC", "SP", "TDIFF", "LDIS"}},
      {2, {"GE",   "GR",   "GCT",  "RPM",  "SPT",  "XE_T", "%ETG", "%F_ET", "ET",   "EE",   "EP",
           "THR",  "EM",   "XB_F", "XB_R", "XB_T", "XBI_F", "XBI_R", "XBI_T", "XN",  "XR",   "LMT",
           "FCT",  "FCR",  "ESOE", "ESOC", "ESBV", "ESBI", "EPLS", "EPLM", "EPMG", "ETBO", "ETBR",
           "ETRE", "ETMG", "EXFR", "EFUN", "EFBM", "EFBP", "EFBT", "EFBD", "EFBI", "EFBL", "EFBS",
           "EFLT", "EFRP", "EFRT", "EFMC", "EBPF", "EBPR", "EMET", "EMEP", "EMEM"}},
      {4, {"AB_F",   "AB_R",   "ARBI_F", "ARBI_R", "ARBX_F", "ARBX_R", "DC_FL",  "DC_FR",  "DC_RL",  "DC_RR",
           "DC_F",   "DC_R",   "DD_FL",  "DD_FR",  "DD_RL",  "DD_RR",  "DD_F",   "DD_R",   "DH_FL",  "DH_FR",
           "DH_RL",  "DH_RR",  "DI_FL",  "DI_FR",  "DI_RL",  "DI_RR",  "SL_FL",  "SL_FR",  "SL_RL",  "SL_RR",
           "SL_FC",  "SL_RC",  "VR_FL",  "VR_FR",  "VR_RL",  "VR_RR",  "VR_FC",  "VR_RC",  "ZL_FL",  "ZL_FR",
           "ZL_RL",  "ZL_RR",  "ZL_F",   "ZL_R",   "ZL_T",   "CA_FL",  "CA_FR",  "CA_RL",  "CA_RR",  "CAC_FL",
           "CAC_FR", "CAC_RL", "CAC_RR", "AD_FL",  "AD_FR",  "AL_FL",  "AL_FR",  "AR_RL",  "AR_RR",  "AS_RL",
           "AS_RR",  "AO_FL",  "AO_FR",  "AO_RL",  "AO_RR",  "TAC_FL", "TAC_FR", "TAC_RL", "TAC_RR", "ZR_FL",
           "ZR_FR",  "ZR_RL",  "ZR_RR",  "ZR_F",   "ZR_R",   "ZR_T"}},
      {3, {"SW_FL", "SW_FR", "SW_RL", "SW_RR", "ST", "STK", "RT", "HWT"}},
      {6, {"AT_F",   "AT_R",   "DT_FL",  "DT_FR",  "DT_RL",  "DT_RR",  "MU_F",   "MU_R",   "MU_FL",  "MU_FR",
           "MU_RL",  "MU_RR",  "SA_FL",  "SA_FR",  "SA_RL",  "SA_RR",  "SA_F",   "SA_R",   "SA_D",   "SAT_FL",
           "SAT_FR", "SAT_RL", "SAT_RR", "SR_R",   "TLR_FL", "TLR_FR", "TLR_RL", "TLR_RR", "TRR_FL", "TRR_FR",
           "TRR_RL", "TRR_RR", "TRR_F",  "TRR_R",  "TRR_T",  "TXA_FL", "TXA_FR", "TXA_RL", "TXA_RR", "TX_FL",
           "TX_FR",  "TX_RL",  "TX_RR",  "TY_FL",  "TY_FR",  "TY_RL",  "TY_RR",  "XTD",    "XTS_F",  "XTS_R",
           "XTS_T",  "XTS_FL", "XTS_FR", "XTS_RL", "XTS_RR"}},
      {5, {"TR_B", "TR_H", "TR_G", "TR_R", "TR_Z", "TR_V", "TR_EF", "TR_ED"}},
      {9, {"MXG", "MYG", "MZG", "MZD", "QCDE", "QTI", "QTIS", "QPRM", "QPLX", "QNTA", "QNTS", "QSEG", "QSEN",
           "QSYN", "QTCK"}},
      {8, {"CH_X",   "CH_Y",   "CH_Z",   "CH_RX",  "CH_RY",  "CH_RZ",  "WFL_X",  "WFL_Y",  "WFL_Z",  "WFL_RX",
           "WFL_RY", "WFL_RZ", "WFR_X",  "WFR_Y",  "WFR_Z",  "WFR_RX", "WFR_RY", "WFR_RZ", "WRL_X",  "WRL_Y",
           "WRL_Z",  "WRL_RX", "WRL_RY", "WRL_RZ", "WRR_X",  "WRR_Y",  "WRR_Z",  "WRR_RX", "WRR_RY", "WRR_RZ"}},
  }};
  return blocks;
}

/// The rows whose colour is not the one their name's ending gives.
const std::unordered_map<std::string_view, int32_t>& OtherColours() {
  // Looked up before the endings, so an entry here wins: "AL_FR" is red although "_FR" would give
  // magenta, and "AX" is red although a name without an ending would be blue. The keys are views
  // of string literals, which live as long as the program. An entry whose name is in no block has
  // no effect.
  static const std::unordered_map<std::string_view, int32_t> table = [] {
    std::unordered_map<std::string_view, int32_t> t;
    const auto add = [&t](int32_t colour, std::initializer_list<const char*> names) {
      // emplace keeps the first entry for a key, so a name listed under two colours would take the
      // one added first. Keys are case-sensitive: "Cl" must be written just as in its block.
      for (const char* n : names) t.emplace(n, colour);
    };
    add(kRed, {"CLF", "AX", "SPT", "FCT", "AL_FR", "RT", "XTD", "XTS_R", "TR_G", "MXG"});
    add(kOlive, {"Cl", "RH_RA", "ZTD_F", "ZTD_R", "%L_ZT", "%F_MXG", "%ETG", "ST", "HWT", "SA_D", "SR_R"});
    add(kTeal, {"CD", "XA", "XAN", "XG", "YG", "%F_ET", "THR", "STK"});
    add(kGreen, {"L/D", "AY", "TR_Z", "MZG"});
    add(kDarkGreen, {"%F_ZA", "EM", "XR", "EMEM"});
    add(kYellow, {"AR_F", "TR_H", "MZD"});
    add(kCyan, {"RPM", "AB_R", "ARBI_F", "ARBI_R", "ARBX_F", "ARBX_R", "DC_R", "DD_R", "TR_R"});
    add(kMagenta, {"XE_T", "ET", "EP", "EMEP", "AB_F", "TR_V"});
    add(kNavy, {"EE", "XN", "EMET"});
    // Black is 0, a real colour in this table, so a lookup must test whether the name was found
    // and not whether the colour is nonzero.
    add(kBlack, {"TR_EF", "TR_ED", "QTCK"});
    return t;
  }();
  return table;
}

/// The colour the ending of a short name gives (blue without one of the endings).
int32_t EndingColour(std::string_view name) {
  // Each ending starts with its only underscore, so at most one can match a name and their order
  // does not matter: "RH_FL" ends in "_FL" but not in "_F". A new ending with a second underscore
  // inside could overlap another and would make the order count.
  static const std::pair<std::string_view, int32_t> endings[] = {
      {"_FL", kRed},   {"_FR", kMagenta}, {"_RL", kBlue}, {"_RR", kCyan}, {"_FC", kRed},
      {"_RC", kBlue},  {"_RX", kGreen},   {"_RY", kBlue}, {"_RZ", kRed},  {"_F", kRed},
      {"_R", kBlue},   {"_T", kOlive},    {"_X", kGreen}, {"_Y", kBlue},  {"_Z", kRed}};
  // The size test must come first: for a name shorter than the ending, the unsigned subtraction
  // would wrap round and substr would throw std::out_of_range.
  for (const auto& [ending, colour] : endings)
    if (name.size() >= ending.size() && name.substr(name.size() - ending.size()) == ending) return colour;
  // Reached by names such as "SPW", which has no underscore, and "TR_B", whose ending is not in
  // the list.
  return kBlue;
}

}  // namespace

// Flattens the blocks into one row per channel, block after block, on the first call; later calls
// return the same list. The 24 names of the first block take positions 0 to 23, so "AR_F" is at
// 24. Adding a name inside a block moves every later row by one.
const std::vector<DefaultChannelRow>& DefaultChannelList() {
  static const std::vector<DefaultChannelRow> list = [] {
    std::vector<DefaultChannelRow> rows;
    for (const Block& block : Blocks())
      for (const char* name : block.names) {
        const auto other = OtherColours().find(name);
        // "AR_F" is in the colour table and becomes yellow in group 1; "AR_R" is not, so its
        // ending "_R" makes it blue in the same group.
        rows.push_back({name, other != OtherColours().end() ? other->second : EndingColour(name), block.group});
      }
    return rows;
  }();
  return list;
}

}  // namespace velmoraui
