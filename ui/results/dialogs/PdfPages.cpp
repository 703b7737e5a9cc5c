// A PDF file written page by page: objects, compressed streams, TrueType fonts cut down to the glyphs used.
#include "results/dialogs/PdfPages.h"

#include "platform/Error.h"
#include "platform/Files.h"

#include <QByteArray>
#include <QFile>
#include <QTransform>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

namespace velmoraui::printing {

namespace {

/// Pages larger than this [points] need a user unit other than 1, which these pages do not write.
constexpr double kMaxPagePoints = 14400;
/// zlib's fastest level: a page of glyph strings packs to a quarter more than at its default level in a
/// third of the time, and the file stays smaller than the painter's.
constexpr int kCompression = 1;

// Font tables are big-endian. The casts to unsigned bytes keep a byte above 0x7F from spreading
// its sign into the high half. A read past the end gives 0, so a short table reads as zeros.
uint16_t Read16(const QByteArray& data, qsizetype at) {
  if (at + 2 > data.size()) return 0;
  return static_cast<uint16_t>((static_cast<uint8_t>(data[at]) << 8) | static_cast<uint8_t>(data[at + 1]));
}
uint32_t Read32(const QByteArray& data, qsizetype at) {
  return (static_cast<uint32_t>(Read16(data, at)) << 16) | Read16(data, at + 2);
}
void Put16(QByteArray& data, qsizetype at, uint16_t value) {
  data[at] = static_cast<char>(value >> 8);
  data[at + 1] = static_cast<char>(value & 0xff);
}
void Append16(QByteArray& data, uint16_t value) {
  data.append(static_cast<char>(value >> 8));
  data.append(static_cast<char>(value & 0xff));
}
void Append32(QByteArray& data, uint32_t value) {
  Append16(data, static_cast<uint16_t>(value >> 16));
  Append16(data, static_cast<uint16_t>(value & 0xffff));
}
int16_t Signed16(const QByteArray& data, qsizetype at) { return static_cast<int16_t>(Read16(data, at)); }

// The sum of the table's big-endian 32-bit words, wrapping on overflow as the font format has it.
// A last word that is not full counts as if followed by zeros: the bytes 01 02 03 add 0x01020300.
// The padding is done on a copy.
uint32_t TableSum(const QByteArray& table) {
  uint32_t sum = 0;
  QByteArray padded = table;
  while (padded.size() % 4 != 0) padded.append('\0');
  for (qsizetype at = 0; at < padded.size(); at += 4) sum += Read32(padded, at);
  return sum;
}

/// The tables of the TrueType program embedded: what drawing glyphs by index needs and the face's names
/// and metrics, without the hinting instructions (the outlines are drawn as they are, at any size).
constexpr std::array<const char*, 8> kTables = {"head", "hhea", "maxp", "loca", "glyf", "hmtx", "OS/2", "name"};

/// The glyph outlines of a face with only `keep` (and the glyphs their composites are made of) left in, at
/// the same indexes, the index to them in long form. False when the face's tables do not read.
bool CutGlyphs(const QByteArray& head, const QByteArray& maxp, const QByteArray& loca, const QByteArray& glyf,
               std::set<uint32_t> keep, QByteArray& newLoca, QByteArray& newGlyf) {
  // The 54 bytes asked of `head` also cover the fields WriteFont() reads and patches after this
  // succeeds.
  if (head.size() < 54 || maxp.size() < 6) return false;
  const bool longOffsets = Signed16(head, 50) == 1;
  const int glyphs = Read16(maxp, 4);
  // The index holds one entry more than there are glyphs: a glyph ends where the next begins, and
  // the last one needs an end too.
  if (loca.size() < (glyphs + 1) * (longOffsets ? 4 : 2)) return false;
  // The short form stores half the offset, so a stored 256 means byte 512.
  const auto offset = [&](int glyph) -> int64_t {
    return longOffsets ? Read32(loca, glyph * 4) : 2 * static_cast<int64_t>(Read16(loca, glyph * 2));
  };
  // Glyph 0 is the one shown for missing characters, and a font program is expected to have it.
  keep.insert(0);
  // The components of composite glyphs, followed to the end.
  std::vector<uint32_t> pending(keep.begin(), keep.end());
  while (!pending.empty()) {
    const uint32_t glyph = pending.back();
    pending.pop_back();
    if (glyph >= static_cast<uint32_t>(glyphs)) continue;
    const int64_t start = offset(static_cast<int>(glyph)), end = offset(static_cast<int>(glyph) + 1);
    // A negative contour count marks a composite. Simple glyphs, empty ones and those reaching
    // outside the table have no components to follow.
    if (end - start < 10 || end > glyf.size() || Signed16(glyf, start) >= 0) continue;
    int64_t at = start + 10;
    for (;;) {
      if (at + 4 > end) break;
      const uint16_t flags = Read16(glyf, at), component = Read16(glyf, at + 2);
      // Only a glyph not kept before is queued, so shared components are read once and a cycle of
      // composites still ends.
      if (keep.insert(component).second) pending.push_back(component);
      // Each component record is four bytes of flags and index, then two offsets as words or
      // bytes, then an optional scale of 2, 4 or 8 bytes. Flags 0x0029 mean word offsets, one
      // scale and more to come: 4 + 4 + 2 = 10 bytes to the next record.
      at += 4 + ((flags & 0x0001) != 0 ? 4 : 2);
      if ((flags & 0x0008) != 0) at += 2;
      else if ((flags & 0x0040) != 0) at += 4;
      else if ((flags & 0x0080) != 0) at += 8;
      if ((flags & 0x0020) == 0) break;
    }
  }
  newLoca.clear();
  newGlyf.clear();
  for (int glyph = 0; glyph < glyphs; ++glyph) {
    // A dropped glyph still gets its entry, equal to the one after it, which makes it empty
    // without moving other indexes. With five glyphs, of which 0 (100 bytes) and 3 (50, padded to
    // 52) are kept, the index is 0, 100, 100, 100, 152, 152.
    Append32(newLoca, static_cast<uint32_t>(newGlyf.size()));
    if (keep.count(static_cast<uint32_t>(glyph)) == 0) continue;
    const int64_t start = offset(glyph), end = offset(glyph + 1);
    if (end < start || end > glyf.size()) return false;
    newGlyf.append(glyf.constData() + start, static_cast<qsizetype>(end - start));
    while (newGlyf.size() % 4 != 0) newGlyf.append('\0');
  }
  Append32(newLoca, static_cast<uint32_t>(newGlyf.size()));
  return true;
}

/// A TrueType program of the given tables (tag, data), in the order of their tags.
QByteArray Sfnt(std::map<std::string, QByteArray> tables) {
  // The header's search fields come from the largest power of two not above the table count. Seven
  // tables give power 4 and exponent 2, so 64, 2 and 112 - 64 = 48 are written. The map's order is
  // the ascending tag order the directory needs, capitals first.
  QByteArray out;
  const auto count = static_cast<uint16_t>(tables.size());
  uint16_t power = 1, exponent = 0;
  while (power * 2 <= count) power = static_cast<uint16_t>(power * 2), ++exponent;
  Append32(out, 0x00010000);
  Append16(out, count);
  Append16(out, static_cast<uint16_t>(power * 16));
  Append16(out, exponent);
  Append16(out, static_cast<uint16_t>(count * 16 - power * 16));
  // Data starts behind the 12-byte header and 16 bytes per directory entry: at 140 for eight
  // tables.
  uint32_t at = 12 + 16 * static_cast<uint32_t>(count);
  for (const auto& [tag, data] : tables) {
    out.append(tag.data(), 4);
    Append32(out, TableSum(data));
    Append32(out, at);
    Append32(out, static_cast<uint32_t>(data.size()));
    // The offset moves by the padded size while the entry holds the true one. The loop below must
    // pad the same way, or later offsets would miss their tables.
    at += static_cast<uint32_t>((data.size() + 3) / 4 * 4);
  }
  for (const auto& [tag, data] : tables) {
    out.append(data);
    while (out.size() % 4 != 0) out.append('\0');
  }
  return out;
}

// A PDF hex string in big-endian UTF-16, led by its byte order mark: "A" becomes <FEFF0041>. Hex
// needs no escaping of parentheses or backslashes in a title.
std::string HexText(const QString& text) {
  static const char* digits = "0123456789ABCDEF";
  std::string out = "<FEFF";
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(u >> shift) & 0xf];
  }
  return out + ">";
}

// Filled from the last digit back, so the result is four digits long and keeps only the low 16
// bits: 0x41 gives "0041".
std::string Hex4(uint32_t value) {
  static const char* digits = "0123456789ABCDEF";
  std::string out(4, '0');
  for (int i = 3; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = digits[value & 0xf];
  return out;
}

}  // namespace

// Glyphs are collected while pages are built and embedded at Close(). The map's order makes widths
// and character mappings come out by ascending glyph index.
struct PdfPages::Font {
  QRawFont raw;
  int object = 0;                      ///< the Type0 font
  std::map<quint32, char32_t> glyphs;  ///< used, with their characters
};

// The resolution is held at 1 or more because PageMatrix() divides by it.
PdfPages::PdfPages(const QPageLayout& layout, int resolution, QString title, QString creator)
    : layout_(layout), resolution_(std::max(1, resolution)), title_(std::move(title)), creator_(std::move(creator)) {}

// Defined here because the vector of fonts can only be destroyed where Font is a complete type.
PdfPages::~PdfPages() = default;

// Only the tables WriteFont() cannot do without are asked for; "OS/2" and "name" are embedded when
// present.
bool PdfPages::Embeddable(const QRawFont& font) {
  if (!font.isValid()) return false;
  for (const char* tag : {"head", "hhea", "maxp", "loca", "glyf", "hmtx"})
    if (font.fontTable(tag).isEmpty()) return false;
  return true;
}

// Must come before AddFont() and EndPage(): the trailer names the catalog as object 1 and the
// information as object 3, which holds only if Open() takes the first numbers. A refusal leaves
// the file closed, so Write() then drops what it is given.
bool PdfPages::Open(const QString& path) {
  const QRectF page = layout_.fullRectPoints();
  if (page.width() > kMaxPagePoints || page.height() > kMaxPagePoints) return false;
  // The file is built whole and put in place by a rename at Close(): a failed print leaves no half file, and a
  // link at the path is refused, not written through.
  if (path.isEmpty()) return false;
  path_ = QFile::encodeName(path).toStdString();
  bytes_.clear();
  open_ = true;
  // The second line is a PDF comment of four bytes above 127, the customary sign to transfer tools
  // that the file is binary.
  Write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  const int catalog = NewObject();
  // Only the number is taken now. Catalog and pages refer to it, but the list of pages is known
  // only at Close().
  pagesObject_ = NewObject();
  BeginObject(catalog);
  Write("<<\n/Type /Catalog\n/Pages " + std::to_string(pagesObject_) + " 0 R\n>>\nendobj\n");
  const int info = NewObject();
  BeginObject(info);
  Write("<<\n/Title " + HexText(title_) + "\n/Creator " + HexText(creator_) + "\n/Producer " +
        HexText(QStringLiteral("Velmora")) + "\n>>\nendobj\n");
  stateObject_ = NewObject();
  BeginObject(stateObject_);
  Write("<<\n/Type /ExtGState\n/SA true\n/SM 0.02\n/ca 1.0\n/CA 1.0\n/AIS false\n/SMask /None\n>>\nendobj\n");
  return !failed_;
}

// The object number is reserved at once so that pages can refer to the font long before it is
// written. The returned position stays valid, as fonts are only appended.
int PdfPages::AddFont(const QRawFont& font) {
  Font f;
  f.raw = font;
  f.object = NewObject();
  fonts_.push_back(std::move(f));
  return static_cast<int>(fonts_.size()) - 1;
}

// A glyph may be marked many times. The first character other than 0 stays, so a mark without a
// character neither erases one nor blocks a later one.
void PdfPages::UseGlyph(int font, quint32 glyph, char32_t character) {
  auto& glyphs = fonts_[static_cast<std::size_t>(font)].glyphs;
  const auto [at, added] = glyphs.emplace(glyph, character);
  if (!added && at->second == 0) at->second = character;
}

std::string PdfPages::PageMatrix() const {
  // PDF counts points upward from the bottom left corner, hence the negative y scale and the shift
  // by the page height. At 1200 dots per inch on a page 842 points high: 0.06 0 0 -0.06 0 842.
  QTransform matrix(72.0 / resolution_, 0, 0, -72.0 / resolution_, 0, layout_.fullRectPoints().height());
  if (layout_.mode() != QPageLayout::FullPageMode) {
    const QRect paint = layout_.paintRectPixels(resolution_);
    // The shift is given in dots and passes through the scale: 100 dots from left and top turn 0
    // and 842 into 6 and 836.
    matrix.translate(paint.left(), paint.top());
  }
  std::string out;
  for (double value : {matrix.m11(), matrix.m12(), matrix.m21(), matrix.m22(), matrix.dx(), matrix.dy()})
    Cut9(out, value);
  return out + "cm\n";
}

void PdfPages::Cut9(std::string& out, double value) {
  // The bound keeps the whole part within 32 bits; NaN and anything larger are written as 0.
  if (std::isnan(value) || std::fabs(value) >= 4e9) value = 0;
  if (value < 0) out += '-', value = -value;
  auto whole = static_cast<uint32_t>(value);
  auto fraction = static_cast<int64_t>((value - whole) * 1e9);
  if (fraction == 1000000000) ++whole, fraction = 0;
  char digits[12];
  int count = 0;
  for (uint32_t w = whole; w != 0; w /= 10) digits[count++] = static_cast<char>('0' + w % 10);
  int64_t place = 100000000;
  if (count == 0) out += '0';
  for (int i = count - 1; i >= 0; --i) {
    out += digits[i];
    // Each whole digit written takes one decimal away. For 12.5 the fraction 500000000 loses two
    // digits and "12.5000000" results; 0.5 has no counted whole digit and gives "0.500000000".
    place /= 10, fraction /= 10;
  }
  if (fraction != 0) {
    out += '.';
    for (; place != 0; place /= 10) out += static_cast<char>('0' + (fraction / place) % 10);
  }
  out += ' ';
}

void PdfPages::Number(std::string& out, double value, int decimals) {
  // Whatever the process's locale: a point before the decimals.
  if (!std::isfinite(value) || std::fabs(value) > 1e15) value = 0;
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) {
    out += "0 ";
    return;
  }
  auto n = static_cast<int>(result.ptr - buffer);
  // Zeros are stripped only behind a point: "12.500000" becomes "12.5", while "100" written
  // without decimals keeps its zeros.
  if (std::find(buffer, buffer + n, '.') != buffer + n) {
    while (n > 0 && buffer[n - 1] == '0') --n;
    if (n > 0 && buffer[n - 1] == '.') --n;
  }
  // A small negative value rounds to "-0.000000" and is stripped to "-0"; it is written as plain
  // 0.
  if (n == 2 && buffer[0] == '-' && buffer[1] == '0') n = 1, buffer[0] = '0';
  out.append(buffer, static_cast<std::size_t>(n));
  out += ' ';
}

void PdfPages::Integer(std::string& out, int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
  out += ' ';
}

// Reserves a number, counted from 1, without writing anything. The -1 stays until BeginObject()
// and lets Close() notice an object that was never written.
int PdfPages::NewObject() {
  offsets_.push_back(-1);
  return static_cast<int>(offsets_.size());
}

// The offset must be taken before the header is written, since the index points at the object's
// number. The caller writes the body and its "endobj".
void PdfPages::BeginObject(int object) {
  offsets_[static_cast<std::size_t>(object - 1)] = written_;
  Write(std::to_string(object) + " 0 obj\n");
}

// All output passes through here, so that `written_` stays the byte position the object offsets
// are taken from.
void PdfPages::Write(const std::string& text) {
  if (!open_ || failed_) return;
  bytes_ += text;
  written_ += static_cast<int64_t>(text.size());
}

void PdfPages::WriteStream(int object, const std::string& data, const std::string& extra) {
  // zlib's stream: what qCompress gives after its four bytes of length.
  const QByteArray packed =
      qCompress(reinterpret_cast<const uchar*>(data.data()), static_cast<qsizetype>(data.size()), kCompression);
  // The length counts the packed bytes alone, not the line end before "endstream". `extra` goes
  // into the dictionary as it stands, so it must bring its own line end.
  const qsizetype length = std::max<qsizetype>(0, packed.size() - 4);
  BeginObject(object);
  Write("<<\n/Length " + std::to_string(length) + "\n/Filter /FlateDecode\n" + extra + ">>\nstream\n");
  Write(std::string(packed.constData() + 4, static_cast<std::size_t>(length)));
  Write("\nendstream\nendobj\n");
}

// The content stream is written first, then the page object that refers to it.
bool PdfPages::EndPage() {
  const int contents = NewObject();
  WriteStream(contents, content_, "");
  content_.clear();
  const int page = NewObject();
  BeginObject(page);
  std::string text = "<<\n/Type /Page\n/Parent " + std::to_string(pagesObject_) + " 0 R\n/Contents " +
                     std::to_string(contents) + " 0 R\n/MediaBox [0 0 ";
  const QRectF full = layout_.fullRectPoints();
  Number(text, full.width());
  Number(text, full.height());
  text += "]\n/Resources <<\n/ExtGState << /GSa " + std::to_string(stateObject_) + " 0 R >>\n/Font <<";
  // Every font added so far is listed, used on this page or not. A font must therefore be added
  // before the page that uses it ends.
  for (std::size_t f = 0; f < fonts_.size(); ++f)
    text += " " + FontName(static_cast<int>(f)) + " " + std::to_string(fonts_[f].object) + " 0 R";
  text += " >>\n>>\n>>\nendobj\n";
  Write(text);
  pages_.push_back(page);
  return !failed_;
}

// Writes one font as five linked objects: the composite font, its descendant with the widths, the
// descriptor, the cut program and the map back to characters. A face that cannot be cut returns
// before any of them is begun.
bool PdfPages::WriteFont(Font& font) {
  const QRawFont& raw = font.raw;
  std::set<uint32_t> used;
  for (const auto& [glyph, character] : font.glyphs) used.insert(glyph);
  std::map<std::string, QByteArray> tables;
  for (const char* tag : kTables) {
    const QByteArray table = raw.fontTable(tag);
    if (!table.isEmpty()) tables[tag] = table;
  }
  QByteArray loca, glyf;
  if (!CutGlyphs(tables["head"], tables["maxp"], tables["loca"], tables["glyf"], used, loca, glyf)) return false;
  QByteArray head = tables["head"];
  Put16(head, 8, 0), Put16(head, 10, 0);  // the whole file's check sum, left unset
  Put16(head, 50, 1);                     // long offsets
  tables["head"] = head;
  tables["loca"] = loca;
  tables["glyf"] = glyf;
  const QByteArray program = Sfnt(tables);

  // The font's units per em; at least 1, as it is a divisor. With 2048 units per em, a height of
  // 1024 becomes 500 in PDF's thousandths.
  const double em = std::max<uint16_t>(1, Read16(head, 18));
  const auto units = [em](double value) { return value * 1000.0 / em; };
  const QByteArray hhea = tables["hhea"];
  std::string name;
  // Blanks, brackets and slashes would end a PDF name early, so they are left out along with
  // anything outside ASCII.
  for (const QChar c : raw.familyName() + QStringLiteral("-") + raw.styleName())
    if (c.unicode() > 32 && c.unicode() < 127 && c != '(' && c != ')' && c != '/' && c != '[' && c != ']')
      name += static_cast<char>(c.unicode());
  // Works only for a reference into `fonts_`, not for a copy of a font.
  const int index = static_cast<int>(&font - fonts_.data());
  // Six capitals and a plus sign are PDF's mark of a font subset; the first font gets "VELMRA+".
  name = std::string("VELMR") + static_cast<char>('A' + index % 26) + "+" + name;

  const int descendant = NewObject(), descriptor = NewObject(), file = NewObject(), cmap = NewObject();
  BeginObject(font.object);
  // Identity-H, with the identity map in the descendant, makes each two-byte code on a page the
  // glyph index itself. This is why CutGlyphs() must not renumber glyphs.
  Write("<<\n/Type /Font\n/Subtype /Type0\n/BaseFont /" + name + "\n/Encoding /Identity-H\n/DescendantFonts [" +
        std::to_string(descendant) + " 0 R]\n/ToUnicode " + std::to_string(cmap) + " 0 R\n>>\nendobj\n");

  // The advances the pages place the glyphs by, in thousandths of the font's size.
  std::string widths = "[";
  if (!used.empty()) {
    const QList<quint32> indexes(used.begin(), used.end());
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(indexes);
    // Advances come in pixels at the raw font's size: 6 at size 12 is 500 thousandths, written for
    // glyph 36 as "36 [500 ] ". The lower limit avoids a division by zero.
    const double size = std::max(1e-9, raw.pixelSize());
    for (qsizetype i = 0; i < indexes.size() && i < advances.size(); ++i) {
      Integer(widths, indexes[i]);
      widths += "[";
      Number(widths, advances[i].x() / size * 1000.0, 6);
      widths += "] ";
    }
  }
  widths += "]";
  BeginObject(descendant);
  Write("<<\n/Type /Font\n/Subtype /CIDFontType2\n/BaseFont /" + name +
        "\n/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>\n/FontDescriptor " +
        std::to_string(descriptor) + " 0 R\n/CIDToGIDMap /Identity\n/DW 0\n/W " + widths + "\n>>\nendobj\n");

  std::string box;
  for (qsizetype at : {36, 38, 40, 42}) Number(box, units(Signed16(head, at)), 3);
  std::string metrics = "/Ascent ";
  Number(metrics, units(Signed16(hhea, 4)), 3);
  metrics += "/Descent ";
  Number(metrics, units(Signed16(hhea, 6)), 3);
  metrics += "/CapHeight ";
  Number(metrics, units(Signed16(hhea, 4)), 3);
  BeginObject(descriptor);
  Write("<<\n/Type /FontDescriptor\n/FontName /" + name + "\n/Flags 4\n/FontBBox [" + box + "]\n/ItalicAngle 0\n" +
        metrics + "\n/StemV 80\n/FontFile2 " + std::to_string(file) + " 0 R\n>>\nendobj\n");
  // /Length1 is the program's size before compression, which PDF asks for with an embedded
  // TrueType file.
  WriteStream(file, std::string(program.constData(), static_cast<std::size_t>(program.size())),
              "/Length1 " + std::to_string(program.size()) + "\n");

  // This map lets a viewer turn glyph codes back into text for searching and copying; drawing does
  // not depend on it.
  std::string text =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<std::pair<quint32, char32_t>> mapped;
  // Glyphs without a character are left out, as are indexes that do not fit a two-byte code.
  for (const auto& entry : font.glyphs)
    if (entry.second != 0 && entry.first <= 0xffff) mapped.push_back(entry);
  // A block of this map may hold at most 100 entries, so 250 glyphs make blocks of 100, 100 and
  // 50.
  for (std::size_t at = 0; at < mapped.size(); at += 100) {
    const std::size_t end = std::min(mapped.size(), at + 100);
    text += std::to_string(end - at) + " beginbfchar\n";
    for (std::size_t i = at; i < end; ++i) {
      text += "<" + Hex4(mapped[i].first) + "> <";
      const char32_t c = mapped[i].second;
      if (c >= 0x10000) {
        // Characters above U+FFFF are written as a UTF-16 surrogate pair: U+1F600 leaves 0xF600,
        // which gives D83D and DE00.
        const char32_t v = c - 0x10000;
        text += Hex4(0xD800 + (v >> 10)) + Hex4(0xDC00 + (v & 0x3ff));
      } else {
        text += Hex4(c);
      }
      text += ">\n";
    }
    text += "endbfchar\n";
  }
  text += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  WriteStream(cmap, text, "");
  return !failed_;
}

bool PdfPages::Close() {
  if (!open_) return false;
  bool ok = true;
  // Fonts wait until here because any page may still mark glyphs. The call stands before `ok`, so
  // one failed font does not keep the others from being written.
  for (Font& font : fonts_) ok = WriteFont(font) && ok;
  BeginObject(pagesObject_);
  std::string kids = "<<\n/Type /Pages\n/Kids [";
  for (int page : pages_) kids += " " + std::to_string(page) + " 0 R";
  kids += " ]\n/Count " + std::to_string(pages_.size()) + "\n>>\nendobj\n";
  Write(kids);
  // The position of the index itself, which "startxref" gives so that a reader can find it from
  // the file's end.
  const int64_t index = written_;
  // Entry 0 is the head of the free list that the format requires, so the table is one longer than
  // the number of objects.
  std::string xref = "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
  for (int64_t at : offsets_) {
    char entry[32];
    // Entries must be exactly 20 bytes, blank and line end included, because readers reach them by
    // multiplication.
    std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(std::max<int64_t>(0, at)));
    xref += entry;
    // An offset still at -1 means the object was reserved but never written, as after a failed
    // font; the file is then not put in place.
    ok = ok && at >= 0;
  }
  xref += "trailer\n<<\n/Size " + std::to_string(offsets_.size() + 1) + "\n/Info 3 0 R\n/Root 1 0 R\n>>\nstartxref\n" +
          std::to_string(index) + "\n%%EOF\n";
  Write(xref);
  // From here Write() ignores further text and a second Close() returns false.
  open_ = false;
  if (ok && !failed_) {
    try {
      // An error from the file system ends here and reaches the caller as false.
      platform::WriteFileAtomically(path_, bytes_);
    } catch (const platform::Error&) {
      failed_ = true;
    }
  }
  // The whole document was held in memory, so it is released now and not only with the object.
  bytes_.clear();
  bytes_.shrink_to_fit();
  return ok && !failed_;
}

}  // namespace velmoraui::printing
