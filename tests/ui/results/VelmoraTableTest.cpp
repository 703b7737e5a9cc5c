// The table view on the offscreen platform: its columns and rows, the values formatted in display units,
// the copy and the CSV, its signals, bad input, and a picture of the sample event's table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStyle>
#include <QTableView>

#include <filesystem>
#include <fstream>

#include "ChannelTestSupport.h"
#include "GraphTestSupport.h"
#include "foundation/UnitsClasses.h"
#include "results/view/VelmoraTable.h"

using namespace results_testing;
using velmoraui::VelmoraTable;

namespace {

class Table : public ::testing::Test {
protected:
  void SetUp() override {
    TestApplication();
    c_ = &h_.Built();
    table_ = std::make_unique<VelmoraTable>(*c_, h_.units);
    table_->resize(700, 400);
  }
  void Show(std::initializer_list<const char*> names) {
    c_->ResetChannelStatus();
    for (const char* n : names) c_->Item(n)->SetStatus(-1);
  }
  const velmoraui::ResultsTableModel& M() const { return table_->Model(); }

  CatalogueHarness h_;
  velmoraui::COutputChannels* c_ = nullptr;
  std::unique_ptr<VelmoraTable> table_;
};

TEST_F(Table, ColumnsFollowTheEngineIndexAndValuesTheDisplayUnits) {
  const int32_t sp = c_->Item("SP")->Index(), ax = c_->Item("AX")->Index();
  ASSERT_NE(sp, ax);
  Show({"SP", "AX"});
  h_.units.SetUnitsName(velmora::eUCSpeed, "kph");
  const auto m = MatrixOf(298, 3, [&](int32_t ch, int32_t s) { return ch == sp ? 10.0 * s : 0.5 * s; });
  table_->DisplayTable(m);
  ASSERT_EQ(M().GridRows(), 5);
  ASSERT_EQ(M().GridColumns(), 3);
  const bool spFirst = sp < ax;
  const int spCol = spFirst ? 1 : 2;
  EXPECT_EQ(M().GridText(0, spCol), "SP");
  EXPECT_EQ(M().GridText(1, spCol), "(" + h_.units.UnitsName(velmora::eUCSpeed) + ")");
  EXPECT_EQ(M().GridText(1, 0), "index");
  EXPECT_EQ(M().GridText(0, 0), "");
  EXPECT_EQ(M().GridText(3, 0), "2");
  EXPECT_EQ(M().GridText(3, spCol), h_.units.CExtStr(platform::Variant(20.0), velmora::eUCSpeed));
  EXPECT_EQ(M().GridText(3, spCol).substr(0, 3), "72.") << "20 m/s in kph";  // converted, not the internal value
  // The view shows the same texts.
  QTableView* v = table_->RenderControl();
  EXPECT_EQ(v->model()->headerData(spCol - 1, Qt::Horizontal).toString().toStdString(),
            "SP\n(" + h_.units.UnitsName(velmora::eUCSpeed) + ")");
  EXPECT_EQ(v->model()->headerData(1, Qt::Vertical).toString(), "2");
  EXPECT_EQ(v->model()->index(1, spCol - 1).data().toString().toStdString(), M().GridText(3, spCol));
  // A later change of units shows at the next paint, not frozen at DisplayTable.
  h_.units.SetUnitsName(velmora::eUCSpeed, "m/s");
  EXPECT_EQ(M().GridText(3, spCol), h_.units.CExtStr(platform::Variant(20.0), velmora::eUCSpeed));
}

// The corner's "index" fits the column of state numbers at the view's font, also once the font grows.
TEST_F(Table, TheIndexHeadingFitsItsColumnAtEveryFont) {
  Show({"SP"});
  table_->DisplayTable(MatrixOf(298, 40, [](int32_t, int32_t s) { return 1.0 * s; }));
  QTableView* v = table_->RenderControl();
  for (const double scale : {1.0, 1.25, 2.0}) {
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * scale);
    v->setFont(font);
    table_->show();
    QApplication::processEvents();
    const QFontMetrics metrics = v->verticalHeader()->fontMetrics();
    const int margin = v->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, v->verticalHeader());
    EXPECT_GE(v->verticalHeader()->width(), metrics.horizontalAdvance("index") + 2 * margin) << "at " << scale << "x";
  }
}

TEST_F(Table, RowsSpreadOverLongRuns) {
  Show({"SP"});
  const int32_t sp = c_->Item("SP")->Index();
  const auto m = MatrixOf(sp, 25000, [&](int32_t, int32_t s) { return s; });
  table_->DisplayTable(m);
  ASSERT_EQ(M().GridRows(), 10002);
  EXPECT_EQ(M().GridText(2, 0), "2");
  EXPECT_EQ(M().GridText(10001, 0), "25000");
  EXPECT_EQ(M().GridText(10001, 1), h_.units.CExtStr(platform::Variant(25000.0), c_->Item("SP")->UnitsType()));
}

TEST_F(Table, CopyAndCsvHoldTheWholeTable) {
  Show({});
  table_->DisplayTable(platform::DoubleArray(platform::Bounds{1, 298}, platform::Bounds{1, 0}));
  EXPECT_EQ(table_->CopyText(), "\r\nindex\r\n");  // an empty table: its two header rows
  Show({"SP"});
  const int32_t sp = c_->Item("SP")->Index();
  table_->DisplayTable(MatrixOf(298, 2, [&](int32_t, int32_t s) { return s; }));
  const std::string v1 = h_.units.CExtStr(platform::Variant(1.0), c_->Item("SP")->UnitsType());
  const std::string v2 = h_.units.CExtStr(platform::Variant(2.0), c_->Item("SP")->UnitsType());
  const std::string units = c_->Item("SP")->UnitsName();
  EXPECT_EQ(table_->CopyText(), "\tSP\r\nindex\t(" + units + ")\r\n1\t" + v1 + "\r\n2\t" + v2 + "\r\n");
  table_->Copy();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), table_->CopyText());
  (void)sp;
  testing_support::ScratchFolder folder;
  ASSERT_TRUE(table_->SaveCsv(QString::fromStdString(folder.File("t.csv"))));
  std::ifstream in(folder.File("t.csv"), std::ios::binary);
  const std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(csv, ",SP\r\nindex,(" + units + ")\r\n1," + v1 + "\r\n2," + v2 + "\r\n");
  EXPECT_FALSE(table_->SaveCsv(QString::fromStdString(folder.File("missing/t.csv"))));
}

TEST_F(Table, RaisesItsSignalsForTheRightButtonAndDoubleClicks) {
  ExpectClicksAndCopy(*table_, table_->RenderControl()->viewport(), table_->RenderControl(), table_->CopyText());
}

TEST_F(Table, BadInputIsRefusedOrShownEmpty) {
  Show({"SP"});
  // No states, and the matrix of one element before any run: the header rows only.
  table_->DisplayTable(platform::DoubleArray(platform::Bounds{0, 0}, platform::Bounds{0, 0}));
  EXPECT_EQ(M().GridRows(), 2);
  EXPECT_EQ(M().GridColumns(), 2);
  // No channels shown: the index column only.
  Show({});
  table_->DisplayTable(MatrixOf(298, 4, [](int32_t, int32_t) { return 1.0; }));
  EXPECT_EQ(M().GridColumns(), 1);
  EXPECT_EQ(M().GridRows(), 6);
  // A matrix narrower than the catalogue: refused, the table left as it was.
  Show({"SP"});
  const int32_t sp = c_->Item("SP")->Index();
  try {
    table_->DisplayTable(MatrixOf(sp - 1, 4, [](int32_t, int32_t) { return 1.0; }));
    ADD_FAILURE() << "not refused";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Number(), platform::err::kSubscriptOutOfRange);
  }
  EXPECT_EQ(M().GridColumns(), 1);
  table_->resize(0, 0);
  table_->DisplayTable(MatrixOf(298, 4, [](int32_t, int32_t) { return 1.0; }));
  table_->grab();  // a zero-size widget draws without failing
  EXPECT_EQ(M().GridColumns(), 2);
}

}  // namespace
