// The geometry and bump rubber components, made by the dozen with every suspension, take the one text
// of an initialised object of their class as the snapshot of their Initialise rather than writing it for
// each object: every object initialised, new or one that held a file's data and a position before, must
// answer IsDirty after each kind of edit exactly as one whose snapshot was written from itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ComponentFieldWalk.h"
#include "foundation/Positions.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspVariable.h"

namespace {

using testing_support::ExpectInitialisedAsWritten;

std::string DataFile(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path() / "data" / name).string();
}

template <class C>
void ExpectEveryInitialisedObjectAnswersAsWritten(const std::string& file) {
  int dirty = 0;
  int clean = 0;
  {
    SCOPED_TRACE("a new object");
    ExpectInitialisedAsWritten<C>([] { return std::make_unique<C>(); }, dirty, clean);
  }
  {
    SCOPED_TRACE("an object that held a file's data and a position, initialised again");
    ExpectInitialisedAsWritten<C>(
        [&file] {
          auto c = std::make_unique<C>();
          c->SetPosition(velmora::ePosFR);
          c->DataRead(file);
          c->SetDescription("read");
          c->Initialise();
          return c;
        },
        dirty, clean);
  }
  // The walk reached edits that count and edits that do not.
  EXPECT_GT(dirty, 0);
  EXPECT_GT(clean, 0);
}

TEST(SuspInitialSnapshot, EveryInitialisedGeometryAnswersIsDirtyAsOneThatWroteItsOwnSnapshot) {
  ExpectEveryInitialisedObjectAnswersAsWritten<velmora::SuspVariable>(DataFile("suspvar v2.2.svr"));
}

TEST(SuspInitialSnapshot, EveryInitialisedBumpRubberAnswersIsDirtyAsOneThatWroteItsOwnSnapshot) {
  ExpectEveryInitialisedObjectAnswersAsWritten<velmora::SuspBumpRubber>(DataFile("bumprubber.rub"));
}

}  // namespace
