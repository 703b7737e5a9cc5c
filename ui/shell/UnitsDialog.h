// What the units dialog shows and applies, without windows: its frames and options, the selection and the
// normalising speed shown for a converter, and the apply step of OK.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace velmora {
class UnitsConverter;
}

namespace velmoraui {

/// One option of a frame: its caption and the unit name it selects.
struct UnitsOption {
  const char* caption;
  const char* unitName;
};

/// One frame of the dialog: its caption, units class and options.
struct UnitsFrame {
  const char* caption;
  int32_t unitsClass;
  std::vector<UnitsOption> options;
};

/// The frames in the dialog's order.
const std::vector<UnitsFrame>& UnitsFrames();
/// The classes in the order OK applies them.
const std::vector<int32_t>& UnitsApplyOrder();

/// What the dialog shows: per class the selected option's index (-1: none), the normalising speed's text and
/// the speed unit beside it.
struct UnitsSelection {
  std::map<int32_t, int> selected;
  std::string vNormText;
  std::string vNormUnit;
  bool vNormEdited = false;  ///< the user typed in the box since it was last filled
};

/// The selection of the converter's present units (an option whose unit name equals the present one exactly)
/// and its normalising speed in the present speed unit.
UnitsSelection UnitsShow(const velmora::UnitsConverter& units);
/// The normalising speed's text after choosing a speed option: the stored speed in that unit ("mph", "kph",
/// "m/s") in the format of the present speed unit; the box is no longer edited.
void UnitsChooseSpeed(const velmora::UnitsConverter& units, UnitsSelection& selection, const std::string& speedUnit);

/// What OK needs of the program around the dialog.
struct UnitsApplyHooks {
  std::function<void()> resetChannelUnits;  ///< every channel takes its units again
  std::function<void()> refreshDisplay;     ///< the current view is drawn again
};

/// The outcome of OK: applied (the dialog closes) or refused with a message for the user (nothing applied);
/// a units file that could not be written keeps the units applied and says so.
struct UnitsApplyResult {
  bool applied = false;
  std::string message;
};

/// OK: every class's selected unit and the normalising speed, all or none. The speed box, when the user
/// typed in it, is read in the speed unit selected now and must be a positive number; untouched it keeps
/// the stored speed exactly. Then the channels' units, "units.dat" in the project folder (only a non-empty
/// absolute one) and the display refresh.
UnitsApplyResult UnitsApply(velmora::UnitsConverter& units, const UnitsSelection& selection,
                            const std::string& projectFolder, const UnitsApplyHooks& hooks);

/// The file the units are stored in for a project folder; empty unless the folder is absolute.
std::string UnitsFilePath(const std::string& projectFolder);

}  // namespace velmoraui
