// The powertrain model along the lap: the preparation of a lap (power-source limits, equivalent
// masses, change speeds), gear choice and power-source state of every trial vehicle state, thrust at
// the wheels within the grip, brake force split and brake-energy recovery, and the re-alignment of a
// solved segment's thrust with the acceleration it was given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/SafeArray.h"
#include "solver/GripTables.h"
#include "solver/SegmentEnergyState.h"
#include "solver/StateRequest.h"
#include "solver/StateRow.h"
#include "utilities/Common.h"

namespace velmora {

class MEnergy;
class SimEvent;
class EngineServices;
class RunEnvironment;

/// Rolling radii [mm] of one state: the four corners and the front, rear and overall means.
struct RollingRadii {
  double FL = 0.0;     ///< front left [mm]
  double FR = 0.0;     ///< front right [mm]
  double RL = 0.0;     ///< rear left [mm]
  double RR = 0.0;     ///< rear right [mm]
  double Front = 0.0;  ///< mean of FL and FR [mm]
  double Rear = 0.0;   ///< mean of RL and RR [mm]
  double Total = 0.0;  ///< mean of Front and Rear [mm]
};

/// What the powertrain state of one trial state gives (all 0 and false until set).
struct PowertrainStateResult {
  double wheelThrust = 0.0;             ///< thrust at the driven wheels, less the driveline's inertia force [N]
  double frontIndependentThrust = 0.0;  ///< thrust of the independent electric drive at the front [N]
  double rearIndependentThrust = 0.0;   ///< thrust of the independent electric drive at the rear [N]
  double mapTorque = 0.0;               ///< mapped torque of the power source [N.m]
  double deliveredTorque = 0.0;         ///< delivered torque of the power source [N.m]
  double rpm = 0.0;                     ///< power-source speed [rpm]
  double gear = 0.0;                    ///< gear (0 with a continuously variable transmission)
  double gearRatio = 0.0;               ///< overall ratio (0 while a gear change is in progress)
  bool revLimiter = false;              ///< the rev limiter cut the torque
};

/// How energy management reads the demands of the energy records: fixed when it is set up for a lap
/// (until then, as the track names them at the powertrain's preparation).
struct EnergyDemandTypes {
  int32_t boost = 0;  ///< 0 torque [N.m], 1 power [W], 2 motor map number
  int32_t regen = 1;  ///< 1 power [W], 2 torque [N.m]
};

/// The powertrain model of one run, on the modules of one event (which must outlive it). Its data
/// describe the last InitPowertrain; two models in one process share nothing. Errors carry the
/// source prefix "Powertrain". The per-state routines allocate nothing.
class MPowertrain {
public:
  /// The full turn as every conversion between rpm and speed writes it.
  static constexpr double kFullTurn = 6.283185308;
  /// Standard gravity [m/s2].
  static constexpr double kGravity = 9.80665;
  /// Road speed [m/s] a continuously variable transmission assumes at standstill.
  static constexpr double kCvtStandstillSpeed = 5.0;
  /// Rpm cap of the energy functions when no electric machine limits them.
  static constexpr double kNoEnergyRpmCap = 1e12;
  /// A lift-off torque demand at or below this value demands none [N.m].
  static constexpr double kNoLiftOffDemand = -999.0;

  /// A model on `event`'s modules, not yet prepared.
  MPowertrain(RunEnvironment& engine, SimEvent& event);
  MPowertrain(const MPowertrain&) = delete;
  MPowertrain& operator=(const MPowertrain&) = delete;

  /// The event whose modules the model reads.
  SimEvent& Event() const noexcept { return event_; }

  // --- preparation of a lap ---
  /// Builds the power-source limits and inertia, the equivalent masses and the change speeds from the
  /// event's modules and hands change speeds and masses to the engine's results info. On failure error
  /// 80048439 (source "Powertrain.InitPowertrain") and the previous preparation stays whole.
  void InitPowertrain();
  /// Whether InitPowertrain has succeeded once.
  bool IsPrepared() const noexcept { return prepared_; }
  /// Rotational inertia of the power source [kg.m2].
  double PowerSourceInertia() const noexcept { return prep_.inertia; }
  /// Rpm of maximum power of the power source.
  double PowerSourceMaxPowerRpm() const noexcept { return prep_.maxPowerRpm; }
  /// Maximum rpm of the power source.
  int32_t PowerSourceMaxRpm() const noexcept { return prep_.maxRpm; }
  /// Minimum rpm of the power source.
  int32_t PowerSourceMinRpm() const noexcept { return prep_.minRpm; }
  /// Highest rpm at which boost, lift-off and regeneration act.
  double EnergyFunctionRpmCap() const noexcept { return prep_.energyRpmCap; }
  /// Driven rolling radius [m] under the static loads at standstill.
  double InitDrivenRollingRadius() const noexcept { return prep_.initDrivenRadius; }
  /// Road speed [m/s] of the change up of a gear (0 to the change gear count); error 9 otherwise.
  double GetChangeUpSpeed(int32_t anGear) const;
  /// Road speed [m/s] of the change down of a gear (0 to the change gear count); error 9 otherwise.
  double GetChangeDownSpeed(int32_t anGear) const;
  /// Equivalent mass [kg] of an axle's rotating parts (1 front, 2 rear) in a gear; error 9 otherwise.
  double GetEquivalentMass(int32_t anAxle, int32_t anGear) const;
  /// Equivalent mass [kg] of the driven axle(s) in a gear.
  double DrivenEquivalentMass(int32_t anGear) const;
  /// Equivalent mass [kg] of the undriven axle in a gear (0 with four-wheel drive).
  double UndrivenEquivalentMass(int32_t anGear) const;
  /// The four tyres' rolling radii at speed [m/s], cambers [deg] and vertical loads [N], FL to RR. Once prepared
  /// with every tyre's radius fixed in its own data, those fixed radii, which no speed, load or camber changes.
  RollingRadii CalcRollingRadii(double speed, const CornerValues& camber, const CornerValues& load,
                                const StateRow& row);
  /// Rolling radius [mm] of the driven wheels by drive type (0 for an unknown type).
  double DrivenRollingRadius(const RollingRadii& radii) const;
  /// Overall ratio that turns the power source at `rpm` at road speed [m/s] on wheels of radius [m].
  double CvtRatio(double speed, double rpm, double rollingRadius) const;
  /// The gear whose change-up speed the road speed [m/s] has passed.
  int32_t GearByChangeUpSpeed(double speed) const;
  /// The gear whose change-down speed the road speed [m/s] has passed.
  int32_t GearByChangeDownSpeed(double speed) const;
  /// Power-source rpm in a gear at road speed [m/s] on wheels of radius [m], to the nearest whole number.
  int32_t EngineRpmInGear(double speed, double gear, double rollingRadius) const;
  /// The rpm limit in top gear: its change-up rpm when that lies between 0 and the maximum rpm.
  int32_t TopGearLimitRpm() const;

  // --- the energy records ---
  /// The demand types of the energy records.
  const EnergyDemandTypes& DemandTypes() const noexcept { return demandTypes_; }
  /// Energy management fixes the demand types at its set-up for a lap.
  void SetDemandTypes(const EnergyDemandTypes& types) noexcept { demandTypes_ = types; }
  /// The energy management of the run (not owned; nullptr for none): its demand types replace the
  /// track's at every preparation.
  void AttachEnergyManagement(const MEnergy* energy) noexcept;

  // --- state of one trial state ---
  /// Gear (or CVT ratio), power-source rpm, energy-function torques and thrust of one state. `throttle`
  /// [fraction] and `energyState` are read and rewritten; `row` is read (segment number, engine lookups).
  void CalcPowertrainState(double drivenWheelSpeed, double accel, int32_t sense, double neighbourGear,
                           double cornerGear, double timeSinceGearChange, bool freeGearChoice, double& throttle,
                           int32_t engineMap, double storedEnergy, SegmentEnergyState& energyState,
                           const RollingRadii& radii, const StateRow& row, PowertrainStateResult& result);
  /// Delivered torque [N.m] and thrust [N] at the wheels of a mapped torque [N.m] in a gear and ratio.
  void CalcThrustFromTorque(double drivenWheelSpeed, double accel, double gear, double gearRatio, double mapTorque,
                            const SegmentEnergyState& energyState, const RollingRadii& radii, double& deliveredTorque,
                            double& wheelThrust, double& frontIndependentThrust, double& rearIndependentThrust);

  // --- thrust at the wheels ---
  /// The powertrain's answer for one state within the grip the planar balance left: gear, torques,
  /// throttle, thrust and brake forces into `row`; the request's energy record is rewritten.
  void CalcPowertrainThrust(StateRequest& request, const AxleGripTable& axleGrip, const CornerGripTable& cornerGrip,
                            StateRow& row);
  /// Whether CalcPowertrainThrust may give a trial the rolling radii and powertrain state it found last where
  /// their inputs are the same bit for bit. Only for a caller that changes none of the event's data between
  /// such calls without preparing the powertrain again (a lap does not); off until switched on.
  void KeepTrialStates(bool on) noexcept;
  /// The powertrain states CalcPowertrainThrust gave as kept since keeping was last switched.
  int64_t KeptTrialStates() const noexcept { return keptTrialStates_; }
  /// Shares a thrust demand [N] between the axles within their grip [N] by drive type and centre
  /// differential; `frontExtra` and `rearExtra` act outside the shared driveline; a cornering demand is
  /// capped at `thrustCap`.
  void CalcThrustAuthority(double frontGrip, double rearGrip, double thrustDemand, double frontExtra,
                           double rearExtra, int32_t driveType, int32_t sense, double thrustCap, double& frontThrust,
                           double& rearThrust, double& totalThrust) const;
  /// The throttle after a segment time [s] from the previous throttle, by the chassis' roll-on rate.
  double RollOnThrottleLimit(double segmentTime, double previousThrottle, int32_t sense) const;
  /// Shares each axle's drive less brake force [N] between its wheels (channels 164 to 167): by their loads,
  /// or with anti-lock brakes by the grip each loaded wheel has left [N] (`wheelGrip`, by corner).
  void SplitAxleForceToWheels(double frontDrive, double rearDrive, double frontBrake, double rearBrake,
                              const CornerGripTable& wheelGrip, StateRow& row) const;

  // --- segment thrust recalculation ---
  /// Makes a solved row's thrust, torque, throttle and brake forces agree with a new acceleration
  /// [m/s2] and segment time [s]; thrust is turned into torque at the given acceleration and speed.
  void RecalcSegmentThrust(double newAccel, double newSegmentTime, double conversionAccel, double conversionSpeed,
                           StateRow& row);
  /// Map torque [N.m] that gives a thrust [N] at the wheels in a gear at speed [m/s], acceleration
  /// [m/s2] and rolling radius [m].
  double ThrustToMapTorque(double thrust, double gear, double speed, double accel, double rollingRadius) const;
  /// The throttle that gives a thrust [N]; the extra torques [N.m] are set to 0 when the map cannot
  /// give the rest; `torque` receives the torque the throttle was looked up for.
  double FindThrottleForThrust(double thrust, double rpm, double gear, double speed, double accel, int32_t engineMap,
                               const StateRow& row, double rollingRadius, double& extraTorque1, double& extraTorque2,
                               double& torque);

  // --- brakes ---
  /// Front, rear and total friction brake force [N] for a demand [N] within each axle's grip [N] less
  /// the powertrain's braking (drive forces negative when braking).
  void CalcBrakeForceSplit(double frontGrip, double rearGrip, double frontDriveForce, double rearDriveForce,
                           double brakeDemand, double& frontBrake, double& rearBrake, double& totalBrake) const;
  /// The motor-generator's recovery torque, the brake pressures and the inboard brake forces of a state
  /// (channels 29, 45, 46, 195 to 197 of `row`).
  void CalcBrakeRecovery(double drivenWheelSpeed, double brakeDemand, StateRow& row);
  /// Recovery force [N] of each axle for a recovery torque [N.m] and the axles' brake forces [N].
  void SplitRecoveryTorque(double recoveryTorque, double frontBrakeForce, double rearBrakeForce, double gearRatio,
                           double rollingRadiusFront, double rollingRadiusRear, double rollingRadiusMean,
                           double& frontRecovery, double& rearRecovery) const;
  /// Friction brake force of each corner (FL to RR, negative when braking) of a request, less what the
  /// motor-generator takes.
  void CalcCornerBrakeForces(const StateRequest& request, CornerValues& corners) const;

  // --- self-tests ---
  /// The thrust authority against fixed cases on the event's chassis, which it leaves as it found it.
  bool SelfTest_CalcThrustAuthority(std::string& testName);
  /// Whether a thrust authority result (total, front, rear [N]) is the expected one: all three within 1e-6 N.
  static bool SelfTestResultsAgree(double expectedTotal, double expectedFront, double expectedRear, double total,
                                   double front, double rear) noexcept;
  /// Runs the self-tests on the event given (the current event of the entry object that runs them; a new
  /// event of the services when there is none), in a run of the services outside any session.
  static void TestsRun(EngineServices& services, SimEvent* event, bku::TestList& failedTests,
                       bku::TestList& passedTests);

private:
  /// The data of one preparation.
  struct Preparation {
    double inertia = 0.0;
    double maxPowerRpm = 0.0;
    int32_t maxRpm = 0;
    int32_t minRpm = 0;
    double energyRpmCap = 0.0;
    double initDrivenRadius = 0.0;
    int32_t gearCount = -1;  ///< last index of the tables; -1 before any preparation
    std::array<double, 11> changeUp{};
    std::array<double, 11> changeDown{};
    std::array<std::array<double, 11>, 2> equivalentMass{};  ///< front, rear by gear
    bool fixedRadii = false;  ///< whether every tyre's rolling radius is the fixed one of its own data
    RollingRadii radii{};     ///< the static rolling radii, every state's where they are fixed
  };

  static std::size_t GearIndex(const Preparation& p, int32_t anGear);
  int32_t TopGearLimitRpm(const Preparation& p) const;
  void BuildPreparation(Preparation& p);
  /// The four tyres' rolling radii as each tyre finds them.
  RollingRadii LookUpRollingRadii(double speed, const CornerValues& camber, const CornerValues& load,
                                  const StateRow& row);
  /// The state vector the component lookups take, holding `row` when an external model reads it.
  platform::DoubleArray& StateVector(const StateRow& row);
  // The energy records, as energy management reads them.
  bool IsBoostActive(const SegmentEnergyState& s) const noexcept;
  bool IsBoostUnstarted(const SegmentEnergyState& s) const;
  bool IsLiftOffActive(const SegmentEnergyState& s) const noexcept;
  bool IsRegenActive(const SegmentEnergyState& s) const noexcept;
  void InterruptBoost(SegmentEnergyState& s, int32_t cause) const;
  // The stages of the per-state routines are inline, each defined and called in one source file only, so that
  // splitting the routines into them costs a state no calls.
  /// The gear of one state, its power source's rpm there and the gear change under way.
  struct GearChoice {
    double gear = 0.0;      ///< gear (0 with a continuously variable transmission)
    double rpm = 0.0;       ///< power-source speed in that gear [rpm], before the minimum rpm holds it
    bool changing = false;  ///< whether a gear change keeps the clutch open in the segment
    double openTime = 0.0;  ///< the part of the change still to come, from the segment's start [s]
  };
  /// The gear (or CVT ratio) and rpm of a state on driven wheels of radius `r` [m] in `segment`: the change under
  /// way into the neighbour's gear, the neighbour's gear held through the change delay, else the gear its sense
  /// chooses. Sets the result's gear and overall ratio.
  inline GearChoice ChooseGear(double drivenWheelSpeed, int32_t sense, double neighbourGear, double cornerGear,
                               double timeSinceGearChange, bool freeGearChoice, double r, int32_t segment,
                               PowertrainStateResult& result) const;
  /// The gear a state's sense chooses from the change-up and change-down gears of its speed (or the segment's
  /// own gear) beside the neighbour's and the corner's gear; `held`: the neighbour's gear was held and let go.
  inline double GearForSense(double drivenWheelSpeed, int32_t sense, double neighbourGear, double cornerGear, bool held,
                             double r, int32_t segment) const;
  /// The share of `segment` [fraction] the clutch drives in: what the gear change leaves of the segment's time at
  /// its starting speed [m/s], 0 when the change fills it, 1 without a change.
  inline double ClutchDriveShare(const GearChoice& choice, int32_t segment, double drivenWheelSpeed) const;
  /// The boost, lift-off and regeneration torques [N.m] of a state at `rpm` into its energy record, and the
  /// throttle that lift-off or regeneration sets.
  inline void EnergyFunctionTorques(double drivenWheelSpeed, double rpm, double& throttle, int32_t engineMap,
                                    SegmentEnergyState& es, const RollingRadii& radii) const;
  /// The rolling radii of a trial's thrust: the fixed ones where they are fixed, else those kept where the
  /// request's wheel speed, cambers and loads are the kept ones bit for bit.
  RollingRadii TrialRollingRadii(const StateRequest& request, const StateRow& row);
  /// The powertrain state of a trial's thrust at `throttle` (CalcPowertrainState on the request, its energy
  /// record rewritten, `throttle` and `result` set): the kept one where every input is the kept one bit for bit.
  void TrialPowertrainState(StateRequest& request, double& throttle, int32_t engineMap, const RollingRadii& radii,
                            const StateRow& row, PowertrainStateResult& result);
  /// What the thrust of one state comes to before its row is written: the powertrain state and throttle, the
  /// demand [N] and the thrust used at each axle and in all [N], the delivered torque [N.m], each axle's grip [N]
  /// as its brakes are held to it, and the friction brake forces and their limit [N].
  struct ThrustOutcome {
    PowertrainStateResult st;
    double throttle = 0.0;
    double demand = 0.0;
    double front = 0.0;
    double rear = 0.0;
    double achieved = 0.0;
    double finalDelivered = 0.0;
    double frontGrip = 0.0;
    double rearGrip = 0.0;
    double brakeF = 0.0;
    double brakeR = 0.0;
    double brakeT = 0.0;
    double brakeLimit = 0.0;
  };
  /// The braking part of CalcPowertrainThrust: the overrun within each axle's grip (or a drive where the row is to
  /// hold an acceleration the overrun cannot give), the brake limit the roll-off and a held acceleration allow,
  /// and the brake forces split between the axles and the wheels.
  inline void BrakingThrust(StateRequest& request, const AxleGripTable& axleGrip, const CornerGripTable& cornerGrip,
                            StateRow& row, const RollingRadii& radii, int32_t engineMap, ThrustOutcome& outcome);
  /// The driven part of CalcPowertrainThrust (accelerating and cornering rows, and braking rows that hold an
  /// acceleration above what the overrun gives): a `thrustCap` [N] that is a number (not NaN) caps the demand, met at full
  /// throttle as far as the cap allows.
  void DriveThrust(StateRequest& request, const AxleGripTable& axleGrip, const CornerGripTable& cornerGrip,
                   StateRow& row, const RollingRadii& radii, int32_t engineMap, ThrustOutcome& outcome,
                   double thrustCap);
  /// The map and delivered torques and the throttle of the thrust a drive uses where its grip holds it short of the
  /// demand, the energy torques it cannot use taken back; `extraF` and `extraR` [N] are the independent drive's
  /// thrusts, `delivered` [N.m] the delivered torque of the whole demand.
  inline void TorqueForThrustUsed(StateRequest& request, const StateRow& row, int32_t engineMap, double extraF,
                                  double extraR, double delivered, ThrustOutcome& outcome);
  /// Writes a state's thrust into its row: rolling radii, rpm, gear, thrust and its front share, torque, throttle,
  /// rev limiter, demand per grip, brake forces, the energy channels and the net force.
  inline void WriteThrustRow(const StateRequest& request, const RollingRadii& radii, const ThrustOutcome& outcome,
                             StateRow& row);
  /// Writes the request's energy record into the row's energy channels at `rpm` with the brake recovery of
  /// `brakeLimit` [N] where energy management is in use; clears them otherwise.
  inline void WriteEnergyChannels(const StateRequest& request, double rpm, double brakeLimit, StateRow& row);

  RunEnvironment& engine_;
  SimEvent& event_;
  Preparation prep_;
  bool prepared_ = false;
  EnergyDemandTypes demandTypes_;
  const MEnergy* energyManagement_ = nullptr;
  /// What a trial's thrust last found before the grip comes in, with the inputs it was found from bit for bit:
  /// the planar balances of one vehicle state ask for its thrust again from the same inputs, only their grip
  /// differing. Kept only while keeping is on; forgotten at each preparation, when energy management is attached
  /// and when keeping is switched; never kept while an external engine or tyre model reads the rows.
  struct TrialKeep {
    static constexpr std::size_t kRadiiInputs = 9;
    static constexpr std::size_t kStateInputs = 30;
    bool radiiKept = false;
    std::array<uint64_t, kRadiiInputs> radiiInputs{};
    RollingRadii radii;
    bool stateKept = false;
    std::array<uint64_t, kStateInputs> stateInputs{};
    double throttle = 0.0;
    SegmentEnergyState energyState;
    PowertrainStateResult result;
  };
  TrialKeep trialKeep_;
  bool keepingTrials_ = false;
  int64_t keptTrialStates_ = 0;
  platform::DoubleArray stateVector_;   ///< channels 1 to the channel count
  platform::DoubleArray hookCorners_;   ///< positions 4 to 7
};

}  // namespace velmora
