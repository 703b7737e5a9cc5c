// The session of an entry object apart from its services: what the services learn of it, what it lends a
// run (the cancel request, taken from another thread; the once-only warning shared by its runs), and that
// two sessions side by side see none of each other's.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "SampleRun.h"
#include "TestSupport.h"
#include "control/EngineSession.h"
#include "control/SimControl.h"
#include "event/SimEvent.h"
#include "external/EngineServices.h"
#include "external/RunEnvironment.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "solver/LapState.h"

using namespace velmora;
using testing_support::EnvScope;
using testing_support::ScratchFolder;

namespace {

/// Every test gets its own settings store and application-data folder.
class Session : public ::testing::Test {
protected:
  ScratchFolder home_;
  EnvScope settings_{"VELMORA_SETTINGS_DIR", home_.File("settings")};
  EnvScope data_{"XDG_DATA_HOME", home_.File("data")};
};

TEST_F(Session, TheServicesReadTheRunModeAndCurrentEventOfTheirOwnSessionOnly) {
  SimControl a;
  SimControl b;
  a.SetRunMode(2);
  EXPECT_EQ(a.Services().RunMode(), 2);
  EXPECT_EQ(b.Services().RunMode(), 4);
  auto event = std::make_shared<SimEvent>(a.Services());
  EXPECT_FALSE(event->IsCurrent());
  a.SetSimEvent(event);
  EXPECT_TRUE(event->IsCurrent());
  EXPECT_TRUE(a.Services().IsCurrentEvent(event.get()));
  EXPECT_FALSE(b.Services().IsCurrentEvent(event.get()));
  // Handed to the other entry object, the event is of its services and current there.
  b.SetSimEvent(event);
  EXPECT_EQ(&event->Services(), &b.Services());
  EXPECT_TRUE(event->IsCurrent());
}

TEST_F(Session, ServicesThatOutliveTheirSessionServeNoneAfterIt) {
  EngineServices services;
  auto event = std::make_shared<SimEvent>(services);
  {
    EngineSession session;
    session.Link(services);
    session.SetRunMode(2);
    session.SetCurrentEvent(event);
    EXPECT_EQ(services.RunMode(), 2);
    EXPECT_TRUE(event->IsCurrent());
  }
  EXPECT_EQ(services.RunMode(), 4);
  EXPECT_FALSE(event->IsCurrent());
  services.RaiseStatusMessage("to nobody");  // no session, no entry object: nothing to reach
}

TEST_F(Session, EveryRunOfASessionSharesItsOnceOnlyWarningAndAnotherSessionHasItsOwn) {
  SimControl a;
  SimControl b;
  {
    RunEnvironment run(a.Services(), a.Session().Links());
    EXPECT_TRUE(run.FirstZeroTimeWarning());
    EXPECT_FALSE(run.FirstZeroTimeWarning());
  }
  RunEnvironment later(a.Services(), a.Session().Links());
  EXPECT_FALSE(later.FirstZeroTimeWarning()) << "a later run of the same session";
  RunEnvironment other(b.Services(), b.Session().Links());
  EXPECT_TRUE(other.FirstZeroTimeWarning()) << "the other session warns of its own";
  RunEnvironment alone(a.Services());
  EXPECT_TRUE(alone.FirstZeroTimeWarning()) << "a run outside the session";
}

TEST_F(Session, WhatARunIsLentIsTheSessionsAndWhatItIsNotLentIsItsOwn) {
  SimControl control;
  EngineSession& session = control.Session();
  RunEnvironment lent(control.Services(), session.Links());
  lent.SetDataGood(true);
  EXPECT_TRUE(control.IsDataGood());
  control.RunCancel();
  EXPECT_TRUE(lent.Cancel().IsRequested());
  RunEnvironment alone(control.Services());
  EXPECT_FALSE(alone.Cancel().IsRequested()) << "the session's request is not the lone run's";
  alone.SetDataGood(false);
  EXPECT_TRUE(control.IsDataGood());
  EXPECT_EQ(testing_support::Catch([&] { alone.CheckCancel(); }).number, 0);
  EXPECT_EQ(testing_support::Catch([&] { lent.CheckCancel(); }).number, err::kRunCancelled);
}

TEST_F(Session, ACancelMadeOnAnotherThreadStopsALapRunningWithoutAMessagePump) {
  SimControl control;
  control.Initialise();
  ScratchFolder project;
  ASSERT_TRUE(testing_support::OpenOneStateSweep(control, project.Path(), true));
  control.SetRunMode(4);
  // The lap waits at its first progress report until this thread has asked it to stop, then for longer than
  // the time between its cancel polls, so that the next segment it solves polls.
  std::mutex mutex;
  std::condition_variable changed;
  bool running = false;
  bool asked = false;
  int reports = 0;
  control.RunProgress.Subscribe([&](double) {
    if (++reports > 1) return;
    std::unique_lock lock(mutex);
    running = true;
    changed.notify_all();
    changed.wait(lock, [&] { return asked; });
    std::this_thread::sleep_for(2 * LapContext::kCancelPollInterval);
  });
  platform::Error raised(0, "", "");
  std::thread worker([&] {
    try {
      control.RunStart();
    } catch (const platform::Error& e) {
      raised = e;
    }
  });
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return running; });
    control.RunCancel();
    asked = true;
    changed.notify_all();
  }
  worker.join();
  EXPECT_EQ(raised.Number(), err::kRunCancelled) << raised.Description();
  EXPECT_EQ(raised.Description(), "Cancel requested");
  EXPECT_FALSE(control.IsDataGood());
  EXPECT_FALSE(control.Session().Cancel().IsRequested()) << "the run took the request";
}

}  // namespace
