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

using testing_support::field_walk::Editor;

std::string DataFile(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path() / "data" / name).string();
}

/// Edits field `n` of the component (-1: its description) by `step`; answers the field's key.
std::string Edit(velmora::DataComponent& component, int n, double step) {
  if (n < 0) {
    component.SetDescription("edited");
    return "DESCRIPTION";
  }
  Editor edit(Editor::Mode::Edit, n, step);
  component.VisitFields(edit);
  return edit.info.key;
}

/// Every edit of every field of objects made by `make` (and of their description), each by a whole step
/// and by one below the compared decimals, on one object as made and on one that then wrote its own
/// snapshot: both must be dirty alike. Answers how many edits made them dirty and how many did not.
template <class C>
void ExpectInitialisedAsWritten(const std::function<std::unique_ptr<C>()>& make, int& dirty, int& clean) {
  Editor counter(Editor::Mode::Count, -1);
  make()->VisitFields(counter);
  ASSERT_GT(counter.count, 0);
  {
    const std::unique_ptr<C> made = make();
    EXPECT_FALSE(made->IsDirty()) << "an initialised object holds no change";
  }
  for (int n = -1; n < counter.count; ++n) {
    for (const double step : {1.25, 1e-9}) {
      const std::unique_ptr<C> made = make();
      const std::unique_ptr<C> written = make();
      written->SetIsDirty(false);  // its snapshot written from itself
      const std::string key = Edit(*made, n, step);
      Edit(*written, n, step);
      const bool want = written->IsDirty();
      EXPECT_EQ(made->IsDirty(), want) << "field \"" << key << "\" moved by " << step;
      ++(want ? dirty : clean);
    }
  }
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
