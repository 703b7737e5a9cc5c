// Print preview and printing: the page header, the table's pages, the plot painted onto the page without
// resizing the plot on screen, a report over several pages, printing with its progress and Cancel, Save as
// PDF replacing its file only when whole, and failures reported.
#include <gtest/gtest.h>

#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <regex>

#include "../ChannelTestSupport.h"
#include "DialogTestSupport.h"
#include "results/PrintLayout.h"
#include "results/dialogs/frmPrint.h"
#include "results/view/VelmoraGraph.h"
#include "results/view/VelmoraReport.h"
#include "results/view/VelmoraTable.h"
#include "session/StartMain.h"
#include "shell/AppSetting.h"

namespace {

using velmoraui::frmPrint;
using velmoraui::PrintSource;
namespace printing = velmoraui::printing;

/// The number of pages of a PDF file.
int PdfPages(const std::string& path) {
  // Opened as binary so the PDF's bytes arrive unchanged. A file that cannot be opened leaves the
  // text empty, and the count is then 0.
  std::ifstream in(path, std::ios::binary);
  // The extra parentheres around the first iterator matter: without them the line would declare a
  // function instead of building a string.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each page of a PDF has a dictionary with /Type /Page, while the page tree's nodes have /Type
  // /Pages. Requiring one more character that is not an "s" counts the first and skips the second.
  // The match works on the raw bytes, so it needs page dictionaries that are stored uncompressed.
  const std::regex page("/Type\\s*/Page[^s]");
  return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), page), std::sregex_iterator()));
}

// The page number is the one part supplied later, through Right, so a single header serves all the
// pages. The title drops the folder with either kind of slash and only the last extension, so
// "a.b.evt" gives "a.b".
TEST(PrintLayout, TheHeaderNamesProgramEventTimeDateAndPage) {
  const printing::PageHeader h = printing::MakePageHeader("Velmora", "1.0.16", "/p/My Event.evt", "14:05", "17 Dec 2026");
  EXPECT_EQ(h.left, "Velmora 1.0.16");
  EXPECT_EQ(h.centre, "My Event");
  EXPECT_EQ(h.Right(3), "14:05  17 Dec 2026      Page 3");
  EXPECT_EQ(printing::FileTitle("C:\\runs\\a.b.evt"), "a.b");
  EXPECT_EQ(printing::FileTitle("noext"), "noext");
  EXPECT_EQ(printing::FileTitle(""), "");
}

// Pages are row bands times column bands, with the index column repeated in each column band. With
// widths 50 and five times 100 on a page 250 wide, 200 remains beside the index, so two columns
// fit and five need three bands; 10 rows at 5 a page make two row bands, hence 6 pages. Zero rows
// still give one page.
TEST(PrintLayout, TablePagesCoverEveryRowAndColumnOnce) {
  struct Case {
    int32_t rows, perPage, pageWidth;
    std::vector<int32_t> widths;  // index column first
    int32_t pages;
  };
  // The last case has columns of 300 on a page 100 wide: a column too wide for the page gets a
  // band of its own instead of being dropped, so two column bands times two row bands make 4.
  for (const Case& c : {Case{0, 50, 500, {40, 100}, 1}, Case{10000, 50, 500, {40, 100, 100}, 200},
                        Case{101, 50, 500, {40, 100}, 3}, Case{10, 5, 250, {50, 100, 100, 100, 100, 100}, 6},
                        Case{10, 5, 100, {50, 300, 300}, 4}}) {
    const printing::TablePages pages(c.rows, c.perPage, c.widths.data(), static_cast<int32_t>(c.widths.size()),
                                     c.pageWidth);
    EXPECT_EQ(pages.PageCount(), c.pages) << c.rows << " rows, width " << c.pageWidth;
    // At least one row of counters is kept, so a page range that touches row 0 of an empty table
    // would still index inside the vector.
    std::vector<std::vector<int>> seen(static_cast<std::size_t>(std::max(c.rows, 1)),
                                       std::vector<int>(c.widths.size(), 0));
    for (int32_t p = 0; p < pages.PageCount(); ++p) {
      int32_t r0, r1, c0, c1;
      pages.Page(p, r0, r1, c0, c1);
      // The index column takes its width on every page, so it counts towards the band before the
      // band's own columns do.
      int32_t used = c.widths[0];
      for (int32_t col = c0; col < c1; ++col) used += c.widths[static_cast<std::size_t>(col)];
      // A band holds more than one column only when they fit.
      if (c1 - c0 > 1) {
        EXPECT_LE(used, c.pageWidth);
      }
      // Both ranges are half open: r1 and c1 belong to the next band. Counting visits per cell
      // catches a gap as 0 and an overlap as 2.
      for (int32_t r = r0; r < r1; ++r)
        for (int32_t col = c0; col < c1; ++col) ++seen[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)];
    }
    // Column 0 is left out because the index column repeats beside each band and is not part of
    // the ranges.
    for (int32_t r = 0; r < c.rows; ++r)
      for (std::size_t col = 1; col < c.widths.size(); ++col) {
        EXPECT_EQ(seen[static_cast<std::size_t>(r)][col], 1);
      }
  }
}

class PrintTest : public ::testing::Test {
protected:
  PrintTest() {
    for (const char* n : {"SP", "AY", "QTIS"}) catalogue_.Item(n)->SetStatus(-1);
    results_ = results_testing::MatrixOf(298, 120, [](int32_t c, int32_t s) { return std::sin(0.05 * s * c) + s; });
  }
  // The source holds plain pointers to the fixture's views and a callback into the fixture, so a
  // dialog made from it must not outlive the test.
  PrintSource Source(int16_t kind) {
    PrintSource s;
    s.viewKind = kind;
    s.plot = &graph_;
    s.table = &table_;
    s.report = &report_;
    s.eventFile = [] { return std::string("/work/project/Silverstone Sprint.evt"); };
    s.resetUI = [this](bool) { ++resets_; };
    return s;
  }
  std::unique_ptr<frmPrint> Dialog(int16_t kind) { return std::make_unique<frmPrint>(Source(kind), services_); }

  // Declaration order is construction order. The application comes first because widgets need one,
  // the harness before the catalogue and views that refer to it, and the fake windows before the
  // services built on them.
  QApplication& app_ = dialog_testing::App();
  dialog_testing::SettingsScope settings_;
  results_testing::CatalogueHarness harness_;
  velmoraui::COutputChannels& catalogue_ = harness_.Built();
  velmoraui::VelmoraGraph graph_{catalogue_, harness_.units};
  velmoraui::VelmoraTable table_{catalogue_, harness_.units};
  velmoraui::VelmoraReport report_{catalogue_, harness_.units};
  platform::DoubleArray results_;
  int resets_ = 0;
  dialog_testing::FakeWindows windows_;
  dialog_testing::FakeServices services_{windows_};
  testing_support::ScratchFolder scratch_;
};

TEST_F(PrintTest, APlotPrintsOnOnePageAndThePlotOnScreenKeepsItsSize) {
  graph_.resize(640, 400);
  graph_.DisplayPlot(results_, results_, catalogue_.Item("LDIS")->Index(), false, true);
  const QSize before = graph_.size();
  // Size and picture are taken before the dialog exists, so the comparison after the preview shows
  // whether painting the page disturbed the view.
  const QImage picture = graph_.Picture();
  auto dialog = Dialog(velmoraui::eViewPlots);
  dialog->resize(900, 700);
  dialog_testing::ShowNow(*dialog);
  EXPECT_EQ(dialog->windowTitle(), "Print");
  EXPECT_TRUE(dialog->PrintButton()->isDefault());
  EXPECT_EQ(dialog->Preview()->pageCount(), 1);
  EXPECT_EQ(graph_.size(), before);
  EXPECT_EQ(graph_.Picture(), picture);
  EXPECT_GE(resets_, 1);
  EXPECT_EQ(dialog->Document().Header().centre, "Silverstone Sprint");  // the event's file title
  EXPECT_EQ(dialog->Document().Header().left, std::string("Velmora ") + velmoraui::ProgramVersionText());
  // Time and date vary from run to run, so only the page part of the text is compared.
  EXPECT_NE(dialog->Document().Header().Right(1).find("      Page 1"), std::string::npos);
  dialog_testing::SavePicture(*dialog, "frmPrint-plot");

  // Print (Enter) prints and closes.
  const std::string pdf = scratch_.File("printed.pdf");
  // The dialog prints through this printer, so format and file name must be set before the key
  // press for the output to land in a PDF.
  dialog->Printer().setOutputFormat(QPrinter::PdfFormat);
  dialog->Printer().setOutputFileName(QString::fromStdString(pdf));
  QTest::keyClick(dialog.get(), Qt::Key_Return);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(PdfPages(pdf), 1);
}

TEST_F(PrintTest, EveryTextFitsAtTheDesktopFontAndAt125Percent) {
  for (const auto& [kind, name] : {std::pair{velmoraui::eViewPlots, "frmPrint-plot-fit"},
                                   std::pair{velmoraui::eViewTables, "frmPrint-table-fit"},
                                   std::pair{velmoraui::eViewReports, "frmPrint-report-fit"}})
    dialog_testing::ExpectTextsFit([this, kind = kind] { return std::unique_ptr<QWidget>(Dialog(kind)); }, name);
}

TEST_F(PrintTest, ALongReportFlowsOverSeveralPages) {
  // Giving every valid channel the status -1, not just the fixture's three, makes the report long
  // enough to need more than one page.
  for (const auto& c : catalogue_) c->SetStatus(c->IsValid() ? -1 : 0);
  velmoraui::ReportContext context;
  report_.DisplayReport(results_, context);
  auto dialog = Dialog(velmoraui::eViewReports);
  dialog_testing::ShowNow(*dialog);
  EXPECT_GT(dialog->Preview()->pageCount(), 1);
  dialog_testing::SavePicture(*dialog, "frmPrint-report");
  const std::string pdf = scratch_.File("report.pdf");
  ASSERT_TRUE(dialog->SavePdf(pdf));
  EXPECT_EQ(PdfPages(pdf), dialog->Preview()->pageCount());
}

TEST_F(PrintTest, ATablePagesThroughItsRowsAndPrintingCanBeCancelled) {
  const platform::DoubleArray many =
      results_testing::MatrixOf(298, 10000, [](int32_t c, int32_t s) { return 0.001 * s * c; });
  table_.DisplayTable(many);
  auto dialog = Dialog(velmoraui::eViewTables);
  const int pages = dialog->Preview()->pageCount();
  EXPECT_GT(pages, 100);
  dialog_testing::ShowNow(*dialog);
  dialog_testing::SavePicture(*dialog, "frmPrint-table");
  // Cancel after two pages: printing stops there and the window stays open.
  std::vector<std::pair<int, int>> told;
  // The callback receives the pages done and the total, and returning false stops the run. It
  // answers true at 1 and false at 2, so it is called twice and the PDF keeps the two pages
  // already printed.
  dialog->SetProgress([&told](int done, int total) {
    told.emplace_back(done, total);
    return done < 2;
  });
  const std::string pdf = scratch_.File("table.pdf");
  dialog->Printer().setOutputFormat(QPrinter::PdfFormat);
  dialog->Printer().setOutputFileName(QString::fromStdString(pdf));
  QTest::mouseClick(dialog->PrintButton(), Qt::LeftButton);
  EXPECT_NE(dialog->result(), QDialog::Accepted);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[1], std::make_pair(2, pages));
  EXPECT_EQ(PdfPages(pdf), 2);
}

TEST_F(PrintTest, CloseAndEscapePrintNothingAndSetupReopensThePreview) {
  graph_.resize(300, 200);
  graph_.DisplayPlot(results_, results_, catalogue_.Item("LDIS")->Index(), false, true);
  auto dialog = Dialog(velmoraui::eViewPlots);
  // The fake answers the modal setup window at once, so the click returns without waiting for a
  // user.
  windows_.exec = [](QDialog&) { return QDialog::Accepted; };
  QTest::mouseClick(dialog->SetupButton(), Qt::LeftButton);
  EXPECT_EQ(windows_.execCount, 1);
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  auto again = Dialog(velmoraui::eViewPlots);
  QTest::mouseClick(again->CloseButton(), Qt::LeftButton);
  EXPECT_EQ(again->result(), QDialog::Rejected);
  EXPECT_TRUE(services_.reports.empty());
}

TEST_F(PrintTest, FailuresAreReportedAndAPdfNeverWritesThroughALink) {
  // A report view with nothing shown to print from.
  PrintSource source = Source(velmoraui::eViewReports);
  // The missing report is met while the dialog is being constructed; the constructor still
  // returns, and the failure arrives through the services.
  source.report = nullptr;
  frmPrint dialog(source, services_);
  ASSERT_FALSE(services_.reports.empty());
  EXPECT_EQ(services_.reports[0].source, "frmPrint.DocumentBuild");

  graph_.resize(300, 200);
  graph_.DisplayPlot(results_, results_, catalogue_.Item("LDIS")->Index(), false, true);
  auto plot = Dialog(velmoraui::eViewPlots);
  // Cleared so that the single report expected next can only come from SavePdf, whose target
  // folder does not exist.
  services_.reports.clear();
  EXPECT_FALSE(plot->SavePdf(scratch_.File("no such folder/plot.pdf")));
  ASSERT_EQ(services_.reports.size(), 1u);
  EXPECT_EQ(services_.reports[0].source, "frmPrint.SavePdf");

  const std::string target = scratch_.File("kept.txt"), link = scratch_.File("link.pdf");
  { std::ofstream(target) << "keep me"; }
  // The chosen PDF name is a link to a text file. Saving has to replace the link itself with a
  // regular file; writing through it would overwrite the text, which is read back below.
  std::filesystem::create_symlink(target, link);
  windows_.fileAnswers = {link};
  QTest::mouseClick(plot->PdfButton(), Qt::LeftButton);
  EXPECT_FALSE(std::filesystem::is_symlink(link));
  EXPECT_EQ(PdfPages(link), 1);
  std::ifstream in(target);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "keep me");
  // No scratch file is left beside it.
  for (const auto& entry : std::filesystem::directory_iterator(scratch_.Path()))
    EXPECT_EQ(entry.path().filename().string().find(".velmora-print"), std::string::npos);
}

}  // namespace
