// Text routines of the library: command-line parsing, bracketed text, run replacement, trimming
// and splitting, with the class's self-tests. Texts are UTF-8; positions and "one character"
// always mean whole characters, never a part of a multi-byte sequence.
#include "utilities/CString.h"

#include <optional>
#include <vector>

#include "platform/Text.h"
#include "platform/Shell.h"

namespace bku {

namespace {

using platform::Variant;
using platform::VariantArray;

using platform::FoldCase;

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t CharLength(const std::string& s, std::size_t pos) { return platform::Utf8CharLength(s, pos); }

// Byte offset of the last character of a non-empty text.
std::size_t LastCharStart(const std::string& s) {
  std::size_t p = s.size() - 1;
  while (p > 0 && IsContinuation(s[p])) --p;
  return p;
}

// The position of `find` at or after byte `from`, as the platform's search answers it: none when
// `from` lies past the text, `from` itself for an empty `find`.
std::size_t FindFrom(const std::string& text, const std::string& find, std::size_t from) {
  if (from >= text.size()) return std::string::npos;
  if (find.empty()) return from;
  return text.find(find, from);
}

// Every occurrence of `find` (not empty) replaced by `with`, left to right.
std::string ReplaceAll(const std::string& text, const std::string& find, const std::string& with) {
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (;;) {
    const std::size_t p = text.find(find, from);
    if (p == std::string::npos) break;
    out.append(text, from, p - from);
    out += with;
    from = p + find.size();
  }
  out.append(text, from, std::string::npos);
  return out;
}

Variant TextArray(const std::vector<std::string>& parts) {
  std::vector<Variant> items;
  items.reserve(parts.size());
  for (const std::string& p : parts) items.emplace_back(p);
  return Variant(VariantArray::FromVector(std::move(items), 0));
}

// The text element of a variant array, or nullopt when the index is missing or the element is no text.
std::optional<std::string> TextAt(const Variant& v, int32_t index) {
  if (!v.IsArray()) return std::nullopt;
  const VariantArray& a = v.Array();
  if (!a.Contains(index) || !a(index).IsString()) return std::nullopt;
  return a(index).StringRef();
}

int32_t UpperBound(const Variant& v) {
  if (!v.IsArray() || v.Array().Rank() != 1) return -2;
  return v.Array().UBound();
}

}  // namespace

int32_t CString::CommandLineArgumentIndex(const platform::Variant& avCommandArgs, const std::string& asArgName) {
  const VariantArray& args = avCommandArgs.Array();
  const std::string name = FoldCase(asArgName);
  for (int32_t i = args.LBound(); i <= args.UBound(); ++i) {
    const Variant& arg = args(i);
    if (arg.IsNull()) continue;  // null equals nothing
    if (FoldCase(arg.ToString()) == name) return i;
  }
  return 0;
}

platform::Variant CString::CommandLineArgumentsParse(bool abIsTestMode, const std::string& asTestCommandLine) {
  const std::string line = abIsTestMode ? asTestCommandLine : platform::ProcessCommandLine();
  // Element 0 stays without a value; an argument gets a value with its first character.
  std::vector<std::optional<std::string>> args(1);
  bool inArgument = false;
  bool inQuotes = false;
  for (const char c : line) {
    bool belongs = false;
    if (inArgument && inQuotes) {
      if (c == '"') inArgument = inQuotes = false;
      else belongs = true;
    } else if (inArgument) {
      if (c == ' ') inArgument = inQuotes = false;
      else if (c != '"') belongs = true;  // a quote inside an unquoted argument is dropped
    } else if (c == '"') {
      args.emplace_back();
      inArgument = inQuotes = true;
    } else if (c != ' ') {
      args.emplace_back();
      inArgument = true;
      belongs = true;
    }
    if (belongs) {
      auto& arg = args.back();
      if (!arg) arg.emplace();
      arg->push_back(c);
    }
  }
  std::vector<Variant> items;
  items.reserve(args.size());
  for (auto& arg : args) items.push_back(arg ? Variant(std::move(*arg)) : Variant());
  return Variant(VariantArray::FromVector(std::move(items), 0));
}

std::string CString::MidBracketed(const std::string& asText, const std::string& asOpenBracket,
                                  const std::string& asCloseBracket) {
  try {
    // The text starts one character after the start of the opening bracket (at the first
    // character when there is none) and ends before the next closing bracket.
    const std::size_t open = FindFrom(asText, asOpenBracket, 0);
    const std::size_t start = open == std::string::npos ? 0 : open + CharLength(asText, open);
    const std::size_t close = FindFrom(asText, asCloseBracket, start);
    if (close == std::string::npos) return std::string();
    return asText.substr(start, close - start);
  } catch (...) {
    return std::string();
  }
}

std::string CString::ReplaceMulti(const std::string& asOriginal, const std::string& asFind,
                                  const std::string& asReplaceWith) {
  if (asFind.empty()) return asOriginal;
  const std::string twice = asFind + asFind;
  std::string text = asOriginal;
  for (;;) {
    std::string shorter = ReplaceAll(text, twice, asFind);
    if (shorter == text) break;
    text = std::move(shorter);
  }
  return ReplaceAll(text, asFind, asReplaceWith);
}

std::string CString::RTrimMulti(const std::string& asOriginal, const platform::Variant& avTrimChar) {
  const VariantArray& list = avTrimChar.Array();
  std::vector<std::string> trimChars;
  for (int32_t i = list.LBound(); i <= list.UBound(); ++i)
    if (!list(i).IsNull()) trimChars.push_back(list(i).ToString());

  std::string text = asOriginal;
  for (;;) {
    const std::string last = text.empty() ? std::string() : text.substr(LastCharStart(text));
    bool removed = false;
    for (const std::string& trimChar : trimChars) {
      // A match removes one character; once the text is empty there is nothing left to remove,
      // and a pass that removes nothing ends the trimming (an empty entry never loops).
      if (trimChar == last && !text.empty()) {
        text.erase(LastCharStart(text));
        removed = true;
      }
    }
    if (!removed) break;
  }
  return text;
}

platform::Variant CString::Split5(const std::string& asText, const std::string& asDelimiter, int32_t aiLimit,
                                  ECompareMethod aeCompareMethod, bool abTreatMultipleDelimitersAsOne) {
  if (asText.empty()) return TextArray({std::string()});
  const bool ignoreCase = aeCompareMethod == vbTextCompare;
  const std::string haystack = ignoreCase ? FoldCase(asText) : asText;
  const std::string needle = ignoreCase ? FoldCase(asDelimiter) : asDelimiter;
  const std::size_t n = asText.size();
  std::vector<std::string> parts;
  std::size_t i = 0;
  int32_t count = 0;
  while (i < n && count != aiLimit) {
    // An empty delimiter is never found: the rest of the text is one part.
    std::size_t p = needle.empty() ? n : haystack.find(needle, i);
    if (p == std::string::npos) p = n;
    if (!(abTreatMultipleDelimitersAsOne && p == i)) {
      parts.push_back(asText.substr(i, p - i));
      ++count;
    }
    i = p + needle.size();
  }
  return TextArray(parts);  // no part (limit 0, or delimiters only): an array without elements
}

platform::Variant CString::SplitMulti(const std::string& asText, const std::string& asDelimiter,
                                      bool abTreatMultipleDelimitersAsOne) {
  std::vector<std::string> parts;
  if (!asText.empty()) {
    if (asDelimiter.empty()) {
      parts.push_back(asText);
    } else {
      std::size_t from = 0;
      for (;;) {
        const std::size_t p = asText.find(asDelimiter, from);
        if (p == std::string::npos) {
          parts.push_back(asText.substr(from));
          break;
        }
        parts.push_back(asText.substr(from, p - from));
        from = p + asDelimiter.size();
      }
    }
  }
  if (!abTreatMultipleDelimitersAsOne) return TextArray(parts);
  std::vector<std::string> nonEmpty;
  for (std::string& p : parts)
    if (!p.empty()) nonEmpty.push_back(std::move(p));
  return TextArray(nonEmpty);  // no non-empty part: an array without elements
}

namespace {

bool TestCommandLineArgumentsParse(CString& s) {
  Variant args = s.CommandLineArgumentsParse(true, "\"/q1\" /s2 /s3 \"/q 4\"");
  if (UpperBound(args) < 4) return false;
  if (TextAt(args, 1) != "/q1" || TextAt(args, 2) != "/s2" || TextAt(args, 3) != "/s3" || TextAt(args, 4) != "/q 4")
    return false;
  args = s.CommandLineArgumentsParse(true, "/s1 /s2 /s3 \"/q 4\"");
  if (TextAt(args, 1) != "/s1" || TextAt(args, 2) != "/s2") return false;
  args = s.CommandLineArgumentsParse(true, "");
  return UpperBound(args) == 0;
}

bool TestMidBracketed(CString& s) {
  if (s.MidBracketed("q;lwefj;alf<goodbit>poaifasf", "<", ">") != "goodbit") return false;
  return s.MidBracketed("q;lwefj;alf'goodbit'poaifasf", "'", "'") == "goodbit";
}

bool TestReplaceMulti(CString& s) {
  if (!s.ReplaceMulti("", "", "").empty()) return false;
  if (s.ReplaceMulti("aaaa", "", "") != "aaaa") return false;
  if (!s.ReplaceMulti("aaaa", "a", "").empty()) return false;
  return s.ReplaceMulti("aaabaaaba", "a", "x") == "xbxbx";
}

bool TestSplitMulti(CString& s) {
  Variant parts = s.SplitMulti("1 2 3 4", "", false);
  if (UpperBound(parts) != 0 || TextAt(parts, 0) != "1 2 3 4") return false;
  parts = s.SplitMulti("1 2 3 4", " ", false);
  if (UpperBound(parts) != 3 || TextAt(parts, 0) != "1") return false;
  parts = s.SplitMulti("1 2  3 4", " ", false);
  if (UpperBound(parts) != 4 || TextAt(parts, 2) != "") return false;
  parts = s.SplitMulti("1 2  3 4", " ", true);
  return UpperBound(parts) == 3 && TextAt(parts, 2) == "3";
}

bool TestRTrimMulti(CString& s) {
  if (s.RTrimMulti("   mid   ", Variant::List({""})) != "   mid   ") return false;
  if (s.RTrimMulti("   mid   ", Variant::List({" "})) != "   mid") return false;
  if (s.RTrimMulti("   midx", Variant::List({"x"})) != "   mid") return false;
  if (s.RTrimMulti("   midxyz", Variant::List({"y", "z"})) != "   midx") return false;
  return s.RTrimMulti("   midxyz", Variant::List({"z", "y"})) == "   midx";
}

}  // namespace

platform::Variant CString::SelfTest_Main(TestList& aoFailedTests) {
  if (!TestCommandLineArgumentsParse(*this)) aoFailedTests.emplace_back("SelfTest_CommandLineArgumentsParse");
  if (!TestMidBracketed(*this)) aoFailedTests.emplace_back("SelfTest_MidBracketed");
  if (!TestReplaceMulti(*this)) aoFailedTests.emplace_back("SelfTest_ReplaceMulti");
  if (!TestSplitMulti(*this)) aoFailedTests.emplace_back("SelfTest_SplitMulti");
  if (!TestRTrimMulti(*this)) aoFailedTests.emplace_back("SelfTest_RTrimMulti");
  return platform::Variant();
}

}  // namespace bku
