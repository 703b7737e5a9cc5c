// One sweep dimension: range recomputation and step values, validation and texts, list editing, the
// "SWEEPPARAM 1.0" text and file with the refusals that leave the dimension as it was, and stepping a
// parameter of the event with its module given back from memory.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "../UiTestSupport.h"
#include "EventFiles.h"
#include "TestSupport.h"
#include "foundation/UnitsConverter.h"
#include "platform/NumberText.h"
#include "sweeps/core/SweepControl.h"
#include "vehicle/Aero.h"
#include "vehicle/Chassis.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Catch;
using velmoraui::CSweepControl;

// Checks how a sweep control turns a parameter and a range or file list into counted step values,
// texts and module edits. The fixture starts the program and opens an event written for the test,
// because the parameters read and write that event's modules. The tests build controls on the
// program's parameter collection, mostly through the range helper, then follow a control from
// recomputed step and count to labels, validation and saved text. Refused input must leave the
// earlier state whole. The last test steps a live module and expects its unsaved state back,
// whether the sweep runs out or is stopped.
class SweepControl : public ui_testing::ProgramTest {
protected:
  void SetUp() override {
    ProgramTest::SetUp();
    Started();
    fs::create_directories(home_.File("event"));
    eventFile_ = testing_support::WriteEventFiles(home_.File("event/"));
    // A fatal failure here keeps googletest from running the test body, so no test works on a
    // program without its event.
    ASSERT_TRUE(program_->EventOpen(eventFile_));
  }
  // Callers use the result without a null check, so the name must be one the catalogue knows;
  // letter case does not matter, as the lookup of "fixed aero cx" further down shows.
  velmoraui::CSweepParam* Param(const char* name) { return program_->SweepParams().Item(name); }
  // The parameter goes first, because setting a different one resets the range. The step goes
  // last, so that its sign is judged against the final start and end. Auto step is left off, since
  // the control ignores a step set while it is on. A setter may throw for an overlong range, and
  // the error passes through to the caller.
  CSweepControl Range(const char* name, double start, double end, double step) {
    CSweepControl d(&program_->SweepParams());
    d.SetParam(Param(name));
    d.SetRangeStart(start);
    d.SetRangeEnd(end);
    d.SetRangeStep(step);
    return d;
  }
  // Steps are numbered from 1 up to and including the count, so an empty control gives an empty
  // vector.
  std::vector<double> Values(const CSweepControl& d) {
    std::vector<double> out;
    for (int32_t i = 1; i <= d.Count(); ++i) out.push_back(d.StepValue(i).ToDouble());
    return out;
  }
  std::string eventFile_;
};

TEST_F(SweepControl, RangesCountTheirValuesIncludingBothEnds) {
  struct Case {
    double start, end, step;
    int32_t count;
    double lastStep;  // the step after recomputation
    std::vector<double> values;
  };
  // The count comes from the truncated quotient plus one, and a remainder beyond 5 % of the step
  // adds the end as a value of its own. From 0 to 10 by 3 the remainder is 1, so 10 follows 9. By
  // 3.3 the remainder 0.1 is under 0.165, so 10 takes the place of 9.9. A step of -2 gives the
  // quotient -5 and is turned round, but -3 over 0 to 1 truncates to 0 and keeps its wrong sign.
  const std::vector<Case> cases = {
      {0, 10, 2.5, 5, 2.5, {0, 2.5, 5, 7.5, 10}},
      {0, 10, 3, 5, 3, {0, 3, 6, 9, 10}},
      {0, 10, 3.3, 4, 3.3, {0, 3.3, 6.6, 10}},
      {0, 10, -2, 6, 2, {0, 2, 4, 6, 8, 10}},
      {10, 0, 2, 6, -2, {10, 8, 6, 4, 2, 0}},
      {0, 1, -3, 2, -3, {0, 1}},
      {0, 10, 0, 1, 0, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end) + " step " + std::to_string(c.step));
    const CSweepControl d = Range("Fixed aero Cx", c.start, c.end, c.step);
    EXPECT_EQ(d.Count(), c.count);
    EXPECT_DOUBLE_EQ(d.RangeStep(), c.lastStep);
    const std::vector<double> values = Values(d);
    // The sizes must agree before the loop, which indexes the expected values by the actual count.
    ASSERT_EQ(values.size(), c.values.size());
    // Multiples of steps such as 3.3 are not exact in binary, hence a tolerance here while the
    // counts are compared exactly.
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], c.values[i], 1e-12);
  }
  // 10.02 / 0.5 is 20.04, and the remainder 0.02 is below 5 % of the step (0.025). No 22nd value
  // is added; the 21st moves from 10 to 10.02.
  const CSweepControl fine = Range("Fixed aero Cx", 0, 10.02, 0.5);
  EXPECT_EQ(fine.Count(), 21);
  EXPECT_DOUBLE_EQ(fine.StepValue(21).ToDouble(), 10.02) << "the last value is the end";
  std::string problems;
  // A step of the wrong sign does not throw when it is set. The control still counts two values,
  // and only validation reports the problem.
  EXPECT_FALSE(Range("Fixed aero Cx", 0, 1, -3).IsValid(problems));
  EXPECT_EQ(problems, "Step size has wrong sign for range\r\n");
}

TEST_F(SweepControl, AutoStepAndWholeNumbers) {
  CSweepControl d = Range("Fixed aero Cx", 0, 10, 1);
  d.SetCount(7);
  EXPECT_EQ(d.Count(), 11) << "the count is not taken without auto step";
  d.SetRangeAutoStep(true);
  d.SetCount(5);
  // Five values have four gaps between them, so the step is 10 / 4.
  EXPECT_DOUBLE_EQ(d.RangeStep(), 2.5);
  d.SetRangeStep(1);
  EXPECT_DOUBLE_EQ(d.RangeStep(), 2.5) << "the step is not set while auto step is on";
  // A single value leaves no gap to divide the range by, so the step becomes 0 while start and end
  // stay at 0 and 10.
  d.SetCount(1);
  EXPECT_DOUBLE_EQ(d.RangeStep(), 0);
  EXPECT_FALSE(d.IsValid()) << "a single value is valid only when start equals end";
  d.SetRangeEnd(0);
  EXPECT_TRUE(d.IsValid());

  CSweepControl rpm(&program_->SweepParams());
  rpm.SetParam(Param("Max rpm"));
  rpm.SetRangeAutoStep(true);
  rpm.SetRangeStart(1);
  rpm.SetRangeEnd(2);
  rpm.SetCount(3);
  EXPECT_EQ(rpm.StepValue(2).Type(), platform::VarType::Integer);
  EXPECT_EQ(rpm.StepValue(2).ToLong(), 2) << "1.5 goes to the even neighbour";
  // With auto step on, a new end keeps the count of 3 and changes the step: (4 - 1) / 2 is 1.5,
  // which puts the second value at 2.5. Rounding halves upwards would pass the 1.5 check above but
  // give 3 here.
  rpm.SetRangeEnd(4);
  EXPECT_EQ(rpm.StepValue(2).ToLong(), 2) << "2.5 goes to the even neighbour";
}

// The report grid's labels of a dimension's values: six significant digits, or as many more as keep the
// values apart; whole numbers and files as their step strings.
TEST_F(SweepControl, StepLabelsRoundRealsAsFarAsTheValuesStayApart) {
  struct Case {
    const char* param;
    double start, end;
    int32_t count;  // with the step found from it
    std::vector<std::string> labels;
  };
  // Digits are added for the whole dimension only as far as neighbours need them. Thirds differ at
  // six digits and stay there, while 1.0000005 needs eight to stand apart from both 1 and
  // 1.000001. Labels carry no padding zeros, so 100000 stays short beside 100000.5.
  const std::vector<Case> cases = {
      {"Fixed aero Cx", 0, 1, 4, {"0", "0.333333", "0.666667", "1"}},
      {"Fixed aero Cx", 2, 0, 4, {"2", "1.33333", "0.666667", "0"}},
      {"Fixed aero Cx", 0.1, 0.3, 3, {"0.1", "0.2", "0.3"}},
      // 100000.5 is 100000 or 100001 to six digits: seven keep it apart.
      {"Fixed aero Cx", 100000, 100001, 3, {"100000", "100000.5", "100001"}},
      {"Fixed aero Cx", 1, 1.000001, 3, {"1", "1.0000005", "1.000001"}},
      {"Fixed aero Cx", -1e-7, 2e-7, 4, {"-1E-07", "0", "1E-07", "2E-07"}},
      {"Fixed aero Cx", 5, 5, 1, {"5"}},
      // Whole numbers as they are, alike neighbours too.
      {"Max rpm", 1, 2, 3, {"1", "2", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.param) + " " + platform::NumberText(c.start) + " to " + platform::NumberText(c.end));
    CSweepControl d(&program_->SweepParams());
    d.SetParam(Param(c.param));
    // Auto step has to be on before the count is set; otherwise the count would be ignored and the
    // step would not follow from it.
    d.SetRangeAutoStep(true);
    d.SetRangeStart(c.start);
    d.SetRangeEnd(c.end);
    d.SetCount(c.count);
    ASSERT_EQ(d.Count(), c.count);
    EXPECT_EQ(d.StepLabels(), c.labels);
  }
  // A list: the short step strings.
  CSweepControl files(&program_->SweepParams());
  files.SetParam(Param("Chassis module file"));
  files.StringAdd("/a/one.chs", 0);
  files.StringAdd("/b/two.chs", 0);
  EXPECT_EQ(files.StepLabels(), (std::vector<std::string>{"one.chs", "two.chs"}));
}

TEST_F(SweepControl, OverlongRangesAreRefused) {
  const testing_support::Raised e = Catch([&] { Range("Fixed aero Cx", 0, 1e12, 1e-3); });
  EXPECT_EQ(e.number, 6) << "more values than 32 bits hold";
  CSweepControl d = Range("Fixed aero Cx", 0, 10, 2.5);
  // The step is already 2.5, so the quotient is exactly 2147483647. Counting the start as well
  // makes one value more than a 32-bit integer holds. It also shows that setting the end alone
  // recomputes the count.
  const testing_support::Raised big = Catch([&] { d.SetRangeEnd(std::numeric_limits<int32_t>::max() * 2.5); });
  EXPECT_EQ(big.number, 6);
  // The bound is the values a sweep takes, not what 32 bits hold: one more than it is refused.
  const int32_t most = CSweepControl::kMaxRangeValues;
  // Both ends count, so 0 to most - 1 in steps of 1 is exactly the largest range accepted, and
  // ending at most is one value too many.
  EXPECT_EQ(Range("Fixed aero Cx", 0, most - 1, 1).Count(), most);
  const testing_support::Raised over = Catch([&] { Range("Fixed aero Cx", 0, most, 1); });
  EXPECT_EQ(over.number, 6);
  EXPECT_NE(over.description.find(std::to_string(most)), std::string::npos) << over.description;
}

TEST_F(SweepControl, TextsAndValidation) {
  CSweepControl none(&program_->SweepParams());
  EXPECT_EQ(none.Description(), "(No parameter defined)");
  std::string problems;
  EXPECT_FALSE(none.IsValid(problems));
  EXPECT_EQ(problems, "Parameter not set!\r\n");

  const CSweepControl cx = Range("Fixed aero Cx", 0, 10, 2.5);
  EXPECT_EQ(cx.Description(), "5 steps: 0 to 10 " + Param("Fixed aero Cx")->UnitsName() + " in steps of 2.5");
  if (Param("Fixed aero Cx")->UnitsName().empty()) {
    EXPECT_NE(cx.Description().find("10  in steps"), std::string::npos) << "the blank stays without units";
  }

  CSweepControl files(&program_->SweepParams());
  files.SetParam(Param("Chassis module file"));
  EXPECT_FALSE(files.IsValid(problems));
  EXPECT_EQ(problems, "No files in list\r\n");
  files.StringAdd("/a/one.chs", 0);
  EXPECT_EQ(files.Description(), "1 files");
  // Writing entry 3 of a list of one lengthens the list and leaves entry 2 empty, which the
  // control accepts but validation reports.
  files.SetStringItem(3, "/b/three.chs");
  EXPECT_FALSE(files.IsValid(problems));
  EXPECT_EQ(problems, "Some entries in file list are empty\r\n");
  EXPECT_EQ(files.StepString(3, true), "three.chs");
  EXPECT_EQ(files.StepString(3, false), "/b/three.chs");
  // Position 0 appends, while a position from 1 inserts there, moves the later entries down and
  // answers the new entry's place.
  EXPECT_EQ(files.StringAdd("/c/first.chs", 1), 1);
  EXPECT_EQ(files.StringItem(2), "/a/one.chs");
  files.StringRemove(1);
  // A position beyond the list is ignored: of the four entries only the first has gone, so three
  // remain.
  files.StringRemove(9);
  EXPECT_EQ(files.Count(), 3);
  CSweepControl tyre(&program_->SweepParams());
  tyre.SetParam(Param("Tyre component FL"));
  tyre.StringAdd("soft.x", 0);
  EXPECT_EQ(tyre.StepString(1, true), "soft.x") << "a component entry is shown as it is";

  program_->Modules().Chassis()->SetWheelbase(2800);
  CSweepControl wb(&program_->SweepParams());
  wb.SetParam(Param("Wheelbase"));
  EXPECT_EQ(wb.CurrentStr(), platform::NumberText(Param("Wheelbase")->Value().ToDouble()) + " " + Param("Wheelbase")->UnitsName());
  CSweepControl pct(&program_->SweepParams());
  pct.SetParam(Param("Drag modifier"));
  // This parameter's units follow the number directly, whereas the wheelbase above has a blank
  // between them.
  EXPECT_EQ(pct.CurrentStr(), platform::NumberText(Param("Drag modifier")->Value().ToDouble()) + Param("Drag modifier")->UnitsName());

  // The same parameter keeps the range; another one resets it.
  CSweepControl keep = Range("Fixed aero Cx", 0, 10, 2.5);
  keep.SetParam(Param("fixed aero cx"));
  EXPECT_EQ(keep.Count(), 5);
  keep.SetParam(Param("Fixed aero Cz"));
  EXPECT_EQ(keep.Count(), 1);
  EXPECT_DOUBLE_EQ(keep.RangeEnd(), 0);
}

TEST_F(SweepControl, TextFormRoundTripsInInternalUnits) {
  program_->Units().SetUnits(8, velmora::eUCDisplacement_mm + 0);
  CSweepControl d = Range("Wheelbase", 2000, 3000, 250);
  const std::string state = d.State();
  EXPECT_NE(state.find("[FILEVERSION]\tSWEEPPARAM 1.0"), std::string::npos) << state;
  EXPECT_NE(state.find("[PARAM NAME]\tWheelbase"), std::string::npos);
  CSweepControl back(&program_->SweepParams());
  back.SetState(state);
  EXPECT_EQ(back.Count(), 5);
  EXPECT_EQ(back.State(), state);

  CSweepControl list(&program_->SweepParams());
  list.SetParam(Param("Tyre component RR"));
  for (int i = 1; i <= 10; ++i) list.StringAdd("t" + std::to_string(i), 0);
  const std::string listState = list.State();
  // Ten entries take the item number to two digits, so a reader that handled only one digit would
  // lose the last entry.
  EXPECT_NE(listState.find("[ITEM 10]\tt10"), std::string::npos);
  CSweepControl listBack(&program_->SweepParams());
  listBack.SetState(listState);
  EXPECT_EQ(listBack.Count(), 10);
  EXPECT_EQ(listBack.StringItem(10), "t10");

  CSweepControl empty(&program_->SweepParams());
  empty.SetParam(Param("Tyre component RR"));
  CSweepControl emptyBack(&program_->SweepParams());
  // A list without entries must come back as a list of the same sweep type with its parameter, not
  // as a control without one.
  emptyBack.SetState(empty.State());
  EXPECT_EQ(emptyBack.Count(), 0);
  EXPECT_EQ(emptyBack.SweepType(), 4);

  // An unknown name reads as a dimension without parameter.
  std::string unknown = state;
  unknown.replace(unknown.find("Wheelbase"), 9, "Wheel base");
  back.SetState(unknown);
  EXPECT_EQ(back.Param(), nullptr);
  ASSERT_TRUE(d.DataWrite(home_.File("d.spm")));
  CSweepControl fromFile(&program_->SweepParams());
  ASSERT_TRUE(fromFile.DataRead(home_.File("d.spm")));
  EXPECT_EQ(fromFile.State(), state);
}

// A text whose numbers have more digits than the dimension writes reads as its own text would: the count and
// the step's sign recomputed from the range are those the dimension's text reads back with.
TEST_F(SweepControl, NumbersOfMoreDigitsReadAsTheTextWrittenHoldsThem) {
  const std::string head =
      "[FILEVERSION]\tSWEEPPARAM 1.0\r\n[DEC SEP]\t.\r\n[PARAM NAME]\tFixed aero Cx\r\n[RANGE AUTOSTEP]\t0\r\n";
  struct Case {
    const char* what;
    const char *start, *end, *step;
    int32_t count;
    double step_;  // after recomputation
  };
  // The expected results are those of the numbers as written out. In the second case 1.05 leaves a
  // remainder beyond 5 % of the step, so the values are 0, 1 and 1.05, three instead of two. In
  // the third, start and step differ only in digits that are not written; they become equal, the
  // quotient is -1 and the step turns negative.
  const std::vector<Case> cases = {
      // The quotient -0.9999999999999998 truncates to 0 and kept the step's sign, which the written "1" turned.
      {"a quotient just short of -1", "1", "0", "1.0000000000000002", 2, -1},
      // The remainder 0.0499999999999998 was within 5 % of the step; the written end 1.05 is beyond it.
      {"a remainder just within 5 %", "0", "1.0499999999999999", "1", 3, 1},
      {"a start of 17 digits", "1.58939629100050007", "0", "1.58939629100050047", 2, -1.5893962910005},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSweepControl d(&program_->SweepParams());
    d.SetState(head + "[RANGE START]\t" + c.start + "\r\n[RANGE END]\t" + c.end + "\r\n[RANGE STEP]\t" + c.step +
               "\r\n");
    EXPECT_EQ(d.Count(), c.count);
    EXPECT_DOUBLE_EQ(d.RangeStep(), c.step_);
    EXPECT_TRUE(d.IsValid());
    CSweepControl back(&program_->SweepParams());
    back.SetState(d.State());
    EXPECT_EQ(back.State(), d.State());
    EXPECT_EQ(back.Count(), d.Count());
    // Exact equality is intended: the first control must already hold the shortened numbers. If it
    // kept 1.0499999999999999, it would differ from the 1.05 read back from its own text.
    EXPECT_EQ(back.RangeStart(), d.RangeStart());
    EXPECT_EQ(back.RangeEnd(), d.RangeEnd());
  }
}

// Every refused text leaves the dimension as it was and names the field.
TEST_F(SweepControl, BadTextsAreRefusedAndChangeNothing) {
  const std::string head = "[FILEVERSION]\tSWEEPPARAM 1.0\r\n[DEC SEP]\t.\r\n";
  const std::string files = head + "[PARAM NAME]\tTyre component FL\r\n";
  const std::string range = head + "[PARAM NAME]\tWheelbase\r\n[RANGE AUTOSTEP]\t0\r\n[RANGE START]\t0\r\n";
  struct Case {
    const char* what;
    std::string text;
    const char* field;  // named in the description
  };
  // Each text breaks one rule. The largest double passes as typed, but rounded to the digits
  // written it becomes 1.79769313486232e308, which no double holds. An end of 1e6 in steps of 1
  // asks for 1000001 values, which fit 32 bits but not a sweep's limit. The count 2147483647 also
  // fits 32 bits and is refused all the same.
  const std::vector<Case> cases = {
      {"another version", "[FILEVERSION]\tSWEEPPARAM 1.1\r\n[PARAM NAME]\tWheelbase\r\n", "SWEEPPARAM"},
      {"another type", "[FILEVERSION]\tSWEEPREPORT 1.0\r\n[PARAM NAME]\tWheelbase\r\n", "SWEEPPARAM"},
      {"count beyond the text", files + "[ITEM COUNT]\t50\r\n[ITEM 1]\ta\r\n", "ITEM COUNT"},
      {"count 2^31", files + "[ITEM COUNT]\t2147483648\r\n", "ITEM COUNT"},
      {"count not a number", files + "[ITEM COUNT]\tthree\r\n", "ITEM COUNT"},
      {"count a fraction", files + "[ITEM COUNT]\t1.5\r\n[ITEM 1]\ta\r\n", "ITEM COUNT"},
      {"component with a folder", files + "[ITEM COUNT]\t1\r\n[ITEM 1]\t../x\r\n", "ITEM 1"},
      {"an item holding a lone CR", head + "[PARAM NAME]\tAero module file\r\n[ITEM COUNT]\t1\r\n[ITEM 1]\t/d/a.aro\rb\r\n",
       "ITEM 1"},
      {"an item holding a [", head + "[PARAM NAME]\tAero module file\r\n[ITEM COUNT]\t1\r\n[ITEM 1][x.aro\r\n", "ITEM 1"},
      {"start not a number", range + "[RANGE END]\tabc\r\n[RANGE STEP]\t1\r\n", "RANGE END"},
      {"non-finite end", range + "[RANGE END]\tinf\r\n[RANGE STEP]\t1\r\n", "RANGE END"},
      {"an end written again beyond a double", range + "[RANGE END]\t1.7976931348623157e308\r\n[RANGE STEP]\t0\r\n",
       "RANGE END"},
      {"more values than 32 bits hold", range + "[RANGE END]\t1e12\r\n[RANGE STEP]\t1e-3\r\n", "\"RANGE STEP\""},
      {"more values than a sweep takes", range + "[RANGE END]\t1e6\r\n[RANGE STEP]\t1\r\n", "\"RANGE END\""},
      {"a count of 2^31 - 1", head + "[PARAM NAME]\tWheelbase\r\n[RANGE AUTOSTEP]\t1\r\n[RANGE COUNT]\t2147483647\r\n",
       "RANGE COUNT"},
  };
  CSweepControl d = Range("Fixed aero Cx", 0, 10, 2.5);
  const std::string before = d.State();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testing_support::Raised e = Catch([&] { d.SetState(c.text); });
    EXPECT_NE(e.number, 0);
    EXPECT_NE(e.description.find(c.field), std::string::npos) << e.description;
    // One control takes all the texts in turn, so a refusal that changed something would show at
    // once and also spoil the cases after it.
    EXPECT_EQ(d.State(), before);
  }
  // Counts of 0 and -1 are empty lists.
  for (const char* count : {"0", "-1"}) {
    d.SetState(files + "[ITEM COUNT]\t" + count + "\r\n");
    EXPECT_EQ(d.Count(), 0) << count;
  }
  // A file: missing, cut short.
  CSweepControl f = Range("Fixed aero Cx", 0, 10, 2.5);
  EXPECT_EQ(Catch([&] { f.DataRead(home_.File("none.spm")); }).number, 53);
  // The text stops in the middle of the parameter's name, with no line end after it.
  testing_support::WriteBytes(home_.File("cut.spm"), head + "[PARAM NAME]\tWheel");
  EXPECT_EQ(Catch([&] { f.DataRead(home_.File("cut.spm")); }).number, 62);
  // The earlier control has become an empty list by now, but this one was built from the same
  // range, so the saved text still serves for comparison.
  EXPECT_EQ(f.State(), before);
}

TEST_F(SweepControl, SteppingGivesTheModuleBackFromMemory) {
  // This reference is used throughout the sweep, so the test relies on the module object staying
  // in place while its state is put back.
  velmora::Aero& aero = *program_->Modules().Aero();
  aero.SetFixedCx(0.8);  // an edit never saved
  const std::string aeroState = aero.State();
  CSweepControl d = Range("Fixed aero Cx", 1, 2, 0.5);
  EXPECT_EQ(d.SweepStep(), -1) << "not active";
  // Starting sets the first value and answers step 1. It answers -1 when a sweep is already
  // running and 0 when the control is not valid.
  ASSERT_EQ(d.SweepStart(), 1);
  EXPECT_EQ(d.SweepStart(), -1);
  EXPECT_DOUBLE_EQ(aero.FixedCx(), 1);
  // Without units this text drops the blank as well, unlike the range description, which keeps it.
  EXPECT_EQ(d.Description(), "Step 1/3 : 1" + std::string(Param("Fixed aero Cx")->UnitsName().empty() ? "" : " " + Param("Fixed aero Cx")->UnitsName()));
  EXPECT_EQ(d.SweepStep(), 2);
  EXPECT_DOUBLE_EQ(aero.FixedCx(), 1.5);
  EXPECT_EQ(d.SweepStep(), 3);
  // The step after the last answers 0, ends the sweep and restores the module; the position then
  // stands one past the three values.
  EXPECT_EQ(d.SweepStep(), 0);
  EXPECT_EQ(d.Position(), 4);
  EXPECT_FALSE(d.IsActive());
  EXPECT_EQ(aero.State(), aeroState);
  // The module had an unsaved edit before the sweep, so it must still count as changed afterwards.
  // Reading it back from its file would lose both the 0.8 and this mark.
  EXPECT_TRUE(aero.IsDirty());
  EXPECT_EQ(d.SweepStart(), 1);
  EXPECT_EQ(d.Position(), 1);
  // Stopping at step 1 must restore the module just as running to the end does.
  d.SweepStop();
  EXPECT_DOUBLE_EQ(aero.FixedCx(), 0.8);

  CSweepControl invalid = Range("Fixed aero Cx", 0, 1, -3);
  EXPECT_EQ(invalid.SweepStart(), 0);
}

}  // namespace
