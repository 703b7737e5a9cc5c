// One dimension of a parameter sweep: the catalogue parameter varied, its range (in internal units) or
// its list of files, its position while a sweep runs, and its text form "SWEEPPARAM 1.0".
//
// Starting a dimension keeps the module its parameter belongs to as it is in memory (unless the runner
// handed it a keep shared with the other dimension); stopping it puts that module back from memory, so
// no file is read again and unsaved edits survive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Variant.h"
#include "sweeps/core/SweepParams.h"

namespace bku {
class CFileStream;
}

namespace velmoraui {

enum ESweepType : int32_t {
  eSweepTypeNone = 0,
  eSweepTypeRealRange = 1,
  eSweepTypeWholeRange = 2,
  eSweepTypeModuleFiles = 3,
  eSweepTypeComponentFiles = 4,
};

class CSweepControl {
public:
  /// The current version of the text form.
  static constexpr const char* kVersion = "SWEEPPARAM 1.0";
  /// The error of a text of another version.
  static constexpr int32_t kIncompatibleVersion = static_cast<int32_t>(0x80048442u);
  /// The most values one range may step through: a sweep of more is no study a lap a step can make (a
  /// hundred thousand laps are hours), and its report would ask for memory by the gigabyte.
  static constexpr int32_t kMaxRangeValues = 100'000;

  /// A dimension looking parameters up in `catalogue` (none: every name is unknown).
  explicit CSweepControl(const CSweepParams* catalogue = nullptr);

  /// A new dimension with this one's parameter, range and list, inactive at position 0. Never raises.
  std::unique_ptr<CSweepControl> Clone() const;
  int32_t Count() const;
  void SetCount(int32_t value);
  std::string CurrentStr() const;
  bool DataRead(const std::string& path);
  bool DataWrite(const std::string& path) const;
  std::string Description() const;
  bool IsActive() const noexcept { return active_; }
  bool IsValid(std::string& problems) const;
  bool IsValid() const;
  CSweepParam* Param() const noexcept { return param_; }
  void SetParam(CSweepParam* param);
  int32_t Position() const noexcept { return position_; }
  bool RangeAutoStep() const noexcept { return autoStep_; }
  void SetRangeAutoStep(bool value);
  double RangeEnd() const;
  void SetRangeEnd(double value);
  double RangeStart() const;
  void SetRangeStart(double value);
  double RangeStep() const;
  void SetRangeStep(double value);
  void Reset();
  std::string State() const;
  /// Replaces the dimension by a "SWEEPPARAM 1.0" text; a text that cannot be read leaves it as it was.
  void SetState(const std::string& text);
  std::string StepString(int32_t position, bool shortForm) const;
  /// The labels of the values 1 to Count for the report grid: the short step strings, a real range's values
  /// rounded to 6 significant digits, or to as many more (up to 15) as keep every value's label apart.
  std::vector<std::string> StepLabels() const;
  platform::Variant StepValue(int32_t position) const;
  /// Reads the fields after `prefix`; on any refusal (raised, naming the field and `file`) the dimension is
  /// as it was. The start, end and step are held at the 15 significant digits the text writes (a text of
  /// more digits is read as its own text would be), so that the count and the step's sign recomputed from
  /// them are those the dimension's text reads back with.
  bool StreamRead(bku::CFileStream& fs, const std::string& prefix, const std::string& file = std::string());
  bool StreamWrite(bku::CFileStream& fs, const std::string& prefix) const;
  int32_t StringAdd(const std::string& text, int32_t index);
  void StringRemove(int32_t index);
  std::string StringItem(int32_t index) const;
  void SetStringItem(int32_t index, const std::string& text);
  /// 1 when started, 0 when invalid, -1 when already active.
  int32_t SweepStart();
  /// The new position, 0 after the last value (stopped), -1 when not active.
  int32_t SweepStep();
  /// Puts the parameter's module back as it was kept at the start; raises a failing give-back after
  /// ending the active state.
  void SweepStop();
  int32_t SweepType() const noexcept { return type_; }

  // --- for the runner ---
  /// The module keep SweepStart uses instead of keeping the module itself (shared by the dimensions of one
  /// module); none: SweepStart keeps its own.
  void SetModuleKeep(std::shared_ptr<const SweepModuleKeep> keep) { handedKeep_ = std::move(keep); }
  /// Sets the parameter to the value of the current position again (after another dimension's file read).
  void ApplyCurrent();
  /// Moves an active dimension to a position without setting its value there (a sweep whose runs are set on
  /// copies of the event: the position is the run's, for the texts and the report).
  void ShowPosition(int32_t position) {
    if (active_) position_ = position;
  }

private:
  void RangeUpdate();
  const CSweepParams* catalogue_ = nullptr;
  CSweepParam* param_ = nullptr;
  int32_t type_ = 0;
  double start_ = 0;
  double end_ = 0;
  double step_ = 0;
  int32_t count_ = 1;
  bool autoStep_ = false;
  std::vector<std::string> list_;
  int32_t position_ = 0;
  bool active_ = false;
  platform::Variant saved_;
  std::shared_ptr<const SweepModuleKeep> handedKeep_;
  std::shared_ptr<const SweepModuleKeep> keep_;
};

}  // namespace velmoraui
