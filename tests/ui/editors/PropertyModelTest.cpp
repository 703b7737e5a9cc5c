// The property model over a component's declared fields, its delegates and the form that lays them out:
// each row shows what its declaration says (caption, units label, decimals, hint and bound) in the user's
// units; a typed text is stored converted back, refused naming the field or taken as 0 by the row's rule;
// a value given back as it was shown stays exactly what it was; the form stores all or nothing; and the
// delegates serve an item view as well.
#include "EditorTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>

#include "editors/framework/NumberBox.h"
#include "editors/framework/PropertyDelegates.h"
#include "editors/framework/PropertyForm.h"
#include "editors/framework/PropertyModel.h"
#include "foundation/ComponentFields.h"
#include "foundation/DataComponent.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"

namespace {

using namespace velmoraui::editors;
using velmora::FieldCheck;
using Rule = PropertyModel::TextRule;

/// A component with one declared field of each kind an editor shows, and a table no row shows.
class Car : public velmora::Component<Car> {
public:
  static constexpr const char* kLayouts[] = {"Rear engine", "Front engine", "Mid engine"};
  struct Data {
    double length = 4000;   // [mm]
    double share = 0.45;    // [fraction], shown in percent
    double offset = 0;      // [mm], held as its size
    double time = 0.125;    // [s], three decimals
    int32_t seats = 2;
    int32_t layout = 0;
    bool roof = false;
    std::string maker = "Brisk";
    platform::DoubleArray table{platform::Bounds{0, 1}, platform::Bounds{0, 1}};
  };
  static const velmora::FieldList<Data>& Fields() {
    using F = velmora::FieldList<Data>;
    static const F fields{
        F::Number("LENGTH", velmora::Quantity<Data>{&Data::length, {velmora::eUCDisplacement}}).Caption("&Length:")
            .Check(FieldCheck::Above(0)).Tip("Bumper to bumper"),
        F::Number("SHARE", velmora::Quantity<Data>{&Data::share, {velmora::eUCScalar_percent}}).Caption("Front &share:")
            .Check(FieldCheck::Within(0, 1)),
        F::Number("OFFSET", velmora::Quantity<Data>{&Data::offset, {velmora::eUCDisplacement}}).Caption("&Offset:")
            .Magnitude().UnitsLabel("%u aside"),
        F::Number("TIME", &Data::time).Caption("&Time:").Decimals(3).UnitsLabel("s"),
        F::Integer("SEATS", &Data::seats).Caption("S&eats:").Check(FieldCheck::Within(1, 9)),
        F::Integer("LAYOUT", &Data::layout).Caption("La&yout:").Choices(kLayouts),
        F::Flag("ROOF", &Data::roof).Caption("&Roof"),
        F::Text("MAKER", &Data::maker).Caption("&Maker:"),
        F::Table2d("TABLE", &Data::table),
    };
    return fields;
  }
  Car() { Initialise(); }
  const char* Name() const override { return "Car"; }
  Data data_;

protected:
  std::string_view CurrentVersion() const override { return "CAR 1.0"; }
};

class PropertyModelTest : public editor_testing::EditorTest {
protected:
  PropertyModelTest() : model_(units_) { model_.SetComponent(car_); }
  int Row(const char* key) const { return model_.NeedRow(key); }

  velmora::UnitsConverter units_;
  Car car_;
  PropertyModel model_;
};

TEST_F(PropertyModelTest, EachRowShowsWhatItsDeclarationSaysInTheUsersUnits) {
  car_.data_.length = 4123.456789;
  car_.data_.share = 0.583;
  car_.data_.offset = 25.4;
  units_.SetUnits(velmora::eUCDisplacement, velmora::eUCDisplacement_in);
  EXPECT_EQ(model_.Rows(), 8) << "every field but the table";
  struct Case {
    const char* key;
    const char* shown;
    const char* units;
    const char* name;
  } cases[] = {
      {"LENGTH", "162.341", "in", "Length"},   {"SHARE", "58.3", "%", "Front share"}, {"OFFSET", "1", "in aside", "Offset"},
      {"TIME", "0.125", "s", "Time"},          {"SEATS", "2", "", "Seats"},           {"LAYOUT", "Rear engine", "", "Layout"},
      {"ROOF", "", "", "Roof"},                {"MAKER", "Brisk", "", "Maker"},
  };
  for (const Case& c : cases) {
    const int row = Row(c.key);
    EXPECT_EQ(model_.ShownText(row), c.shown) << c.key;
    EXPECT_EQ(model_.UnitsText(row), c.units) << c.key;
    EXPECT_EQ(model_.FieldName(row), c.name) << c.key;
    EXPECT_EQ(model_.data(model_.index(row, PropertyModel::kValueColumn), Qt::DisplayRole).toString(), c.shown);
  }
  EXPECT_DOUBLE_EQ(model_.ShownValue(Row("LENGTH")), 4123.456789 / 25.4) << "the number itself, unrounded";
  EXPECT_EQ(model_.Caption(Row("LENGTH")), "&Length:");
  EXPECT_EQ(model_.Hint(Row("LENGTH")), "Bumper to bumper\nMust be greater than 0");
  EXPECT_EQ(model_.Hint(Row("SHARE")), "Must be from 0 to 100") << "the bound in the unit shown";
  EXPECT_EQ(model_.Hint(Row("TIME")), "");
  EXPECT_EQ(model_.RowOf("TABLE"), -1);
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { model_.NeedRow("NONE"); }), 9);
  // A value outside its bound is told apart, for the form to mark it.
  EXPECT_TRUE(model_.KeepsCheck(Row("SEATS")));
  car_.data_.seats = 0;
  EXPECT_FALSE(model_.KeepsCheck(Row("SEATS")));
  EXPECT_TRUE(model_.data(model_.index(Row("SEATS"), PropertyModel::kValueColumn), Qt::ForegroundRole).isValid());
}

TEST_F(PropertyModelTest, ATypedTextIsStoredConvertedRefusedNamingTheFieldOrTakenAsZeroByItsRule) {
  units_.SetUnits(velmora::eUCDisplacement, velmora::eUCDisplacement_in);
  // Refused (the default rule): nothing stored, the field named.
  for (const char* typed : {"abc", "", "1.2.3"}) {
    const std::optional<fieldtext::Refused> refused = model_.Refusal(Row("LENGTH"), typed);
    ASSERT_TRUE(refused) << typed;
    EXPECT_EQ(refused->field, "Length");
    EXPECT_EQ(refused->text, typed);
    EXPECT_EQ(refused->why, "it is not a number.");
    EXPECT_FALSE(model_.StoreText(Row("LENGTH"), typed));
    EXPECT_EQ(car_.data_.length, 4000);
  }
  EXPECT_EQ(model_.Refusal(Row("SEATS"), "two")->why, "it is not a whole number.");
  // A number is converted back to the held unit; a value held as its size keeps its size.
  ASSERT_TRUE(model_.StoreText(Row("LENGTH"), "100"));
  EXPECT_DOUBLE_EQ(car_.data_.length, 2540);
  ASSERT_TRUE(model_.StoreText(Row("OFFSET"), "-2"));
  EXPECT_DOUBLE_EQ(car_.data_.offset, 50.8);
  ASSERT_TRUE(model_.StoreText(Row("SHARE"), "61.5"));
  EXPECT_DOUBLE_EQ(car_.data_.share, 0.615);
  ASSERT_TRUE(model_.StoreText(Row("SEATS"), "4.5"));
  EXPECT_EQ(car_.data_.seats, 4) << "a whole number rounds half to even";
  // Refused also outside the bound, which is said in the unit shown.
  model_.SetTextRule("SEATS", Rule::RefuseOutsideCheck);
  model_.SetTextRule("SHARE", Rule::RefuseOutsideCheck);
  EXPECT_EQ(model_.Refusal(Row("SEATS"), "10")->why, "it must be a whole number from 1 to 9.");
  EXPECT_EQ(model_.Refusal(Row("SEATS"), "x")->why, "it must be a whole number from 1 to 9.");
  EXPECT_FALSE(model_.Refusal(Row("SEATS"), "9"));
  EXPECT_EQ(model_.Refusal(Row("SHARE"), "100.5")->why, "it must be a number from 0 to 100.");
  EXPECT_FALSE(model_.Refusal(Row("LENGTH"), "-5")) << "a bound refuses only where the rule says so";
  // Taken as 0 where the rule says so, for one key or the whole model; the rules stay with their keys.
  model_.SetTextRule(Rule::Zero);
  model_.SetComponent(car_);
  ASSERT_TRUE(model_.StoreText(Row("LENGTH"), "abc"));
  EXPECT_EQ(car_.data_.length, 0);
  EXPECT_EQ(model_.RuleOf(Row("SEATS")), Rule::RefuseOutsideCheck);
  EXPECT_FALSE(model_.StoreText(Row("SEATS"), "abc"));
}

TEST_F(PropertyModelTest, TheFormGivesBackWhatWasShownExactlyAndStoresAllOrNothing) {
  car_.data_.length = 4123.456789012;
  car_.data_.share = 0.1 + 0.2;  // 0.30000000000000004, shown "30"
  car_.data_.time = 0.12345;
  units_.SetUnits(velmora::eUCDisplacement, velmora::eUCDisplacement_in);
  const std::string before = car_.State();
  QWidget page;
  PropertyForm form(model_);
  PropertyGrid grid(form, page, 1);
  for (const char* key : {"LENGTH", "SHARE", "OFFSET", "TIME", "SEATS", "MAKER"}) grid.Line({key});
  grid.Line({"LAYOUT"});
  grid.Flag("ROOF");
  form.Show();
  EXPECT_EQ(form.Box("SHARE").text(), "30");
  EXPECT_EQ(form.Box("TIME").text(), "0.123");
  EXPECT_EQ(form.Units("OFFSET").text(), "in aside");
  EXPECT_EQ(form.Caption("LENGTH").buddy(), &form.Box("LENGTH")) << "the caption's access key reaches the box";
  EXPECT_EQ(form.Check("ROOF").text(), "&Roof");
  EXPECT_EQ(form.Choice("LAYOUT").itemText(2), "Mid engine");
  EXPECT_EQ(form.Box("LENGTH").toolTip(), "Bumper to bumper\nMust be greater than 0");
  form.Store();
  EXPECT_EQ(car_.State(), before) << "nothing typed, nothing changed";

  // One text refused: the form names it and stores none of the others.
  form.Box("TIME").setText("0.5");
  form.Box("SEATS").setText("many");
  form.Check("ROOF").setChecked(true);
  try {
    form.Store();
    ADD_FAILURE() << "the whole number was taken";
  } catch (const fieldtext::Refused& refused) {
    EXPECT_EQ(refused.field, "Seats");
    EXPECT_EQ(refused.text, "many");
  }
  EXPECT_EQ(car_.State(), before);
  form.Box("SEATS").setText("5");
  form.Choice("LAYOUT").setCurrentIndex(2);
  form.TextBox("MAKER").setText("Vale");
  form.Store();
  EXPECT_EQ(car_.data_.time, 0.5);
  EXPECT_EQ(car_.data_.seats, 5);
  EXPECT_EQ(car_.data_.layout, 2);
  EXPECT_TRUE(car_.data_.roof);
  EXPECT_EQ(car_.data_.maker, "Vale");
  EXPECT_EQ(car_.data_.length, 4123.456789012);
}

TEST_F(PropertyModelTest, AFieldNotOfferedIsHiddenEmptiedAndLeftAlone) {
  QWidget page;
  PropertyForm form(model_);
  PropertyGrid grid(form, page, 1);
  grid.Line({"LENGTH"});
  grid.Line({"TIME"});
  page.show();
  form.SetOffered("LENGTH", false);
  form.Show();
  EXPECT_TRUE(form.Box("LENGTH").isHidden());
  EXPECT_TRUE(form.Caption("LENGTH").isHidden());
  EXPECT_TRUE(form.Box("LENGTH").text().isEmpty());
  EXPECT_EQ(form.Box("TIME").text(), "0.125");
  form.Store();
  EXPECT_EQ(car_.data_.length, 4000);
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { form.Box("SHARE"); }), 9) << "a field not placed";
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { form.Check("TIME"); }), 13) << "a number is no check box";
}

TEST_F(PropertyModelTest, TheDelegatesServeAnItemViewOfTheModel) {
  QWidget parent;
  const QStyleOptionViewItem option;
  const auto index = [this](const char* key) { return model_.index(Row(key), PropertyModel::kValueColumn); };
  NumberDelegate number;
  QWidget* box = number.createEditor(&parent, option, index("LENGTH"));
  EXPECT_EQ(box->objectName(), "LENGTH");
  number.setEditorData(box, index("LENGTH"));
  number.setModelData(box, &model_, index("LENGTH"));
  EXPECT_EQ(car_.data_.length, 4000) << "a box left alone gives back nothing";
  static_cast<QLineEdit*>(box)->setText("4100");
  number.setModelData(box, &model_, index("LENGTH"));
  EXPECT_EQ(car_.data_.length, 4100);

  FlagDelegate flag;
  auto* check = static_cast<QCheckBox*>(flag.createEditor(&parent, option, index("ROOF")));
  check->setChecked(true);
  flag.setModelData(check, &model_, index("ROOF"));
  EXPECT_TRUE(car_.data_.roof);
  EXPECT_EQ(model_.data(index("ROOF"), Qt::CheckStateRole).toInt(), Qt::Checked);

  ChoiceDelegate choice;
  auto* combo = static_cast<QComboBox*>(choice.createEditor(&parent, option, index("LAYOUT")));
  ASSERT_EQ(combo->count(), 3);
  car_.data_.layout = 7;  // no entry of the list
  choice.setEditorData(combo, index("LAYOUT"));
  EXPECT_EQ(combo->currentIndex(), -1);
  choice.setModelData(combo, &model_, index("LAYOUT"));
  EXPECT_EQ(car_.data_.layout, 7) << "no entry chosen leaves the code";
  combo->setCurrentIndex(1);
  choice.setModelData(combo, &model_, index("LAYOUT"));
  EXPECT_EQ(car_.data_.layout, 1);

  // Through the model's own item interface, as a view edits it.
  EXPECT_TRUE(model_.flags(index("MAKER")) & Qt::ItemIsEditable);
  EXPECT_TRUE(model_.flags(index("ROOF")) & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(model_.setData(index("SEATS"), "x", Qt::EditRole));
  EXPECT_TRUE(model_.setData(index("MAKER"), "Norr", Qt::EditRole));
  EXPECT_EQ(car_.data_.maker, "Norr");
}

}  // namespace
