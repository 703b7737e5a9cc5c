// A PDF file written page by page without a painter: each page's content is text the caller builds (glyphs
// placed on a grid of whole units, lines), its fonts the TrueType faces of raw fonts, embedded with only the
// glyphs the pages use. What the table's print writes when its printer makes a PDF file, so that every glyph
// is not a statement of its own and the file is not the painter's to compress.
#pragma once

#include <QPageLayout>
#include <QRawFont>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace velmoraui::printing {

class PdfPages {
public:
  /// Pages laid out by `layout`, the caller's content in the page's paintable area at `resolution` dots per
  /// inch (as a painter on a printer of that layout and resolution has it), under the document's title.
  PdfPages(const QPageLayout& layout, int resolution, QString title, QString creator);
  ~PdfPages();
  PdfPages(const PdfPages&) = delete;
  PdfPages& operator=(const PdfPages&) = delete;

  /// Starts the file at `path` (written whole by Close(), which replaces what is there); false without a path.
  bool Open(const QString& path);
  /// A font for the pages (its number for Font()); its face must give its TrueType tables.
  int AddFont(const QRawFont& font);
  /// Whether a font's face gives the tables its embedding needs.
  static bool Embeddable(const QRawFont& font);

  /// The matrix from the page's dots (at its resolution, from the paintable area's corner, y down) to its
  /// points, as PDF writes it ("a b c d e f cm"), worked out and written as a painter's PDF writer does, so
  /// that a viewer places everything under it exactly where it places that writer's pages.
  std::string PageMatrix() const;
  /// The resource name of font `font` ("/F1").
  static std::string FontName(int font) { return "/F" + std::to_string(font + 1); }
  /// Marks a glyph of font `font` as used, with the character it shows (0 when none).
  void UseGlyph(int font, quint32 glyph, char32_t character);

  /// The content of the page being built; EndPage() writes it.
  std::string& Content() { return content_; }
  /// Writes the page and starts the next; false when the file could not be written.
  bool EndPage();
  /// Writes the fonts, the page tree and the index and puts the file in place through a temporary file and a
  /// rename (a link at the path is refused); false when any of it failed, the file at the path then untouched.
  bool Close();

  /// Appends a number with at most `decimals` decimals, no trailing zeros, and a blank.
  static void Number(std::string& out, double value, int decimals = 6);
  static void Integer(std::string& out, int64_t value);
  /// Appends a number as a painter's PDF writer writes it: nine significant digits at most, the rest cut
  /// off, the decimals after a fraction written out to the ninth, and a blank.
  static void Cut9(std::string& out, double value);

private:
  struct Font;
  int NewObject();
  void BeginObject(int object);
  void Write(const std::string& text);
  void WriteStream(int object, const std::string& data, const std::string& extra);
  bool WriteFont(Font& font);

  QPageLayout layout_;
  int resolution_;
  QString title_, creator_;
  std::string path_;   ///< the file Close() puts the pages in
  std::string bytes_;  ///< the file as written so far
  bool open_ = false;
  bool failed_ = false;
  int64_t written_ = 0;
  std::vector<int64_t> offsets_;  ///< of each object (from 1) in the file
  int pagesObject_ = 0, stateObject_ = 0;
  std::vector<int> pages_;
  std::vector<Font> fonts_;
  std::string content_;
};

}  // namespace velmoraui::printing
