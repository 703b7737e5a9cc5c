// Units classes and their unit codes. A unit code is a fixed identifier within its class (its
// hundreds do not follow the class number); the five scalar classes have the single code 0.
// A units argument of -1 stands for the user's current display unit of the class.
#pragma once

#include <cstdint>

namespace velmora {

/// Units argument meaning "the class's current display unit".
inline constexpr int32_t kCurrentDisplayUnits = -1;

/// The units classes; every physical quantity of the engine belongs to one of them.
enum EUnitsClass : int32_t {
  eUCScalar_fp = 0,             ///< scalar shown unchanged
  eUCScalar_0dp = 1,            ///< scalar shown with no decimals
  eUCScalar_2dp = 2,            ///< scalar shown with two decimals
  eUCScalar_3dp = 3,            ///< scalar shown with three decimals
  eUCScalar_percent = 4,        ///< fraction shown as a percentage
  eUCAcceleration = 5,          ///< acceleration, internal [m/s2]
  eUCAngle = 6,                 ///< angle, internal [deg]
  eUCAngularSpringRate = 7,     ///< angular spring rate, internal [N/deg]
  eUCDisplacement = 8,          ///< displacement, internal [mm]
  eUCBSFC = 9,                  ///< brake specific fuel consumption, internal [g/kW.h]
  eUCCurrent = 10,              ///< electric current, internal [A]
  eUCDensity = 11,              ///< density, internal [kg/m3]
  eUCDistance = 12,             ///< distance, internal [m]
  eUCEnergy = 13,               ///< energy, internal [J]
  eUCForce = 14,                ///< force, internal [N]
  eUCMass = 15,                 ///< mass, internal [kg]
  eUCMassFlowRate = 16,         ///< mass flow rate, internal [kg/h]
  eUCPower = 17,                ///< power, internal [W]
  eUCPressure = 18,             ///< pressure, internal [mbar]
  eUCRotationalInertia = 19,    ///< rotational inertia, internal [kg.m2]
  eUCSpeed = 20,                ///< speed, internal [m/s]
  eUCSpringRate = 21,           ///< linear spring rate, internal [N/mm]
  eUCTemperature = 22,          ///< temperature, internal [deg C]
  eUCTime = 23,                 ///< time, internal [sec]
  eUCTorque = 24,               ///< torque, internal [N.m]
  eUCTorsionalSpringRate = 25,  ///< torsional spring rate, internal [N.m/deg]
  eUCVoltage = 26,              ///< voltage, internal [V]
  _eUCLastPlusOne = 27,         ///< number of classes; closes the list
};

/// Units of acceleration.
enum EUnitsClassAcceleration : int32_t {
  eUCAcceleration_g = 100,          ///< standard gravity
  eUCAcceleration_in_per_s2 = 101,  ///< inches per second squared
  eUCAcceleration_m_per_s2 = 102,   ///< metres per second squared (internal)
  eUCAcceleration_mm_per_s2 = 103,  ///< millimetres per second squared
};

/// Units of angle.
enum EUnitsClassAngle : int32_t {
  eUCAngle_deg = 200,  ///< degrees (internal)
};

/// Units of angular spring rate.
enum EUnitsClassAngularSpringRate : int32_t {
  eUCAngularSpringRate_N_per_deg = 1800,   ///< newtons per degree (internal)
  eUCAngularSpringRate_lb_per_deg = 1801,  ///< pounds force per degree
};

/// Units of displacement.
enum EUnitsClassDisplacement : int32_t {
  eUCDisplacement_in = 400,  ///< inches
  eUCDisplacement_mm = 401,  ///< millimetres (internal)
};

/// Units of brake specific fuel consumption.
enum EUnitsClassBSFC : int32_t {
  eUCBSFC_g_per_kW_h = 2100,    ///< grams per kilowatt hour (internal)
  eUCBSFC_lb_per_bhp_h = 2101,  ///< pounds per horsepower hour
};

/// Units of electric current.
enum EUnitsClassCurrent : int32_t {
  eUCCurrent_mA = 2300,  ///< milliamperes
  eUCCurrent_A = 2301,   ///< amperes (internal)
  eUCCurrent_kA = 2302,  ///< kiloamperes
};

/// Units of density.
enum EUnitsClassDensity : int32_t {
  eUCDensity_kg_per_m3 = 300,  ///< kilograms per cubic metre (internal)
};

/// Units of distance.
enum EUnitsClassDistance : int32_t {
  eUCDistance_mm = 500,     ///< millimetres
  eUCDistance_in = 501,     ///< inches
  eUCDistance_ft = 502,     ///< feet
  eUCDistance_m = 503,      ///< metres (internal)
  eUCDistance_km = 504,     ///< kilometres
  eUCDistance_miles = 505,  ///< statute miles
};

/// Units of energy.
enum EUnitsClassEnergy : int32_t {
  eUCEnergy_J = 2200,     ///< joules (internal)
  eUCEnergy_MJ = 2201,    ///< megajoules
  eUCEnergy_kW_h = 2202,  ///< kilowatt hours
};

/// Units of force.
enum EUnitsClassForce : int32_t {
  eUCForce_lb = 600,  ///< pounds force
  eUCForce_kg = 601,  ///< kilograms force
  eUCForce_N = 602,   ///< newtons (internal)
};

/// Units of mass.
enum EUnitsClassMass : int32_t {
  eUCMass_lb = 800,  ///< pounds
  eUCMass_kg = 801,  ///< kilograms (internal)
};

/// Units of mass flow rate; the per-second codes are declared but not convertible.
enum EUnitsClassMassFlowRate : int32_t {
  eUCMassFlowRate_kg_per_h = 2000,  ///< kilograms per hour (internal)
  eUCMassFlowRate_lb_per_h = 2001,  ///< pounds per hour
  eUCMassFlowRate_kg_per_s = 2002,  ///< kilograms per second (not in the conversion table)
  eUCMassFlowRate_lb_per_s = 2003,  ///< pounds per second (not in the conversion table)
};

/// Units of power.
enum EUnitsClassPower : int32_t {
  eUCPower_kg_mm2_per_s3 = 1000,  ///< kilogram square millimetres per cubic second
  eUCPower_W = 1001,              ///< watts (internal)
  eUCPower_BHP = 1002,            ///< brake horsepower
  eUCPower_PS = 1003,             ///< metric horsepower
  eUCPower_kW = 1004,             ///< kilowatts
};

/// Units of pressure.
enum EUnitsClassPressure : int32_t {
  eUCPressure_mBar = 1100,        ///< millibar (internal)
  eUCPressure_in_H20 = 1101,      ///< inches of water
  eUCPressure_in_Hg = 1102,       ///< inches of mercury
  eUCPressure_N_per_mm2 = 1103,   ///< newtons per square millimetre
  eUCPressure_kg_per_mm2 = 1104,  ///< kilograms force per square millimetre
  eUCPressure_psi = 1105,         ///< pounds force per square inch
};

/// Units of rotational inertia.
enum EUnitsClassRotationalInertia : int32_t {
  eUCRotationalInertia_kg_m2 = 1200,     ///< kilogram square metres (internal)
  eUCRotationalInertia_kg_mm2 = 1201,    ///< kilogram square millimetres
  eUCRotationalInertia_lb_in2 = 1202,    ///< pound square inches
  eUCRotationalInertia_lb_ft2 = 1203,    ///< pound square feet
  eUCRotationalInertia_slug_ft2 = 1204,  ///< slug square feet
};

/// Units of speed.
enum EUnitsClassSpeed : int32_t {
  eUCSpeed_mm_per_s = 1300,  ///< millimetres per second
  eUCSpeed_in_per_s = 1301,  ///< inches per second
  eUCSpeed_m_per_s = 1302,   ///< metres per second (internal)
  eUCSpeed_kph = 1303,       ///< kilometres per hour
  eUCSpeed_mph = 1304,       ///< miles per hour
};

/// Units of linear spring rate.
enum EUnitsClassSpringRate : int32_t {
  eUCSpringRate_lb_per_in = 1400,  ///< pounds force per inch
  eUCSpringRate_kg_per_mm = 1401,  ///< kilograms force per millimetre
  eUCSpringRate_N_per_mm = 1402,   ///< newtons per millimetre (internal)
};

/// Units of temperature.
enum EUnitsClassTemperature : int32_t {
  eUCTemperature_degC = 1500,  ///< degrees Celsius (internal)
  eUCTemperature_degF = 1501,  ///< degrees Fahrenheit (affine conversion)
};

/// Units of time.
enum EUnitsClassTime : int32_t {
  eUCTime_sec = 1600,  ///< seconds (internal)
};

/// Units of torque.
enum EUnitsClassTorque : int32_t {
  eUCTorque_N_mm = 1700,   ///< newton millimetres
  eUCTorque_N_m = 1701,    ///< newton metres (internal)
  eUCTorque_kg_mm = 1702,  ///< kilogram force millimetres
  eUCTorque_lb_ft = 1703,  ///< pound force feet
  eUCTorque_lb_in = 1704,  ///< pound force inches
};

/// Units of torsional spring rate.
enum EUnitsClassTorsionalSpringRate : int32_t {
  eUCTorsionalSpringRate_N_m_per_deg = 1900,    ///< newton metres per degree (internal)
  eUCTorsionalSpringRate_lb_ft_per_deg = 1901,  ///< pound force feet per degree
};

/// Units of voltage.
enum EUnitsClassVoltage : int32_t {
  eUCVoltage_mV = 2400,  ///< millivolts
  eUCVoltage_V = 2401,   ///< volts (internal)
  eUCVoltage_kV = 2402,  ///< kilovolts
};

}  // namespace velmora
