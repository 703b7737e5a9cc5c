// The chassis values the chassis editor shows, declared once each in the manner of
// editors/framework/ComponentValues.h: a name for messages, the units class and the accessors, an index
// for the values kept per axle or corner. The editor goes through these declarations only.
#pragma once

#include "editors/framework/ComponentValues.h"
#include "vehicle/Chassis.h"

namespace velmoraui::editors::values::chassis {

using velmora::Chassis;

// Binds each chassis value to a constant object holding its key, its units class where it has one,
// and a getter and setter that call the Chassis accessors. The four macros differ in what they
// pass on: index and units, units alone, or neither, the last for numbers and for flags. The
// lambdas of one kind share a signature and ignore the arguments their accessor lacks, so an
// editor can treat the values alike. The name given to a macro becomes the object, the getter call
// and, after Set, the setter call, so it must match the Chassis accessors exactly.
#define VELMORA_CHASSIS_AT(name, key, cls)                                                                      \
  inline const Number<Chassis> name{key, cls, [](const Chassis& c, int32_t i, int32_t u) { return c.name(i, u); }, \
                                    [](Chassis& c, int32_t i, int32_t u, double v) { c.Set##name(i, v, u); }}
// For one value per chassis: the index is accepted and dropped, while the units still reach both
// accessors.
#define VELMORA_CHASSIS_UNITS(name, key, cls)                                                                 \
  inline const Number<Chassis> name{key, cls, [](const Chassis& c, int32_t, int32_t u) { return c.name(u); }, \
                                    [](Chassis& c, int32_t, int32_t u, double v) { c.Set##name(v, u); }}
// The -1 stands where the other number macros give a units class, and the units argument is
// dropped.
#define VELMORA_CHASSIS_PLAIN(name, key)                                                                   \
  inline const Number<Chassis> name{key, -1, [](const Chassis& c, int32_t, int32_t) { return c.name(); }, \
                                    [](Chassis& c, int32_t, int32_t, double v) { c.Set##name(v); }}
// A flag is a bool and has no units class or units argument at all.
#define VELMORA_CHASSIS_FLAG(name, key)                                                     \
  inline const Flag<Chassis> name{key, [](const Chassis& c, int32_t) { return c.name(); }, \
                                  [](Chassis& c, int32_t, bool v) { c.Set##name(v); }}

// The accessors of this group take an index. Track, for example, reads through c.Track(i, u) and
// writes through c.SetTrack(i, v, u), with the value between index and units. Index and units are
// both int32_t, so exchanging them would be easy to miss.
VELMORA_CHASSIS_AT(TotalMassSetup, "TOTAL MASS SETUP", velmora::eUCMass);
VELMORA_CHASSIS_AT(UnsprungMassSetup, "UNSPRUNG MASS SETUP", velmora::eUCMass);
VELMORA_CHASSIS_AT(UnsprungMassDelta, "UNSPRUNG MASS DELTA", velmora::eUCMass);
VELMORA_CHASSIS_AT(SprungMassDelta, "SPRUNG MASS DELTA", velmora::eUCMass);
VELMORA_CHASSIS_AT(AxleInertia, "AXLE INERTIA", velmora::eUCRotationalInertia);
VELMORA_CHASSIS_AT(SetupWheelRadius, "SETUP WHEEL RADIUS", velmora::eUCDisplacement);
VELMORA_CHASSIS_AT(Track, "TRACK", velmora::eUCDisplacement);
VELMORA_CHASSIS_AT(UnsprungMassCGHeight, "UNSPRUNG MASS CG HEIGHT", velmora::eUCDisplacement);
VELMORA_CHASSIS_AT(RHMeasurementPointX, "RH MEASUREMENT POINT X", velmora::eUCDisplacement);
VELMORA_CHASSIS_AT(RHMeasurementPointY, "RH MEASUREMENT POINT Y", velmora::eUCDisplacement);
// The macro has to fit the accessor's arguments: Wheelbase becomes c.Wheelbase(u) and
// c.SetWheelbase(v, u), with no index.
VELMORA_CHASSIS_UNITS(Wheelbase, "WHEELBASE", velmora::eUCDisplacement);
VELMORA_CHASSIS_UNITS(SprungMassCGHeightRef, "SPRUNG MASS CG HEIGHT REF", velmora::eUCDisplacement);
VELMORA_CHASSIS_UNITS(FuelDensity, "FUEL DENSITY", velmora::eUCMass);
VELMORA_CHASSIS_UNITS(BrakingAuthorityMax, "BRAKING AUTHORITY MAX", velmora::eUCForce);
VELMORA_CHASSIS_UNITS(BrakingRollOffRate, "BRAKING ROLL OFF RATE", velmora::eUCForce);
VELMORA_CHASSIS_PLAIN(BrakingPropFront, "BRAKING PROP FRONT");
VELMORA_CHASSIS_PLAIN(BrakingMinThrottle, "BRAKING MIN THROTTLE");
VELMORA_CHASSIS_PLAIN(ThrottleRollOnRate, "THROTTLE ROLL ON RATE");
VELMORA_CHASSIS_PLAIN(CentreDiffTorqueSplitFixed, "CENTRE DIFF TORQUE SPLIT FIXED");
VELMORA_CHASSIS_PLAIN(FuelMassPropFront, "FUEL MASS PROP FRONT");
VELMORA_CHASSIS_PLAIN(FuelVolumeDelta, "FUEL VOLUME DELTA");
VELMORA_CHASSIS_FLAG(IsABS, "IS ABS");
VELMORA_CHASSIS_FLAG(LazyGearChange, "LAZY GEAR CHANGE");
VELMORA_CHASSIS_FLAG(IsActiveCentreDiff, "IS ACTIVE CENTRE DIFF");
VELMORA_CHASSIS_FLAG(SetupWheelsAreUsed, "SETUP WHEELS ARE USED");
// Written out by hand because it is the one whole number here; its setter takes an int32_t, and
// the index is ignored both ways.
inline const Whole<Chassis> DriveType{"DRIVE TYPE", [](const Chassis& c, int32_t) { return c.DriveType(); },
                                      [](Chassis& c, int32_t, int32_t v) { c.SetDriveType(v); }};
/// Derived by Refresh, shown only.
inline const Number<Chassis> TotalMassGrid{"TOTAL MASS GRID", velmora::eUCMass,
                                           [](const Chassis& c, int32_t i, int32_t u) { return c.TotalMassGrid(i, u); },
                                           nullptr};

#undef VELMORA_CHASSIS_AT
#undef VELMORA_CHASSIS_UNITS
#undef VELMORA_CHASSIS_PLAIN
#undef VELMORA_CHASSIS_FLAG

}  // namespace velmoraui::editors::values::chassis
