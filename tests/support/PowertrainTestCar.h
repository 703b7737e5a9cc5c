// A car whose powertrain figures are easy to work out by hand, filled into an event in memory: four
// corners of 150 kg on 300 mm tyres, a four-speed gearbox with overall ratios 12, 8, 6 and 4 at 90 %
// efficiency, and an engine of a flat 200 N.m at full throttle with no air correction. Header-only,
// shared by the powertrain tests and benchmark.
#pragma once

#include <cstdint>

#include "event/SimEvent.h"
#include "platform/SafeArray.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "EventFiles.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace testing_support {

/// The hand figures of the test car.
struct PowertrainTestCar {
  static constexpr double kCornerMass = 150;         ///< [kg]
  static constexpr double kRadius = 300;             ///< rolling radius of every tyre [mm]
  static constexpr double kInertiaFront = 1.0;       ///< front axle [kg.m2]
  static constexpr double kInertiaRear = 2.0;        ///< rear axle [kg.m2]
  static constexpr double kEngineInertia = 0.1;      ///< [kg.m2]
  static constexpr double kTorque = 200;             ///< at full throttle, any rpm [N.m]
  static constexpr double kEfficiency = 0.9;         ///< driveline
  static constexpr int32_t kMaxRpm = 12000;
  static constexpr int32_t kMinRpm = 2000;
  static constexpr int32_t kChangeUpRpm = 10000;     ///< gears 1 to 3
  static constexpr int32_t kChangeDownRpm = 6000;    ///< gears 1 to 3
  static constexpr double kRatios[5] = {0, 12, 8, 6, 4};  ///< overall ratio by gear

  /// Fills `event` with the car (rear drive, no energy system, stepped gearbox, no change times or delay)
  /// on the 5 km test circuit and refreshes the modules the powertrain reads.
  static void Fill(velmora::SimEvent& event) {
    using namespace velmora;
    Chassis& chassis = event.ChassisModule();
    for (int32_t p = ePosFL; p <= ePosRR; ++p) chassis.SetTotalMassSetup(p, kCornerMass);
    chassis.SetAxleInertia(ePosF, kInertiaFront);
    chassis.SetAxleInertia(ePosR, kInertiaRear);
    chassis.SetDriveType(Chassis::kDriveRearWheel);
    chassis.SetBrakingPropFront(0.6);
    chassis.SetBrakingAuthorityMax(20000);
    chassis.Refresh();

    TyreSet& tyres = event.TyreSetModule();
    for (int32_t p = ePosFL; p <= ePosRR; ++p) {
      tyres.Tyres(p).SetIsFixedRollingRadius(true);
      tyres.Tyres(p).SetRollingRadius(kRadius);
    }

    Gearbox& gearbox = event.GearboxModule();
    gearbox.SetIsCVT(false);
    gearbox.SetChangeGearCount(4);
    const int32_t teethOut[] = {0, 30, 20, 15, 10};
    for (int32_t g = 1; g <= 4; ++g) {
      gearbox.SetChangeGearTeethIn(g, 10);
      gearbox.SetChangeGearTeethOut(g, teethOut[g]);
      gearbox.SetChangeUpRPM(g, g < 4 ? kChangeUpRpm : 0);
      gearbox.SetChangeDownRPM(g, g < 4 ? kChangeDownRpm : 0);
      if (g > 1) gearbox.SetChangeTimes(g, 0);
    }
    gearbox.SetInputGearTeethIn(1);
    gearbox.SetInputGearTeethOut(1);
    gearbox.SetTransferTeethIn(1);
    gearbox.SetTransferTeethOut(1);
    gearbox.SetFinalDriveTeethIn(10);
    gearbox.SetFinalDriveTeethOut(40);
    gearbox.SetChangeDelay(0);
    gearbox.SetMechanicalEfficiency(kEfficiency);
    gearbox.Refresh();

    Engine& engine = event.EngineModule();
    engine.SetInertiaEngine(eUCRotationalInertia_kg_m2, kEngineInertia);
    engine.SetMaxRpm(kMaxRpm);
    engine.SetMinRpm(kMinRpm);
    engine.SetAirboxEfficiency(0);
    engine.SetOutputModifier(1);
    engine.SetNoEnvCompensation(true);
    platform::DoubleArray map(platform::Bounds{0, 3}, platform::Bounds{0, 2});
    map(0, 1) = 0;
    map(0, 2) = 1;
    const double rpm[] = {0, 1000, 7000, 13000};
    for (int32_t r = 1; r <= 3; ++r) {
      map(r, 0) = rpm[r];
      map(r, 1) = 0;
      map(r, 2) = kTorque;
    }
    engine.SetTorqueDataTable(eUCTorque_N_m, map);
    engine.Refresh();

    event.SetPowertrainType(0);
    event.EnergyModule().Refresh();
    event_files::BuildCircuit(event.TrackModule(), 200);
    event.TrackModule().Refresh();
    event.EnvironmentModule().Refresh();
  }

  /// Road speed [m/s] at which the engine turns at `rpm` in `gear`.
  static double SpeedAt(double rpm, int32_t gear) {
    return rpm * (kRadius / 1000) * 6.283185308 / 60 / kRatios[gear];
  }
};

}  // namespace testing_support
