// The report view's document: a flat list of pieces (text, bold on, plain, paragraph end, tab on the
// report's tab stops) that one builder fills and that is written as RTF by our own small writer, as plain
// text, and (in the view) into a QTextDocument. No GUI toolkit here.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace velmoraui {

/// The report's tab stops [twips].
inline constexpr int kReportTabStops[] = {2000, 2750, 3700};

class ReportDocument {
public:
  enum class Kind { Text, Bold, Plain, Par, Tab };
  struct Piece {
    Kind kind;
    std::string text;  ///< Text only: UTF-8, from anywhere (escaped by the writers)
    bool operator==(const Piece&) const = default;
  };

  void Text(std::string text) { pieces_.push_back({Kind::Text, std::move(text)}); }
  void Bold() { pieces_.push_back({Kind::Bold, {}}); }
  void Plain() { pieces_.push_back({Kind::Plain, {}}); }
  void Par() { pieces_.push_back({Kind::Par, {}}); }
  void Tab() { pieces_.push_back({Kind::Tab, {}}); }
  /// Three paragraph ends.
  void Gap() {
    Par();
    Par();
    Par();
  }
  /// A heading: the title in bold, then a rule of 40 underscores and an empty line.
  void Heading(const std::string& title);

  const std::vector<Piece>& Pieces() const noexcept { return pieces_; }
  std::size_t Size() const noexcept { return pieces_.size(); }
  /// Drops the pieces from `size` on (what a failed step appended).
  void Truncate(std::size_t size) { pieces_.resize(size < pieces_.size() ? size : pieces_.size()); }
  bool Empty() const noexcept { return pieces_.empty(); }

private:
  std::vector<Piece> pieces_;
};

/// Text as it may stand in RTF: backslash and braces escaped, characters beyond ASCII as \uN? (UTF-16
/// units), tabs as \tab and other control characters as blanks.
std::string RtfEscape(const std::string& utf8);
/// The document as RTF: the font table (Arial), plain Arial 8 point, the pieces ("\b ", "\plain\f0\fs16 ",
/// "\par ", "\pard\tx2000\tx2750\tx3700\tab "), closed by " }". An empty document gives "".
std::string ToRtf(const ReportDocument& document);
/// The document as plain text: paragraphs ended by "\n", tabs as tab characters.
std::string ToPlainText(const ReportDocument& document);

}  // namespace velmoraui
