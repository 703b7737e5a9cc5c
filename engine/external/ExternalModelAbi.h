/* The binary interface between the engine and the external model libraries XMAero2, XMEngine2,
   XMTyre2 and ExtGeneric: the values that cross, the callbacks and the type of every exported
   function. Plain C, so that a library can be written in any language with C linkage. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Flags cross as 16-bit integers: -1 true, 0 false; the engine takes any non-zero answer as true. */
#define XM_TRUE ((int16_t)-1)
#define XM_FALSE ((int16_t)0)

/* A text: Windows-1252 bytes ending in a zero byte, allocated with malloc; NULL is the empty text.
   A text that a function returns belongs to the caller, which frees it with free(). A text passed by
   value (const char*) is only read. A text passed by reference (XmText*) may be replaced: the library
   frees the old text with free() and stores a new one made with malloc. */
typedef char* XmText;

/* A table of doubles with its own bounds (rank 1 to 3; rank 0 is a table without data). Elements lie
   with the first index varying fastest: element (i, j) is data[(i - lower[0]) + count[0] * (j - lower[1])].
   A table passed by the engine belongs to the engine: the library may read and write its elements but
   must not change its shape or keep the pointer after the call. */
typedef struct XmDoubleTable {
  int32_t rank;
  int32_t lower[3];
  int32_t count[3];
  double* data;
} XmDoubleTable;

/* The kinds of value an XmVariant holds. */
enum XmVariantType {
  XM_EMPTY = 0,
  XM_INT16 = 2,
  XM_INT32 = 3,
  XM_DOUBLE = 5,
  XM_TEXT = 8,
  XM_DOUBLE_TABLE = 0x2005
};

/* One loosely typed value of the generic library's argument array. */
typedef struct XmVariant {
  int32_t type; /* an XmVariantType */
  int32_t reserved;
  union {
    int16_t i16;
    int32_t i32;
    double dbl;
    XmText text;          /* owned by the array: see XmVariantArray */
    XmDoubleTable* table; /* owned by whoever put it there; never freed by the other side */
  } value;
} XmVariant;

/* The argument array of the generic library's Call (indices from lower, which the engine sets to 0).
   The library answers by replacing elements. Texts in the array belong to the array: a library that
   replaces an element holding a text frees that text first and makes any new text with malloc; the
   engine frees every text left in the array after the call. */
typedef struct XmVariantArray {
  int32_t lower;
  int32_t count;
  XmVariant* items;
} XmVariantArray;

/* Copies one state (index + offset, wrapped once over the end of the lap) of the last run's results
   into `row`, a 1-D table that the library dimensions and owns: row(i) := results(channel i, state) for
   i from 1 to the row's upper bound. `errorNumber` receives 0, or the number of the error that stopped
   the copy (9 for a state or channel out of range, or when no results exist). Never fails otherwise. */
typedef void (*XmResultsStateCallback)(int32_t index, int32_t offset, XmDoubleTable* row, int32_t* errorNumber);

/* The engine's current event, as an opaque handle (NULL while there is none). Generic library only. */
typedef void* (*XmEventCallback)(void);

/* ---- Model libraries: start-up and end of run (aero, engine, tyre) ---- */

/* Init(challenge, results-state callback, 0): the library leaves its challenge text in `challenge`. */
typedef int16_t XmInitFn(XmText* challenge, XmResultsStateCallback resultsState, int32_t reserved);
/* GetIdent(client): the library's identifier text. */
typedef XmText XmGetIdentFn(int32_t client);
/* GetIsCompatible(client, identifier): whether the library accepts the identifier; it may rewrite it. */
typedef int16_t XmGetIsCompatibleFn(int32_t client, XmText* identifier);
/* RunComplete(client, results state 0 as a 2-D table indexed by channel and state). */
typedef int16_t XmRunCompleteFn(int32_t client, XmDoubleTable* results);
/* InitEnvironment(client, relative humidity, pressure [mbar], temperature [deg C], wind speed [m/s], wind direction). */
typedef int32_t XmInitEnvironmentFn(int32_t client, double humidity, double pressure, double temperature,
                                    double windSpeed, double windDirection);
/* RaiseEditDialog(client, file path): the library's edit dialog; it may replace the path. */
typedef int16_t XmRaiseEditDialogFn(int32_t client, XmText* filePath);

/* ---- Aero and engine libraries: model data ---- */

/* DataRead, DataWrite(client, file path): non-zero on success. */
typedef int16_t XmDataFileFn(int32_t client, const char* filePath);
/* GetFilepath, GetState(client): a text. */
typedef XmText XmGetTextFn(int32_t client);
/* GetIsDirty(client): non-zero when the model holds unsaved changes. */
typedef int16_t XmGetFlagFn(int32_t client);
/* GetIsValid(client, status): the library leaves its problem list in `status` (passed in empty). */
typedef int16_t XmGetIsValidFn(int32_t client, XmText* status);
/* GetDensity [kg/m3], GetAirboxEfficiency [fraction], GetInertiaEngine [kg.m2], GetOutputModifier (client). */
typedef double XmGetDoubleFn(int32_t client);
/* GetMaxRpm, GetMinRpm, GetMaxPowerRpm (client) [rpm]. */
typedef int32_t XmGetLongFn(int32_t client);
/* FindAeroCoeffs(client, input, front downforce coefficient, rear downforce coefficient, drag coefficient). */
typedef int16_t XmFindAeroCoeffsFn(int32_t client, XmDoubleTable* input, double* czf, double* czr, double* cx);
/* FindEngineTorque(client, state vector, rpm, throttle [fraction], rev-limiter flag) [N.m]. */
typedef double XmFindEngineTorqueFn(int32_t client, XmDoubleTable* stateVector, double rpm, double throttle,
                                    int16_t* revLimiter);
/* FindEngineThrottle(client, state vector, rpm, torque [N.m]) [fraction]. */
typedef double XmFindEngineThrottleFn(int32_t client, XmDoubleTable* stateVector, double rpm, double torque);

/* ---- Tyre library: every model call names the tyre's corner (slot 4 to 7) after the client ---- */

/* DataRead, DataWrite(client, slot, file path): non-zero on success. */
typedef int16_t XmSlotDataFileFn(int32_t client, int32_t slot, const char* filePath);
/* GetFilepath, GetState(client, slot): a text. */
typedef XmText XmSlotGetTextFn(int32_t client, int32_t slot);
/* LetState(client, slot, state text). */
typedef void XmSlotLetStateFn(int32_t client, int32_t slot, const char* state);
/* GetIsDirty(client, slot). */
typedef int16_t XmSlotGetFlagFn(int32_t client, int32_t slot);
/* GetIsValid(client, slot, status). */
typedef int16_t XmSlotGetIsValidFn(int32_t client, int32_t slot, XmText* status);
/* GetSlipAngleMax [deg], GetRollingRadius [mm] (client, slot). */
typedef double XmSlotGetDoubleFn(int32_t client, int32_t slot);
/* FindAligningTorque (slip angle), FindLoadedRadiusEx, FindRollingRadius, FindRollingResistance (speed, load),
   FindNormalLoadEx (speed, deflection): (client, slot, first, second, camber [deg], state vector). */
typedef double XmTyreQueryFn(int32_t client, int32_t slot, double first, double second, double camber,
                             XmDoubleTable* stateVector);
/* FindLoadedRadius (speed, load), FindNormalForce (speed, deflection): (client, slot, first, second, state vector). */
typedef double XmTyreQueryNoCamberFn(int32_t client, int32_t slot, double first, double second,
                                     XmDoubleTable* stateVector);
/* FindLatLongMaxForces(client, slot, slip angle, load, camber, state vector, lateral force, longitudinal force): a code. */
typedef int32_t XmFindLatLongMaxForcesFn(int32_t client, int32_t slot, double slipAngle, double load, double camber,
                                         XmDoubleTable* stateVector, double* lateralForce, double* longitudinalForce);
/* RaiseComponentEditDialog(client, corner position, 0 for the tyre set). */
typedef int16_t XmRaiseComponentEditDialogFn(int32_t client, int32_t position);

/* ---- Generic library ---- */

/* Init(challenge (empty on entry), client kind code, capability flags 1 to 4 (four int16_t, capability 1
   first), host identity text, results-state callback, event callback, 0). */
typedef int16_t XgInitFn(XmText* challenge, int32_t* clientKind, int16_t* capabilities, const char* hostIdentity,
                         XmResultsStateCallback resultsState, XmEventCallback currentEvent, int32_t reserved);
/* Call(client, arguments): element 0 holds the function code; returns the result code. */
typedef int32_t XgCallFn(int32_t client, XmVariantArray* arguments);

#ifdef __cplusplus
}
#endif
