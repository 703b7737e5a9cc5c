// The older per-corner tables that came before the suspension geometry component: a rocker file of
// velocity ratios and a camber file of camber angles, each a list of (strut length, value) pairs in
// a file of its own. They are read to convert older suspension files into geometry components.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/DataComponent.h"
#include "foundation/UnitsClasses.h"
#include "platform/SafeArray.h"
#include "suspension/SuspFileFields.h"
#include "utilities/Common.h"

namespace velmora {

namespace MLibDataClass {
class SelfTestRun;
}

/// What a rocker or camber file holds: pairs of strut length [mm] and value, in the order given.
struct SuspCurveData {
  int32_t pairCount = 0;
  platform::DoubleArray lengths{platform::Bounds{0, 0}};  ///< [1..n] [mm]; [0..0] holding 0 without pairs
  platform::DoubleArray values{platform::Bounds{0, 0}};   ///< [1..n]
};

/// The shared part of the two older table components: pairs, their file, comparison and checks.
template <class Derived>
class SuspCurve : public Component<Derived> {
public:
  using Data = SuspCurveData;
  /// The file's fields: "DATA COUNT", then "ITEM 1" ... each holding a strut length and a value.
  static const FieldList<Data>& Fields();

  /// Number of (strut length, value) pairs.
  int32_t PairCount() const noexcept { return data_.pairCount; }
  /// Walks the strut length and value of each pair.
  void VisitFields(FieldVisitor& visitor) override;

protected:
  /// The pairs as rows [0..n-1]: column 0 the value, column 1 the strut length in `aeUnitsName`; one row
  /// of zeros without pairs.
  platform::DoubleArray Table(int32_t aeUnitsName) const;
  /// Replaces the pairs by the rows of a table indexed from 0 (column 0 value, column 1 strut length in
  /// `aeUnitsName`). Error 9 for a table without those columns.
  void SetTable(const platform::DoubleArray& table, int32_t aeUnitsName);
  /// The value at a strut length [mm], interpolated linearly, held or extended beyond the ends.
  double ValueAt(double strutLength, bool extend) const;
  /// The checks of both: at least two pairs, positive (and, when asked, positive values) rising lengths.
  void CheckPairs(std::string& problems, bool valuesPositive) const;

  friend class Component<Derived>;
  Data data_;
  susp_fields::KeyStore visitedKeys_;
};

/// A rocker file (".roc", "VELRATIO 2.0"): the corner's velocity ratio against strut length.
class SuspRocker final : public SuspCurve<SuspRocker> {
public:
  static constexpr std::string_view kFileVersion = "VELRATIO 2.0";
  SuspRocker() { InitialiseConstructed(); }
  /// "SuspRocker".
  const char* Name() const override { return "SuspRocker"; }
  /// Rows [0..n-1]: column 0 the velocity ratio, column 1 the strut length in `aeUnitsName`.
  platform::DoubleArray RatioLengthTable(int32_t aeUnitsName = eUCDisplacement_mm) const { return Table(aeUnitsName); }
  void SetRatioLengthTable(const platform::DoubleArray& table, int32_t aeUnitsName = eUCDisplacement_mm) {
    SetTable(table, aeUnitsName);
  }
  /// The velocity ratio at a strut length [mm], held at the end values.
  double RatioAt(double strutLength) const { return ValueAt(strutLength, false); }
  /// A copy; an error at any step is ignored and the copy returned as far as it got.
  std::unique_ptr<DataComponent> CloneComponent() const override;

  /// Write-and-read-back self-test of both samples against "ref self test rocker.roc".
  static void TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed);
  /// The self-tests' sample, entered in millimetres.
  static std::unique_ptr<SuspRocker> CreateSampleMm();
  /// The same sample entered in inches.
  static std::unique_ptr<SuspRocker> CreateSampleIn();

protected:
  std::string_view CurrentVersion() const override { return kFileVersion; }
  void Validate(std::string& problems) const override { CheckPairs(problems, true); }
};

/// A camber file (".cam", "CAMBER 1.0"): the corner's camber angle [deg] against strut length.
class SuspCamber final : public SuspCurve<SuspCamber> {
public:
  static constexpr std::string_view kFileVersion = "CAMBER 1.0";
  SuspCamber() { InitialiseConstructed(); }
  /// "Camber".
  const char* Name() const override { return "Camber"; }
  /// Rows [0..n-1]: column 0 the camber [deg], column 1 the strut length in `aeUnitsName`.
  platform::DoubleArray CamberLengthTable(int32_t aeUnitsName = eUCDisplacement_mm) const { return Table(aeUnitsName); }
  void SetCamberLengthTable(const platform::DoubleArray& table, int32_t aeUnitsName = eUCDisplacement_mm) {
    SetTable(table, aeUnitsName);
  }
  /// The camber [deg] at a strut length [mm], the end segments extended.
  double CamberAt(double strutLength) const { return ValueAt(strutLength, true); }

  /// Write-and-read-back self-test of both samples against "ref self test Camber.cam".
  static void TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed);
  /// The self-tests' sample, entered in millimetres.
  static std::unique_ptr<SuspCamber> CreateSampleMm();
  /// The same sample entered in inches.
  static std::unique_ptr<SuspCamber> CreateSampleIn();

protected:
  std::string_view CurrentVersion() const override { return kFileVersion; }
  void Validate(std::string& problems) const override { CheckPairs(problems, false); }
};

}  // namespace velmora
