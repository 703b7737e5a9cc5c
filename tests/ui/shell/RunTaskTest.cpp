// The worker-thread task: its work runs on another thread while the task's own thread goes on, its end comes
// back there after everything the work posted, with the error the work raised; Cancel reaches the work's
// cancel function only while it runs; a task that goes while its work runs stops it and waits; RunAndWait
// lets messages run meanwhile and raises the work's error again. The posted calls keep their order, also
// when one of them runs a message loop of its own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "OffscreenApplication.h"
#include "platform/Error.h"
#include "shell/task/PostedCalls.h"
#include "shell/task/RunTask.h"

namespace {

using velmoraui::RunTask;

/// Lets messages run until `done` or 10 s have passed; whether `done` came.
template <class Done>
bool RunMessagesUntil(Done done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  return done();
}

TEST(RunTask, TheWorkRunsElsewhereAndItsEndComesBackAfterWhatItPosted) {
  testing_support::OffscreenApplication();
  velmoraui::PostedCalls posted;
  std::vector<std::string> order;
  std::thread::id workThread;
  std::vector<std::thread::id> callThreads;
  RunTask task(
      [&] {
        workThread = std::this_thread::get_id();
        for (int i = 0; i < 50; ++i)
          posted.Post([&order, &callThreads, i] {
            order.push_back("posted " + std::to_string(i));
            callThreads.push_back(std::this_thread::get_id());
          });
      },
      {}, &posted);
  std::thread::id finishedOn;
  QObject::connect(&task, &RunTask::Finished, [&] {
    finishedOn = std::this_thread::get_id();
    order.push_back("finished");
  });
  EXPECT_FALSE(task.IsActive());
  task.Start();
  EXPECT_TRUE(task.IsActive()) << "Start returns while the end is still to come";
  EXPECT_TRUE(order.empty());
  ASSERT_TRUE(RunMessagesUntil([&] { return !task.IsActive(); }));
  EXPECT_NE(workThread, std::this_thread::get_id());
  EXPECT_EQ(finishedOn, std::this_thread::get_id());
  ASSERT_EQ(order.size(), 51u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], "posted " + std::to_string(i));
  EXPECT_EQ(order.back(), "finished");
  for (const std::thread::id& id : callThreads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_FALSE(task.Error());
  task.Start();
  QCoreApplication::processEvents();
  EXPECT_EQ(order.size(), 51u) << "a task runs its work once";
}

TEST(RunTask, WhatTheWorkRaisesIsHandedOverAsAnError) {
  testing_support::OffscreenApplication();
  struct Case {
    const char* what;
    std::function<void()> work;
    int32_t number;
    std::string description;
  };
  const Case cases[] = {
      {"a platform error", [] { platform::Raise(static_cast<int32_t>(0x80048437u), "Lap", "Cancel requested"); },
       static_cast<int32_t>(0x80048437u), "Cancel requested"},
      {"another exception", [] { throw std::runtime_error("no memory left"); }, platform::err::kInternalError,
       "no memory left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunTask task(c.work, {});
    task.Start();
    ASSERT_TRUE(RunMessagesUntil([&] { return !task.IsActive(); }));
    ASSERT_TRUE(task.Error());
    EXPECT_EQ(task.Error()->Number(), c.number);
    EXPECT_EQ(task.Error()->Description(), c.description);
  }
}

// Cancel reaches the cancel function while the work runs, and the work ends by its own poll; before Start
// and after the end nothing is asked. A task that goes while its work runs asks it to stop and waits for it.
TEST(RunTask, CancelAsksTheWorkToStopOnlyWhileItRuns) {
  testing_support::OffscreenApplication();
  std::atomic<bool> stop{false};
  std::atomic<bool> started{false};
  int cancels = 0;
  auto task = std::make_unique<RunTask>(
      [&] {
        started = true;
        while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        platform::Raise(static_cast<int32_t>(0x80048437u), "", "Cancel requested");
      },
      [&] {
        ++cancels;
        stop = true;
      });
  task->Cancel();
  EXPECT_EQ(cancels, 0) << "not started";
  EXPECT_FALSE(task->IsCanceled());
  task->Start();
  while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  task->Cancel();
  EXPECT_EQ(cancels, 1);
  EXPECT_TRUE(task->IsCanceled());
  ASSERT_TRUE(RunMessagesUntil([&] { return !task->IsActive(); }));
  ASSERT_TRUE(task->Error());
  EXPECT_EQ(task->Error()->Description(), "Cancel requested");
  task->Cancel();
  EXPECT_EQ(cancels, 1) << "finished";

  stop = false;
  started = false;
  bool finished = false;
  task = std::make_unique<RunTask>(
      [&] {
        started = true;
        while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      },
      [&] {
        ++cancels;
        stop = true;
      });
  QObject::connect(task.get(), &RunTask::Finished, [&] { finished = true; });
  task->Start();
  while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  task.reset();  // would hang here if it did not ask the work to stop
  EXPECT_EQ(cancels, 2);
  QCoreApplication::processEvents();
  EXPECT_FALSE(finished) << "a task that went raises nothing";
}

TEST(RunTask, RunAndWaitLetsMessagesRunAndRaisesTheWorksErrorAgain) {
  testing_support::OffscreenApplication();
  std::atomic<bool> ticked{false};
  QTimer timer;
  timer.setInterval(1);
  QObject::connect(&timer, &QTimer::timeout, [&] { ticked = true; });
  timer.start();
  // The work waits for a message of this thread to have run: it would never end without the messages.
  RunTask::RunAndWait(
      [&] {
        while (!ticked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      },
      {});
  EXPECT_TRUE(ticked);
  try {
    RunTask::RunAndWait([] { platform::Raise(9, "Lap.Run", "Subscript out of range"); }, {});
    ADD_FAILURE() << "the work's error was not raised again";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Number(), 9);
    EXPECT_EQ(e.Source(), "Lap.Run");
  }
}

// A call that runs a message loop of its own (as a modal box does) lets the calls after it run inside that
// loop, in order; a task's end posted after them still comes last.
TEST(PostedCalls, KeepTheirOrderAlsoWhenACallRunsAMessageLoop) {
  testing_support::OffscreenApplication();
  velmoraui::PostedCalls posted;
  std::vector<std::string> order;
  bool innerLoopSawTheEnd = false;
  RunTask task(
      [&] {
        posted.Post([&] {
          order.push_back("box shown");
          // The box's own loop, until everything posted after it has run.
          RunMessagesUntil([&] { return !order.empty() && order.back() == "finished"; });
          innerLoopSawTheEnd = !order.empty() && order.back() == "finished";
          order.push_back("box closed");
        });
        for (int i = 1; i <= 3; ++i) posted.Post([&order, i] { order.push_back("after " + std::to_string(i)); });
      },
      {}, &posted);
  QObject::connect(&task, &RunTask::Finished, [&] { order.push_back("finished"); });
  task.Start();
  ASSERT_TRUE(RunMessagesUntil([&] { return !task.IsActive() && !order.empty() && order.back() == "box closed"; }));
  EXPECT_TRUE(innerLoopSawTheEnd);
  EXPECT_EQ(order, (std::vector<std::string>{"box shown", "after 1", "after 2", "after 3", "finished", "box closed"}));
  // Calls from several threads at once: each thread's in the order it posted them.
  order.clear();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&posted, &order, t] {
      for (int i = 0; i < 100; ++i)
        posted.Post([&order, t, i] { order.push_back(std::to_string(t) + ":" + std::to_string(i)); });
    });
  for (std::thread& t : threads) t.join();
  ASSERT_TRUE(RunMessagesUntil([&] { return order.size() == 400; }));
  for (int t = 0; t < 4; ++t) {
    int next = 0;
    for (const std::string& o : order)
      if (o.rfind(std::to_string(t) + ":", 0) == 0) {
        EXPECT_EQ(o, std::to_string(t) + ":" + std::to_string(next++));
      }
    EXPECT_EQ(next, 100);
  }
}

}  // namespace
