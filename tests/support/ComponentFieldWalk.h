// Walks every declared field of a component through an edit: the edit must make the component
// dirty (compared fields), survive its State text and a clone, and be seen by IsDifferent.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/DataComponent.h"
#include "platform/Error.h"

namespace testing_support {

namespace field_walk {

// Edits the n-th declared field (counting every visited field) to a value it did not hold, or reads it.
// A number or a table's first cell is moved by `step` (1.25 unless given); whole numbers, flags and
// texts always change.
class Editor final : public velmora::FieldVisitor {
public:
  enum class Mode { Count, Edit, Read };
  Editor(Mode mode, int target, double step = 1.25) : mode_(mode), target_(target), step_(step) {}

  void Number(const velmora::FieldInfo& info, double& value) override {
    if (Hit(info)) {
      if (mode_ == Mode::Edit) value = value + step_;
      number = value;
    }
  }
  void Integer(const velmora::FieldInfo& info, int32_t& value) override {
    if (Hit(info)) {
      if (mode_ == Mode::Edit) value = value + 3;
      number = value;
    }
  }
  void Flag(const velmora::FieldInfo& info, bool& value) override {
    if (Hit(info)) {
      if (mode_ == Mode::Edit) value = !value;
      number = value ? 1 : 0;
    }
  }
  void Text(const velmora::FieldInfo& info, std::string& value) override {
    if (Hit(info)) {
      if (mode_ == Mode::Edit) value += "x";
      text = value;
    }
  }
  void Table(const velmora::FieldInfo& info, platform::DoubleArray& table) override {
    if (!Hit(info)) return;
    if (table.Rank() == 0 || table.Count() == 0) {
      empty = true;
      return;
    }
    double& first = table.Rank() == 2 ? table(table.LBound(1), table.LBound(2))
                                      : table.Rank() == 3 ? table(table.LBound(1), table.LBound(2), table.LBound(3))
                                                          : table(table.LBound(1));
    if (mode_ == Mode::Edit) first = first + step_;
    number = first;
  }

  int count = 0;
  velmora::FieldInfo info;
  double number = 0;
  std::string text;
  bool empty = false;

private:
  bool Hit(const velmora::FieldInfo& i) {
    const bool hit = count == target_;
    if (hit) info = i;
    ++count;
    return hit && mode_ != Mode::Count;
  }
  Mode mode_;
  int target_;
  double step_;
};

inline bool SameValue(const Editor& a, const Editor& b) {
  if (a.info.kind == velmora::FieldKind::Text) return a.text == b.text;
  const double tolerance = std::pow(10.0, -(a.info.ndp < 0 ? 0 : a.info.ndp)) * 1.001;
  return std::fabs(a.number - b.number) <= tolerance;
}

}  // namespace field_walk

/// Walks every declared field of `component` (which should hold realistic data, so that an edit of
/// one field keeps the text readable): each edit survives State and a clone, a compared field's edit
/// makes the component dirty and different. Fields named in `notWalked` are left out (say why at the call).
inline void CheckEveryDeclaredFieldRoundTrips(const velmora::DataComponent& component,
                                              const std::set<std::string>& notWalked = {}) {
  std::unique_ptr<velmora::DataComponent> base = component.CloneComponent();
  base->SetIsDirty(false);
  field_walk::Editor counter(field_walk::Editor::Mode::Count, -1);
  base->VisitFields(counter);
  ASSERT_GT(counter.count, 0) << component.Name() << " declares no fields";
  for (int n = 0; n < counter.count; ++n) {
    std::unique_ptr<velmora::DataComponent> edited = base->CloneComponent();
    field_walk::Editor edit(field_walk::Editor::Mode::Edit, n);
    edited->VisitFields(edit);
    const std::string key = edit.info.key;
    if (notWalked.count(key) != 0 || edit.empty) continue;
    SCOPED_TRACE(std::string(component.Name()) + " field \"" + key + "\"");
    if (edit.info.compared) {
      EXPECT_TRUE(edited->IsDirty()) << "an edit must make the component dirty";
      EXPECT_TRUE(edited->IsDifferent(*base)) << "an edit must be seen by the comparison";
    }
    std::unique_ptr<velmora::DataComponent> reread = base->CloneComponent();
    reread->SetState(edited->State());
    field_walk::Editor fromState(field_walk::Editor::Mode::Read, n);
    reread->VisitFields(fromState);
    EXPECT_TRUE(field_walk::SameValue(edit, fromState)) << "State text lost the edit: " << edit.number << " vs "
                                                         << fromState.number << " / \"" << fromState.text << "\"";
    std::unique_ptr<velmora::DataComponent> copy = edited->CloneComponent();
    field_walk::Editor fromClone(field_walk::Editor::Mode::Read, n);
    copy->VisitFields(fromClone);
    EXPECT_TRUE(field_walk::SameValue(edit, fromClone)) << "a clone lost the edit";
    if (edit.info.compared) {
      EXPECT_TRUE(copy->IsDirty()) << "a clone keeps the dirtiness";
    }
  }
}

/// Edits field `n` of the component (-1: its description) by `step`; answers the field's key.
inline std::string EditField(velmora::DataComponent& component, int n, double step) {
  if (n < 0) {
    component.SetDescription("edited");
    return "DESCRIPTION";
  }
  field_walk::Editor edit(field_walk::Editor::Mode::Edit, n, step);
  component.VisitFields(edit);
  return edit.info.key;
}

/// Every edit of every field of objects made by `make` (and of their description), each by every step of
/// `steps` (a NaN step makes a number or a table's first cell NaN), on one object as made and on one that
/// then wrote its own snapshot: both must answer IsDirty alike, the one as made asked first after the edit.
/// Adds how many edits made them dirty and how many did not. A class whose file has a layout of its own
/// (`declared` false) is edited in its description alone.
template <class C>
void ExpectSnapshotAnswersAsWritten(const std::function<std::unique_ptr<C>()>& make, std::initializer_list<double> steps,
                                    int& dirty, int& clean, bool declared = true) {
  field_walk::Editor counter(field_walk::Editor::Mode::Count, -1);
  make()->VisitFields(counter);
  if (declared) {
    ASSERT_GT(counter.count, 0);
  }
  for (int n = -1; n < counter.count; ++n) {
    for (const double step : steps) {
      const std::unique_ptr<C> made = make();
      const std::unique_ptr<C> written = make();
      written->SetIsDirty(false);  // its snapshot written from itself
      const std::string key = EditField(*made, n, step);
      EditField(*written, n, step);
      // The answer, or the error raised instead (a comparison that writes a value the text cannot hold).
      const auto answer = [](const C& c) -> std::string {
        try {
          return c.IsDirty() ? "dirty" : "clean";
        } catch (const platform::Error& e) {
          return "raises " + std::to_string(e.Number()) + " " + e.Source() + ": " + e.Description();
        }
      };
      const std::string want = answer(*written);
      EXPECT_EQ(answer(*made), want) << "field \"" << key << "\" moved by " << step;
      ++(want == "dirty" ? dirty : clean);
    }
  }
}

/// Every edit of every field of objects made by `make` (and of their description), each by a whole step
/// and by one below the compared decimals, on one object as made and on one that then wrote its own
/// snapshot: both must be dirty alike. Adds how many edits made them dirty and how many did not. A class
/// whose file has a layout of its own (`declared` false: no declared fields to walk) is edited in its
/// description alone.
template <class C>
void ExpectInitialisedAsWritten(const std::function<std::unique_ptr<C>()>& make, int& dirty, int& clean,
                                bool declared = true) {
  {
    const std::unique_ptr<C> made = make();
    EXPECT_FALSE(made->IsDirty()) << "an initialised object holds no change";
  }
  ExpectSnapshotAnswersAsWritten<C>(make, {1.25, 1e-9}, dirty, clean, declared);
}

/// A new object of class C, whose construction leaves the data as made rather than resetting them, must
/// be exactly what Initialise leaves one that held other data (`fill` puts them in: a file's, a table, a
/// selection) and a description and was refreshed: the same text, description and file path, clean, dirty
/// after each edit as one that wrote its own snapshot, and the same values Refresh derives from the data
/// (`expectSameDerived(fresh, used)` compares them).
template <class C>
void ExpectNewIsWhatInitialiseLeaves(const std::function<void(C&)>& fill,
                                     const std::function<void(const C&, const C&)>& expectSameDerived) {
  C fresh;
  C used;
  fill(used);
  used.SetDescription("held");
  used.Refresh();
  ASSERT_NE(fresh.State(), used.State()) << "the fill must change what a new object holds";
  used.Initialise();
  EXPECT_EQ(fresh.State(), used.State());
  EXPECT_EQ(fresh.Description(), used.Description());
  EXPECT_EQ(fresh.Filepath(), used.Filepath());
  EXPECT_FALSE(fresh.IsDirty());
  EXPECT_FALSE(used.IsDirty());
  expectSameDerived(fresh, used);
  int dirty = 0;
  int clean = 0;
  ExpectInitialisedAsWritten<C>([] { return std::make_unique<C>(); }, dirty, clean, false);
  EXPECT_GT(dirty, 0) << "no edit of a new object counted as a change";
}

}  // namespace testing_support
