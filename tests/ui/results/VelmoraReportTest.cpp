// The report view on the offscreen platform: the shown text, the copy as plain text and RTF, its files,
// its signals, and a refused display that keeps the report before.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <vector>

#include "ChannelTestSupport.h"
#include "GraphTestSupport.h"
#include "results/view/VelmoraReport.h"

using namespace results_testing;
using velmoraui::VelmoraReport;

namespace {

class ReportView : public ::testing::Test {
protected:
  void SetUp() override {
    TestApplication();
    c_ = &h_.Built();
    report_ = std::make_unique<VelmoraReport>(*c_, h_.units);
    report_->resize(600, 400);
    ctx_.projectFolder = "/p/";
    ctx_.modules.event = "/p/{a}\\b.evt";
    results_ = MatrixOf(298, 5, [](int32_t, int32_t s) { return double(s); });
  }
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  CatalogueHarness h_;
  velmoraui::COutputChannels* c_ = nullptr;
  std::unique_ptr<VelmoraReport> report_;
  velmoraui::ReportContext ctx_;
  platform::DoubleArray results_;
};

TEST_F(ReportView, ShowsCopiesAndSavesOneDocument) {
  c_->Item("SP")->SetStatus(-1);
  report_->DisplayReport(results_, ctx_);
  const QString shown = report_->TextBox()->toPlainText();
  EXPECT_TRUE(shown.startsWith("RUN DETAILS"));
  EXPECT_TRUE(shown.contains("Event: ./{a}\\b.evt"));
  EXPECT_TRUE(shown.endsWith("<END OF REPORT>"));
  EXPECT_EQ(shown.toStdString(), report_->PlainText());
  EXPECT_TRUE(report_->TextBox()->isReadOnly());
  // The statistics' header row runs on the report's tab stops.
  bool tabbed = false;
  for (QTextBlock b = report_->RenderDocument()->begin(); b.isValid(); b = b.next())
    if (b.text().startsWith("Channel\tMax")) tabbed = b.blockFormat().tabPositions().size() == 3;
  EXPECT_TRUE(tabbed);

  report_->Copy();
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  EXPECT_EQ(mime->text().toStdString(), report_->PlainText());
  EXPECT_EQ(mime->data("text/rtf").toStdString(), report_->TextRTF());
  EXPECT_NE(report_->TextRTF().find("Event: ./\\{a\\}\\\\b.evt"), std::string::npos);

  testing_support::ScratchFolder folder;
  ASSERT_TRUE(report_->Save(QString::fromStdString(folder.File("r.rtf"))));
  EXPECT_EQ(Read(folder.File("r.rtf")), report_->TextRTF());
  ASSERT_TRUE(report_->Save(QString::fromStdString(folder.File("r.txt"))));
  EXPECT_EQ(Read(folder.File("r.txt")), report_->PlainText());
  ASSERT_TRUE(report_->Save(QString::fromStdString(folder.File("r.pdf"))));
  EXPECT_EQ(Read(folder.File("r.pdf")).rfind("%PDF", 0), 0u);
  EXPECT_FALSE(report_->Save(QString::fromStdString(folder.File("none/r.txt"))));

  // A display that fails keeps the report before.
  const auto narrow = MatrixOf(c_->Item("SP")->Index() - 1, 5, [](int32_t, int32_t) { return 0.0; });
  EXPECT_THROW(report_->DisplayReport(narrow, ctx_), platform::Error);
  EXPECT_EQ(report_->TextBox()->toPlainText(), shown);
  // A box of no size still takes the report.
  report_->resize(0, 0);
  report_->DisplayReport(results_, ctx_);
  report_->grab();
  EXPECT_EQ(report_->TextBox()->toPlainText(), shown);
  // Another run mode empties the box.
  ctx_.runMode = 0;
  report_->DisplayReport(results_, ctx_);
  EXPECT_TRUE(report_->TextBox()->toPlainText().isEmpty());
  EXPECT_EQ(report_->TextRTF(), "");
}

/// A word of a PDF page with its box [pt], as pdftotext gives it.
struct PdfWord {
  std::string text;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

/// The words of a PDF file through pdftotext (poppler-utils, which scripts/install-deps.sh installs).
std::vector<PdfWord> PdfWords(const std::string& pdf, const std::string& html) {
  const std::string command = "pdftotext -bbox '" + pdf + "' '" + html + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) {
    ADD_FAILURE() << "pdftotext could not read " << pdf << " (is poppler-utils installed?)";
    return {};
  }
  std::ifstream in(html);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<PdfWord> words;
  const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
    words.push_back({(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
  return words;
}

TEST_F(ReportView, ThePdfShowsThe8PointTextOnItsTabStops) {
  c_->Item("SP")->SetStatus(-1);
  report_->DisplayReport(results_, ctx_);
  testing_support::ScratchFolder folder;
  ASSERT_TRUE(report_->Save(QString::fromStdString(folder.File("r.pdf"))));
  const std::vector<PdfWord> words = PdfWords(folder.File("r.pdf"), folder.File("r.html"));
  const auto find = [&](const std::string& text) -> const PdfWord* {
    for (const PdfWord& w : words)
      if (w.text == text) return &w;
    return nullptr;
  };
  const PdfWord* channel = find("Channel");
  const PdfWord* max = find("Max");
  const PdfWord* min = find("Min");
  const PdfWord* units = find("Units");
  ASSERT_TRUE(channel && max && min && units) << words.size() << " words";
  // Arial 8 pt: its line box is about 9 pt high.
  EXPECT_NEAR(channel->yMax - channel->yMin, 9.2, 1.5);
  // The columns start on the tab stops at 2000, 2750 and 3700 twips (20 to the point), the next ones 1000
  // twips on, all on the header's line.
  EXPECT_NEAR(max->xMin - channel->xMin, 100, 1.5);
  EXPECT_NEAR(min->xMin - channel->xMin, 137.5, 1.5);
  EXPECT_NEAR(max->yMin, channel->yMin, 0.5);
  // Laid out on a page of A4 within its margins: the first line near the top left corner.
  EXPECT_NEAR(find("RUN")->xMin, 20 / 25.4 * 72 + 3, 2);  // the document's own margin of 4 pixels
  EXPECT_LT(find("RUN")->yMin, 10 / 25.4 * 72 + 12);
}

TEST_F(ReportView, RaisesItsSignalsAndCopiesOnCtrlC) {
  report_->DisplayReport(results_, ctx_);
  ExpectClicksAndCopy(*report_, report_->TextBox()->viewport(), report_->TextBox(), report_->PlainText());
}

}  // namespace
