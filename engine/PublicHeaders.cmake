# The engine's public headers: all the program (ui/) and the tools see of the engine, each under the
# include text it has in the engine's tree ("vehicle/Aero.h"). engine/CMakeLists.txt stages them at configure
# time as links under <build>/include/velmora/, the only include root velmoracalc hands on; the rest of the
# tree is private to the engine, its tests and its benchmarks. They are the entry object, its services and
# session, the event, the components of every module, the results view and channels, units, errors and the
# self-test runner, and every engine header those include (marked "by inclusion": not for the program to
# include itself). A public header that includes a private one fails to compile outside the engine, and
# scripts/check-layers.sh checks that this list holds every header its headers include.
set(VELMORA_ENGINE_PUBLIC_HEADERS
  control/AutoRun.h  # by inclusion
  control/EngineSession.h
  control/ResultsExport.h  # by inclusion
  control/ResultsView.h
  control/SimControl.h
  event/EventReads.h
  event/SimEvent.h
  external/ComponentEnvironment.h  # by inclusion
  external/EngineEventTarget.h  # by inclusion
  external/EngineServices.h
  external/ExtGeneric.h
  external/ExternalLibraries.h
  external/ExternalModelAbi.h
  external/ModuleEventLinks.h  # by inclusion
  external/RunEnvironment.h  # by inclusion
  foundation/AutoRunTimer.h  # by inclusion
  foundation/CancelToken.h  # by inclusion
  foundation/ComponentFields.h
  foundation/DataChannel.h
  foundation/DataChannels.h
  foundation/DataComponent.h
  foundation/EngineErrors.h
  foundation/FieldAccess.h  # by inclusion
  foundation/FieldIndex.h  # by inclusion
  foundation/MHandshakeCrc.h  # by inclusion
  foundation/MMaths.h  # by inclusion
  foundation/Positions.h
  foundation/ResultsInfo.h
  foundation/RootSearchState.h  # by inclusion
  foundation/UnitsClasses.h
  foundation/UnitsConverter.h
  powertrain/Energy.h
  powertrain/Engine.h
  powertrain/Gearbox.h
  powertrain/PowertrainType.h
  selftest/EngineSelfTests.h
  suspension/CDSusStrut.h
  suspension/SuspBumpRubber.h
  suspension/SuspFileFields.h  # by inclusion
  suspension/SuspInventory.h
  suspension/SuspLegacyCurves.h
  suspension/SuspVariable.h
  suspension/Suspension.h
  track/Environment.h
  track/Track.h
  track/TrackProfile.h
  vehicle/Aero.h
  vehicle/AeroTrimItem.h
  vehicle/AeroTrimSet.h
  vehicle/AeroVariable.h
  vehicle/Chassis.h
  vehicle/Tyre.h
  vehicle/TyreSet.h
)
