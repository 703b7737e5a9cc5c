// A table printed to a PDF file is written there directly, not painted: the file must show what the
// painter's PDF writer shows for the same document and page layout, every glyph the same character at the
// same place and size on the same page, with the outline of each glyph it shows embedded; its numbers are
// written as that writer writes them, so that a viewer places them identically.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../ChannelTestSupport.h"
#include "DialogTestSupport.h"
#include "platform/Files.h"
#include "results/PrintLayout.h"
#include "results/dialogs/PdfPages.h"
#include "results/dialogs/PrintDocument.h"
#include "results/view/VelmoraTable.h"

namespace {

// One glyph as a viewer would place it. PdfReading makes these from a file's text operators, and
// the tests compare the lists from two files glyph by glyph. A character of 0 means that the
// font's map has no entry for the glyph's code.
struct ShownGlyph {
  char32_t character = 0;
  double x = 0, y = 0;  ///< the origin on the page [points], y up
  double size = 0;      ///< the em on the page [points]
};

/// What a PDF file's pages show, read back as a viewer works it out: the pages' matrices, the text
/// positions, the fonts' advances and their ToUnicode maps.
class PdfReading {
public:
  // Objects are found by scanning for "N 0 obj" instead of reading the cross-reference table, and
  // the offset kept is the one just past that header. The fonts must be read before the pages,
  // which need their maps and widths. A file that cannot be opened leaves no bytes and so no
  // pages.
  explicit PdfReading(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (file.open(QIODevice::ReadOnly)) bytes_ = file.readAll().toStdString();
    const std::regex object("(\\d+) 0 obj\\s");
    for (auto it = std::sregex_iterator(bytes_.begin(), bytes_.end(), object); it != std::sregex_iterator(); ++it)
      objects_[std::stoi((*it)[1])] = static_cast<std::size_t>(it->position() + it->length());
    ReadFonts();
    // Pages are taken in the order in which their /Contents entries stand in the file, not by
    // walking the page tree.
    const std::regex contents("/Contents (\\d+) 0 R");
    for (auto it = std::sregex_iterator(bytes_.begin(), bytes_.end(), contents); it != std::sregex_iterator(); ++it)
      ReadPage(Stream(std::stoi((*it)[1])));
  }

  const std::vector<std::vector<ShownGlyph>>& Pages() const { return pages_; }
  // Searches the raw bytes, so the caller gives the value exactly as the file writes it,
  // delimiters included.
  bool Producer(const std::string& hexOrText) const { return bytes_.find("/Producer " + hexOrText) != std::string::npos; }
  /// Whether every glyph the pages show, blanks aside, has an outline in its font's program.
  bool OutlinesPresent() const { return outlinesPresent_; }

private:
  // What is needed to place and check the glyphs of one font; program is the unpacked TrueType
  // file, empty if the font has none embedded.
  struct Font {
    std::map<uint32_t, char32_t> characters;  ///< by glyph code
    std::map<uint32_t, double> widths;        ///< by glyph code [thousandths of the size]
    QByteArray program;
  };

  // The text of an object up to "stream" or "endobj", whichever comes first. A word that is not
  // found gives npos, the largest value, so min picks the other one. An unknown object gives an
  // empty text, which lets chained lookups end in nothing rather than fail.
  std::string Dictionary(int object) const {
    const auto at = objects_.find(object);
    if (at == objects_.end()) return {};
    const std::size_t end = std::min(bytes_.find("endobj", at->second), bytes_.find("stream", at->second));
    return bytes_.substr(at->second, end == std::string::npos ? std::string::npos : end - at->second);
  }
  QByteArray Stream(int object) const {
    const auto at = objects_.find(object);
    if (at == objects_.end()) return {};
    std::size_t start = bytes_.find("stream", at->second);
    if (start == std::string::npos) return {};
    // The data begin after the line break that follows the keyword.
    start = bytes_.find('\n', start) + 1;
    const std::size_t end = bytes_.find("endstream", start);
    QByteArray data(bytes_.data() + start, static_cast<qsizetype>(end - start));
    if (Dictionary(object).find("/FlateDecode") == std::string::npos) return data;
    // qUncompress expects the unpacked length in four bytes, highest first, ahead of the zlib
    // data, and a PDF stream has no such prefix. The length is not known here, so a generous one
    // is made up: 1000 packed bytes give 129536, written as 00 01 FA 00.
    QByteArray sized(4, '\0');
    const quint32 guess = static_cast<quint32>(data.size()) * 64 + 65536;
    for (int i = 0; i < 4; ++i) sized[i] = static_cast<char>(guess >> (24 - 8 * i));
    return qUncompress(sized + data);
  }
  /// Every part of `text` between a `begin` and the `end` after it, joined.
  static std::string Between(const std::string& text, const std::string& begin, const std::string& end) {
    std::string out;
    // Each search goes on from the last end mark, so all sections of a map are gathered. The line
    // break added after each keeps the last entry of one from running into the first of the next,
    // and a section without an end mark runs to the end of the text.
    for (std::size_t at = text.find(begin); at != std::string::npos; at = text.find(begin, at)) {
      const std::size_t stop = text.find(end, at);
      out += text.substr(at + begin.size(), stop == std::string::npos ? std::string::npos : stop - at - begin.size());
      out += '\n';
      if (stop == std::string::npos) break;
      at = stop;
    }
    return out;
  }
  static uint32_t Hex(const std::string& text) { return static_cast<uint32_t>(std::stoul(text, nullptr, 16)); }
  // The object number that a key refers to, with or without an opening bracket, since
  // /DescendantFonts holds an array. A missing key gives 0, a number no object in use has, so
  // Dictionary and Stream then answer with nothing.
  static int Reference(const std::string& dictionary, const std::string& key) {
    std::smatch m;
    return std::regex_search(dictionary, m, std::regex(key + "\\s*\\[?\\s*(\\d+) 0 R")) ? std::stoi(m[1]) : 0;
  }

  void ReadFonts() {
    const std::regex resource("/(F\\d+) (\\d+) 0 R");
    for (auto it = std::sregex_iterator(bytes_.begin(), bytes_.end(), resource); it != std::sregex_iterator(); ++it) {
      const std::string name = (*it)[1];
      // A font is named again in the resources of each page that uses it; the first mention is
      // enough.
      if (fonts_.count(name) != 0) continue;
      Font& font = fonts_[name];
      const std::string type0 = Dictionary(std::stoi((*it)[2]));
      const std::string map = Stream(Reference(type0, "/ToUnicode")).toStdString();
      // An entry is a first code, a last code and a target, which is either a list in brackets or
      // a single value.
      const std::regex range("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(\\[[^\\]]*\\]|<[0-9A-Fa-f]+>)");
      const std::string ranges = Between(map, "beginbfrange", "endbfrange");
      for (auto m = std::sregex_iterator(ranges.begin(), ranges.end(), range); m != std::sregex_iterator(); ++m) {
        const uint32_t first = Hex((*m)[1]), last = Hex((*m)[2]);
        const std::string to = (*m)[3];
        // A list names one character for each code, counted up from the first.
        if (to[0] == '[') {
          const std::regex code("<([0-9A-Fa-f]+)>");
          uint32_t c = first;
          for (auto e = std::sregex_iterator(to.begin(), to.end(), code); e != std::sregex_iterator(); ++e)
            font.characters[c++] = Hex((*e)[1]);
        } else {
          // A single target is the character of the first code and the following codes count on
          // from it: <0003> <0005> <0041> maps 3, 4 and 5 to A, B and C.
          for (uint32_t c = first; c <= last; ++c) font.characters[c] = Hex(to.substr(1, to.size() - 2)) + (c - first);
        }
      }
      const std::string chars = Between(map, "beginbfchar", "endbfchar");
      const std::regex pair("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>");
      for (auto m = std::sregex_iterator(chars.begin(), chars.end(), pair); m != std::sregex_iterator(); ++m)
        font.characters[Hex((*m)[1])] = Hex((*m)[2]);
      const std::string cid = Dictionary(Reference(type0, "/DescendantFonts"));
      std::smatch w;
      // Reads widths in the form "first code [width width ...]" only: /W [3 [250 333]] gives code
      // 3 the width 250 and code 4 the width 333. If the array has another form, nothing matches
      // and widths stays empty.
      if (std::regex_search(cid, w, std::regex("/W\\s*\\[((?:\\s*\\d+\\s*\\[[^\\]]*\\])*)\\s*\\]"))) {
        const std::string list = w[1];
        const std::regex group("(\\d+)\\s*\\[([^\\]]*)\\]");
        for (auto g = std::sregex_iterator(list.begin(), list.end(), group); g != std::sregex_iterator(); ++g) {
          uint32_t c = static_cast<uint32_t>(std::stoul((*g)[1]));
          std::istringstream values((*g)[2]);
          for (double value; values >> value;) font.widths[c++] = value;
        }
      }
      // The program is reached in three steps: descendant font, font descriptor, embedded file. If
      // one is absent the result is empty, and HasOutline then answers false for every glyph.
      font.program = Stream(Reference(Dictionary(Reference(cid, "/FontDescriptor")), "/FontFile2"));
    }
  }

  /// Whether glyph `glyph` of a TrueType program has an outline (by its index to locations).
  static bool HasOutline(const QByteArray& program, uint32_t glyph) {
    // TrueType numbers have the high byte first. Reading past the end gives 0, so a short or empty
    // program counts as having no tables. The cast to uint8_t keeps bytes above 127 from turning
    // negative.
    const auto u16 = [&](qsizetype at) {
      return at + 2 > program.size() ? 0u
                                     : (static_cast<uint32_t>(static_cast<uint8_t>(program[at])) << 8) |
                                           static_cast<uint8_t>(program[at + 1]);
    };
    const auto u32 = [&](qsizetype at) { return (u16(at) << 16) | u16(at + 2); };
    std::map<std::string, qsizetype> tables;
    // The table count is at byte 4 and the entries of 16 bytes start at byte 12, each with its tag
    // first and its offset 8 bytes in. For entry 0 that is the tag at 12 and the offset at 20.
    for (uint32_t t = 0; t < u16(4); ++t)
      tables[program.mid(12 + 16 * t, 4).toStdString()] = static_cast<qsizetype>(u32(12 + 16 * t + 8));
    if (tables.count("head") == 0 || tables.count("loca") == 0) return false;
    // The head table says whether the index to locations holds four-byte offsets or two-byte
    // offsets stored halved, which is why the short ones are doubled below. For glyph 5 the long
    // form reads at 20 and 24, the short form at 10 and 12.
    const bool longOffsets = u16(tables["head"] + 50) == 1;
    const qsizetype loca = tables["loca"];
    const uint32_t start = longOffsets ? u32(loca + 4 * glyph) : 2 * u16(loca + 2 * glyph);
    const uint32_t end = longOffsets ? u32(loca + 4 * glyph + 4) : 2 * u16(loca + 2 * glyph + 2);
    // A glyph's outline runs from its own offset to the next glyph's; equal offsets mean that it
    // is blank.
    return end > start;
  }

  // A small interpreter for the page operators that matter to text. Operands are gathered until an
  // operator comes, which then uses them and leaves the list empty; operators it does not know are
  // passed over. The content is expected to show text as hex strings.
  void ReadPage(const QByteArray& content) {
    std::vector<ShownGlyph> shown;
    std::vector<std::array<double, 6>> saved;
    std::array<double, 6> ctm = {1, 0, 0, 1, 0, 0}, tm = {1, 0, 0, 1, 0, 0};
    double lineX = 0, lineY = 0, size = 0;
    const Font* font = nullptr;
    std::vector<std::string> operands;
    // Matrices have six numbers and act on row vectors, so multiply(a, b) applies a first and b
    // after it. The order is not interchangeable: scaling and then moving differs from moving and
    // then scaling.
    const auto multiply = [](const std::array<double, 6>& a, const std::array<double, 6>& b) {
      return std::array<double, 6>{a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3],
                                   a[2] * b[0] + a[3] * b[2], a[2] * b[1] + a[3] * b[3],
                                   a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
    };
    // Counts from the end of the list: number(1) is the operand just before the operator.
    const auto number = [&](std::size_t fromEnd) { return std::stod(operands[operands.size() - fromEnd]); };
    const std::string text = content.toStdString();
    for (std::size_t i = 0; i < text.size();) {
      const char c = text[i];
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++i;
        continue;
      }
      std::size_t end = i + 1;
      // A hex string is one token up to its closing bracket. Other tokens also end where a string,
      // name or array begins, since no blank is needed there: "12<0003>" is two tokens.
      if (c == '<') {
        end = text.find('>', i) + 1;
      } else {
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && text[end] != '<' &&
               text[end] != '/' && text[end] != '[')
          ++end;
      }
      const std::string token = text.substr(i, end - i);
      i = end;
      // Numbers start with a digit, sign or point and names with a slash, so a leading letter
      // marks an operator.
      const bool isOperator = std::isalpha(static_cast<unsigned char>(token[0])) != 0;
      if (!isOperator) {
        operands.push_back(token);
        continue;
      }
      if (token == "q") saved.push_back(ctm);
      else if (token == "Q" && !saved.empty()) ctm = saved.back(), saved.pop_back();
      else if (token == "cm" && operands.size() >= 6)
        ctm = multiply({number(6), number(5), number(4), number(3), number(2), number(1)}, ctm);
      else if (token == "BT") tm = {1, 0, 0, 1, 0, 0}, lineX = lineY = 0;
      else if (token == "Tf" && operands.size() >= 2) {
        // The operand is "/F1" while the map is keyed without the slash. An unknown font becomes
        // null, and its strings are then skipped.
        const auto f = fonts_.find(operands[operands.size() - 2].substr(1));
        font = f == fonts_.end() ? nullptr : &f->second;
        size = number(1);
      } else if (token == "Tm" && operands.size() >= 6) {
        // A new text matrix also clears the offset that Td has built up, as that offset is
        // measured from the matrix in force.
        tm = {number(6), number(5), number(4), number(3), number(2), number(1)};
        lineX = lineY = 0;
      } else if (token == "Td" && operands.size() >= 2) {
        // Td moves from the start of the current line, not from the end of the text last shown, so
        // the moves add up here apart from the advance.
        lineX += number(2), lineY += number(1);
      } else if (token == "Tj" && !operands.empty() && font != nullptr) {
        const std::string codes = operands.back().substr(1, operands.back().size() - 2);
        double advance = 0;
        // The text matrix applies first, then the page's.
        const std::array<double, 6> toPage = multiply(tm, ctm);
        // Codes are two bytes, four hex digits each: "00030004" shows glyphs 3 and 4.
        for (std::size_t at = 0; at + 4 <= codes.size(); at += 4) {
          const uint32_t code = Hex(codes.substr(at, 4));
          const double tx = lineX + advance, ty = lineY;
          ShownGlyph g;
          const auto ch = font->characters.find(code);
          g.character = ch == font->characters.end() ? 0 : ch->second;
          g.x = tx * toPage[0] + ty * toPage[2] + toPage[4];
          g.y = tx * toPage[1] + ty * toPage[3] + toPage[5];
          // The em is measured along the text's vertical axis after both matrices, and hypot makes
          // it positive even when the page matrix flips y. A size of 100 under a scale of -0.06 is
          // 6 points.
          g.size = size * std::hypot(toPage[2], toPage[3]);
          // A space has no outline by nature. One other glyph without an outline clears the flag
          // for the whole file.
          if (g.character != ' ' && !HasOutline(font->program, code)) outlinesPresent_ = false;
          shown.push_back(g);
          const auto w = font->widths.find(code);
          // Widths are thousandths of the size: 500 at size 12 moves the next glyph on by 6. A
          // glyph without a width moves it by nothing, which would show as a wrong x in the
          // comparison.
          advance += (w == font->widths.end() ? 0 : w->second) / 1000.0 * size;
        }
      }
      operands.clear();
    }
    // Added even when nothing was shown, so that the index stays the page number less one.
    pages_.push_back(std::move(shown));
  }

  std::string bytes_;
  // Object number to the offset just past its "N 0 obj".
  std::map<int, std::size_t> objects_;
  std::map<std::string, Font> fonts_;
  std::vector<std::vector<ShownGlyph>> pages_;
  bool outlinesPresent_ = true;
};

/// A blank of either file as one (a face's one blank glyph may be told as a tab or a space).
char32_t Blank(char32_t c) { return c == '\t' || c == 0xa0 ? U' ' : c; }

/// Glyphs in an order both files share: by character, row (to a tenth of a point) and place along it.
std::vector<ShownGlyph> Ordered(std::vector<ShownGlyph> glyphs) {
  // The two files may differ in y by a few thousandths, so comparing y as it is could order one
  // row differently in each. Rounded to tenths, 700.020 and 700.018 both become 7000 and x
  // decides. The greater y comes first because y points up the page.
  std::sort(glyphs.begin(), glyphs.end(), [](const ShownGlyph& a, const ShownGlyph& b) {
    const long ay = std::lround(a.y * 10), by = std::lround(b.y * 10);
    if (Blank(a.character) != Blank(b.character)) return Blank(a.character) < Blank(b.character);
    if (ay != by) return ay > by;
    return a.x < b.x;
  });
  return glyphs;
}

TEST(PdfPages, NumbersAreWrittenAsThePaintersWriterWritesThem) {
  // What the painter's PDF writer wrote for a page matrix, a scale, the rules and the grey (cut, not rounded,
  // to nine significant digits, decimals written out).
  const std::vector<std::pair<double, std::string>> cases = {
      {0.06, "0.060000000 "}, {-0.06, "-0.060000000 "},     {10.02, "10.0199999 "},   {831.98, "831.980000 "},
      {12.5, "12.5000000 "},  {0.1953125, "0.195312500 "}, {704, "704 "},            {0, "0 "},
      {9089.84375, "9089.84375 "}, {510.546875, "510.546875 "}, {1324.609375, "1324.60937 "},
      {double(float(160.0 / 255)), "0.627451002 "}};
  // From 1 up the digits on both sides of the point make nine together, below 1 there are nine
  // decimals, and whole numbers get no point: 1324.609375 is cut to 1324.60937. Each number ends
  // with the blank that parts it from the next operand.
  for (const auto& [value, written] : cases) {
    std::string out;
    velmoraui::printing::PdfPages::Cut9(out, value);
    EXPECT_EQ(out, written) << value;
  }
  // The page sizes and the fonts' widths: rounded to the decimals asked for, no trailing zeros, no "-0".
  const std::vector<std::tuple<double, int, std::string>> rounded = {
      {595, 6, "595 "},           {555.3977272727, 6, "555.397727 "}, {0.5, 6, "0.5 "}, {-1e-7, 6, "0 "},
      {-303.2226562, 3, "-303.223 "}, {1e300, 6, "0 "}, {2.0 / 3, 2, "0.67 "}};
  // The small negative value rounds to zero and must lose its sign; the huge one is expected to
  // come out as "0 " too, not as hundreds of digits.
  for (const auto& [value, decimals, written] : rounded) {
    std::string out;
    velmoraui::printing::PdfPages::Number(out, value, decimals);
    EXPECT_EQ(out, written) << value;
  }
}

// Members depend on those before them: catalogue_ refers into harness_, and table_ is built on
// both, so their order must stay.
class PrintPdfTest : public ::testing::Test {
protected:
  /// Shows every `every`-th channel (all of them: the columns run over several bands of pages).
  void Show(int every) {
    // Status -1 shows a channel and 0 hides it; invalid channels stay hidden whatever the step. A
    // step of 20 gives the tests that don't compare pages a much narrower table.
    for (const auto& c : catalogue_) c->SetStatus(c->IsValid() && c->Index() % every == 0 ? -1 : 0);
    // The factor runs from 0.1 to 1000 as c % 5 goes from 0 to 4, and the sine gives both signs,
    // so the cells vary in width and digits.
    table_.DisplayTable(results_testing::MatrixOf(298, 130, [](int32_t c, int32_t s) {
      return std::sin(0.37 * s + c) * std::pow(10.0, c % 5 - 1);
    }));
  }
  QApplication& app_ = dialog_testing::App();
  results_testing::CatalogueHarness harness_;
  velmoraui::COutputChannels& catalogue_ = harness_.Built();
  velmoraui::VelmoraTable table_{catalogue_, harness_.units};
  testing_support::ScratchFolder scratch_;
};

TEST_F(PrintPdfTest, AWrittenTableShowsWhatThePainterShowsOnEveryPage) {
  struct Case {
    const char* name;
    QPageLayout layout;
  };
  // The layouts differ in size, orientation and margins. The second has four different margins, so
  // that two sides mixed up would show as shifted glyphs.
  const std::vector<Case> cases = {
      {"A4", QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 15, 12, 15))},
      {"Letter across", QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(20, 7, 3, 11))},
      {"A5 whole page", QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                    QPageLayout::Point, QMarginsF(0, 0, 0, 0))},
  };
  Show(1);
  // A centre title that the font draws with an accent and kerning pairs.
  velmoraui::PrintDocument document(
      velmoraui::printing::MakePageHeader("Velmora", "1.0.7", "/p/Séance AVWAY.evt", "09:41", "03 Jan 2027"));
  document.SetTable(&table_.Model());
  // Each case is copied, because the page mode is changed on the layout below.
  for (Case c : cases) {
    if (std::string(c.name) == "A5 whole page") c.layout.setMode(QPageLayout::FullPageMode);
    const std::string written = scratch_.File(std::string(c.name) + " written.pdf");
    const std::string painted = scratch_.File(std::string(c.name) + " painted.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(written));
    printer.setPageLayout(c.layout);
    ASSERT_TRUE(velmoraui::PrintDocument::WritesPdfItself(printer));
    const int pages = document.Paint(printer);
    QPdfWriter writer(QString::fromStdString(painted));
    // Resolution and layout come from the printer, not from the case, so that both outputs work
    // with exactly what the printer accepted.
    writer.setResolution(printer.resolution());
    writer.setPageLayout(printer.pageLayout());
    // The same document goes to both devices; only the device decides whether the file is written
    // directly or painted.
    ASSERT_EQ(document.Paint(writer), pages) << c.name;
    // Enough pages to be sure that the table breaks across them.
    EXPECT_GT(pages, 4) << c.name;

    const PdfReading direct(written), painter(painted);
    // Guards the comparison itself: had the printer's file been painted as well, the painter would
    // be compared with itself and the test would pass without proving anything.
    EXPECT_TRUE(direct.Producer("<FEFF00560065006C006D006F00720061>")) << c.name << ": not written directly";
    EXPECT_TRUE(direct.OutlinesPresent()) << c.name;
    ASSERT_EQ(direct.Pages().size(), static_cast<std::size_t>(pages)) << c.name;
    ASSERT_EQ(painter.Pages().size(), static_cast<std::size_t>(pages)) << c.name;
    for (int p = 0; p < pages; ++p) {
      // The two files need not show their glyphs in the same sequence, so both lists are sorted
      // before they are compared by index.
      const auto mine = Ordered(direct.Pages()[p]), theirs = Ordered(painter.Pages()[p]);
      ASSERT_EQ(mine.size(), theirs.size()) << c.name << " page " << p + 1;
      // Keeps two nearly empty pages from counting as a match.
      ASSERT_GT(mine.size(), 100u) << c.name << " page " << p + 1;
      for (std::size_t i = 0; i < mine.size(); ++i) {
        // Within a third of the 1/64 unit the painter places glyphs on (at 0.75 points a unit).
        ASSERT_EQ(Blank(mine[i].character), Blank(theirs[i].character)) << c.name << " page " << p + 1 << " glyph " << i;
        // One unit is 0.75 / 64, about 0.0117 points, and a third of it about 0.0039.
        ASSERT_NEAR(mine[i].x, theirs[i].x, 0.004) << c.name << " page " << p + 1 << " glyph " << i;
        ASSERT_NEAR(mine[i].y, theirs[i].y, 0.004) << c.name << " page " << p + 1 << " glyph " << i;
        // The size is not placed on that grid, so it has to agree far more closely.
        ASSERT_NEAR(mine[i].size, theirs[i].size, 1e-6) << c.name << " page " << p + 1 << " glyph " << i;
      }
    }
  }
}

TEST_F(PrintPdfTest, APrinterThatMustPaintIsPaintedOn) {
  // Grey, several copies, another PDF version or fonts not embedded: the painter's writer does it.
  Show(20);
  // Each entry changes one setting on a fresh printer, so a failure points to that setting alone.
  const std::vector<std::pair<const char*, std::function<void(QPrinter&)>>> cases = {
      {"grey", [](QPrinter& p) { p.setColorMode(QPrinter::GrayScale); }},
      {"copies", [](QPrinter& p) { p.setCopyCount(2); }},
      {"PDF 1.6", [](QPrinter& p) { p.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6); }},
      {"fonts not embedded", [](QPrinter& p) { p.setFontEmbeddingEnabled(false); }},
  };
  velmoraui::PrintDocument document(velmoraui::printing::MakePageHeader("Velmora", "1.0.7", "/p/a.evt", "1", "2"));
  document.SetTable(&table_.Model());
  for (const auto& [name, set] : cases) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const std::string path = scratch_.File(std::string(name) + ".pdf");
    printer.setOutputFileName(QString::fromStdString(path));
    set(printer);
    EXPECT_FALSE(velmoraui::PrintDocument::WritesPdfItself(printer)) << name;
    EXPECT_GT(document.Paint(printer), 1) << name;
    // Painting succeeded above; this shows that it was the painter's writer that made the file.
    EXPECT_FALSE(PdfReading(path).Producer("<FEFF00560065006C006D006F00720061>")) << name;
  }
}

TEST_F(PrintPdfTest, AHeaderNeedingAnotherFaceIsPaintedWhole) {
  // The gear is not in the table's face: its line is drawn from another, so the pages are painted, and the
  // file begun is replaced by the painter's whole one.
  Show(20);
  velmoraui::PrintDocument document(
      velmoraui::printing::MakePageHeader("Velmora", "1.0.7", "/p/Gear \u2699 run.evt", "1", "2"));
  document.SetTable(&table_.Model());
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const std::string path = scratch_.File("gear.pdf");
  printer.setOutputFileName(QString::fromStdString(path));
  // The check looks at the printer only and knows nothing of the header's characters, so it still
  // says yes. The change to painting has to happen inside Paint.
  ASSERT_TRUE(velmoraui::PrintDocument::WritesPdfItself(printer));
  std::vector<int> told;
  // Returning true lets the printing go on. The page numbers are kept to see whether starting over
  // as a painted file tells any page twice.
  const int pages = document.Paint(printer, [&told](int done, int) {
    told.push_back(done);
    return true;
  });
  EXPECT_GT(pages, 1);
  const PdfReading read(path);
  EXPECT_FALSE(read.Producer("<FEFF00560065006C006D006F00720061>"));
  EXPECT_EQ(read.Pages().size(), static_cast<std::size_t>(pages));
  // Each page told once, in order.
  ASSERT_EQ(told.size(), static_cast<std::size_t>(pages));
  for (int p = 0; p < pages; ++p) EXPECT_EQ(told[static_cast<std::size_t>(p)], p + 1);
}

TEST_F(PrintPdfTest, AFileThatCannotBeWrittenIsAFailure) {
  Show(20);
  velmoraui::PrintDocument document(velmoraui::printing::MakePageHeader("Velmora", "1.0.7", "/p/a.evt", "1", "2"));
  document.SetTable(&table_.Model());
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  // The folder does not exist, so the file cannot be created; Paint must answer -1 instead of a
  // page count.
  printer.setOutputFileName(QString::fromStdString(scratch_.File("no such folder/table.pdf")));
  EXPECT_EQ(document.Paint(printer), -1);
}

// A link at the file's path is refused and what it points to is left as it was; a file there already is replaced
// whole by the print.
TEST_F(PrintPdfTest, APrintReplacesAFileWholeAndNeverWritesThroughALink) {
  Show(20);
  const std::string target = scratch_.File("elsewhere.txt"), link = scratch_.File("link.pdf");
  // The old contents are long and uniform, so any stretch left in the new file is easy to find.
  const std::string kept = "not to be touched\n", old(100000, 'x');
  std::FILE* f = std::fopen(target.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs(kept.c_str(), f);
  std::fclose(f);
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  // Prints the same small table to a path and returns Paint's answer: the page count, or -1 on
  // failure.
  const auto print = [&](const std::string& path) {
    velmoraui::PrintDocument document(velmoraui::printing::MakePageHeader("Velmora", "1.0.7", "/p/a.evt", "1", "2"));
    document.SetTable(&table_.Model());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    return document.Paint(printer);
  };
  // The link is valid and its target writable, so following it would have succeeded; the refusal
  // must come from its being a link.
  EXPECT_EQ(print(link), -1);
  std::string bytes;
  ASSERT_TRUE(platform::ReadFileBytes(target, bytes));
  EXPECT_EQ(bytes, kept);

  const std::string existing = scratch_.File("existing.pdf");
  f = std::fopen(existing.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs(old.c_str(), f);
  std::fclose(f);
  EXPECT_GT(print(existing), 0);
  ASSERT_TRUE(platform::ReadFileBytes(existing, bytes));
  // rfind with position 0 matches only at the very start.
  EXPECT_EQ(bytes.rfind("%PDF-1.4", 0), 0u);
  // The end mark with its line break is six characters, so a search from size - 6 finds it only as
  // the last thing in the file. Old bytes left behind it would make this fail.
  EXPECT_NE(bytes.find("%%EOF\n", bytes.size() - 6), std::string::npos);
  EXPECT_EQ(bytes.find("xxxxxxxx"), std::string::npos);
}

}  // namespace
