// The bump rubber (bump stop) component: its free height and its force against compression as data
// pairs after the origin, with the force lookup the strut model makes, its ".rub" file and self-test.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/DataComponent.h"
#include "foundation/FieldAccess.h"
#include "suspension/SuspFileFields.h"
#include "foundation/UnitsClasses.h"
#include "platform/SafeArray.h"
#include "utilities/Common.h"

namespace velmora {

namespace MLibDataClass {
class SelfTestRun;
}

/// One bump rubber: force [N] against compression [mm], from the origin (0 mm, 0 N) through its data pairs.
class SuspBumpRubber : public Component<SuspBumpRubber> {
public:
  /// The file version written.
  static constexpr std::string_view kFileVersion = "BUMPRUBBER 2.0";

  /// What the bump rubber file holds.
  struct Data {
    double freeHeight = 0;                                      ///< [mm]
    int32_t pointCount = 0;                                     ///< data pairs after the origin
    platform::DoubleArray displacement{platform::Bounds{0, 0}};  ///< [mm], index 0 the origin
    platform::DoubleArray force{platform::Bounds{0, 0}};         ///< [N], index 0 the origin
  };
  /// The bump rubber file's fields.
  static const FieldList<Data>& Fields();
  /// The free height with its units, as its accessors and its file field reach it.
  static constexpr Quantity<Data> kFreeHeight{&Data::freeHeight, {eUCDisplacement}};

  /// A rubber at its defaults (free height 0, no data pairs): the data are copied from defaults made once.
  SuspBumpRubber();

  /// The short name of the position, a blank and "BumpRubber" ("FL BumpRubber"; " BumpRubber" with no position).
  const char* Name() const override { return name_.c_str(); }
  /// "BumpRubber": the source of State and comparison errors, and the report heading.
  const char* ClassName() const override { return "BumpRubber"; }

  /// The data pairs [0..n][0..1]: column 0 the force, column 1 the compression, in the units given; row 0
  /// is the origin.
  platform::DoubleArray ForceDisplacementTable(int32_t aeForceUnitsName = eUCForce_N,
                                               int32_t aeDisplacementUnitsName = eUCDisplacement_mm) const;
  /// Replaces the data pairs by rows 1 to the table's upper row bound (columns 0 force and 1 compression,
  /// in the units given); a row 0 is ignored. Error 9 for a table without those columns.
  void SetForceDisplacementTable(const platform::DoubleArray& table, int32_t aeForceUnitsName = eUCForce_N,
                                 int32_t aeDisplacementUnitsName = eUCDisplacement_mm);
  /// Free (uncompressed) height in the displacement unit given.
  double FreeHeight(int32_t aeUnitsName = eUCDisplacement_mm) const;
  /// Sets the free height, given in the displacement unit `aeUnitsName`.
  void SetFreeHeight(double value, int32_t aeUnitsName = eUCDisplacement_mm);
  /// Number of data pairs after the origin.
  int32_t PointCount() const noexcept { return data_.pointCount; }
  /// Walks the free height, then the force and compression of each data pair.
  void VisitFields(FieldVisitor& visitor) override;

  // --- engine-internal ---

  /// Rubber force [N] at a compression [mm]: linear through the origin and the pairs, extended beyond the
  /// last pair with the last segment; 0 for a compression of 0 or less, or without pairs. Allocates nothing.
  double FindForce(double compression) const;
  /// The position of the strut that uses the rubber (0 when none).
  int32_t Position() const noexcept { return position_; }
  /// Sets the position (the owning strut does).
  void SetPosition(int32_t anPosition);

  /// Write-and-read-back self-test of the two sample rubbers against "ref self test BumpRubber.rub".
  static void TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed);
  /// The self-tests' sample rubber, entered in newtons and millimetres.
  static std::unique_ptr<SuspBumpRubber> CreateSampleMetric();
  /// The same rubber entered in pounds and inches.
  static std::unique_ptr<SuspBumpRubber> CreateSampleImperial();

protected:
  std::string_view CurrentVersion() const override { return kFileVersion; }
  bool StateLetReadsTextAlone() const override { return true; }
  void Validate(std::string& problems) const override;
  int DashCount() const override { return 15; }
  std::unique_ptr<DataComponent> NewObject() const override;
  /// Every object is alike once initialised: its position and name are not in its text.
  const std::string* InitialisedState() const override { return &InitialisedStateOf<SuspBumpRubber>(); }
  /// A new object is reset (it has no Refresh of its own).
  bool NewObjectIsReset() const override { return true; }

private:
  static const Data& DefaultData();
  friend class Component<SuspBumpRubber>;
  Data data_;
  int32_t position_ = 0;
  std::string name_ = " BumpRubber";
  susp_fields::KeyStore visitedKeys_;
};

}  // namespace velmora
