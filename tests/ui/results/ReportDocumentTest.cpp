// The report document's writers: the RTF pieces, escaping of every outside text, and plain text.
#include <gtest/gtest.h>

#include "results/ReportDocument.h"

using velmoraui::ReportDocument;

namespace {

TEST(ReportDocument, WritesTheRtfPiecesAndEscapesOutsideText) {
  ReportDocument d;
  d.Heading("RUN DETAILS");
  d.Text("Project folder: C:\\Users\\{team}\\");
  d.Tab();
  d.Bold();
  d.Text("Zürich €");
  d.Plain();
  d.Par();
  const std::string rtf = velmoraui::ToRtf(d);
  // Finding the header with rfind from position 0 makes this a prefix test: a header further on in
  // the text does not pass.
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}} ", 0), 0u) << rtf;
  EXPECT_NE(rtf.find("\\plain\\f0\\fs16 \\b RUN DETAILS\\plain\\f0\\fs16 \\par " + std::string(40, '_') + "\\par \\par "),
            std::string::npos)
      << rtf;
  // The backslash that ends the text is doubled first, so it cannot join with the control word
  // after it. The tab stops are written just ahead of the tab that needs them.
  EXPECT_NE(rtf.find("Project folder: C:\\\\Users\\\\\\{team\\}\\\\\\pard\\tx2000\\tx2750\\tx3700\\tab \\b "), std::string::npos)
      << rtf;
  EXPECT_NE(rtf.find("Z\\u252?rich \\u8364?"), std::string::npos) << rtf;
  EXPECT_EQ(rtf.substr(rtf.size() - 2), " }");
  // The braces balance whatever the texts held.
  int depth = 0;
  // Skipping the character after a backslash leaves escaped braces out of the count, so depth
  // follows the RTF groups alone.
  for (std::size_t i = 0; i < rtf.size(); ++i) {
    if (rtf[i] == '\\') {
      ++i;
      continue;
    }
    if (rtf[i] == '{') ++depth;
    if (rtf[i] == '}') {
      ASSERT_GE(--depth, 0);
    }
  }
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(velmoraui::ToPlainText(d),
            "RUN DETAILS\n" + std::string(40, '_') + "\n\nProject folder: C:\\Users\\{team}\\\tZürich €\n");
}

TEST(ReportDocument, EscapesEveryKindOfCharacter) {
  struct Case {
    std::string in, out;
  };
  // Control characters become one space apiece, so CR LF gives two. For U+1F600 the surrogates are
  // 0xD83D and 0xDE00, and 55357 - 65536 = -10179, 56832 - 65536 = -8704.
  const Case cases[] = {
      {"plain ASCII 1.5%", "plain ASCII 1.5%"},
      {"\\", "\\\\"},
      {"{}", "\\{\\}"},
      {"a\tb", "a\\tab b"},
      {"line\r\nend\x01", "line  end "},
      {"\xC3\xA9", "\\u233?"},                        // é
      {"\xF0\x9F\x98\x80", "\\u-10179?\\u-8704?"},   // U+1F600 as a surrogate pair, signed 16-bit
      {"\xE9t\xE9", "\\u233?t\\u233?"},              // Latin-1 bytes that are no UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(velmoraui::RtfEscape(c.in), c.out) << c.in;
  // A document without pieces gives no RTF at all, not even the header.
  EXPECT_EQ(velmoraui::ToRtf(ReportDocument()), "");
}

}  // namespace
