// CFileStream: the tagged-field text of every data file ("[" name "]" TAB value ... CR LF), held
// whole in memory: fields added, replaced, removed and read by name, 2-D and 3-D numeric tables,
// the file's version and decimal separator, and whole-file reading and writing in Windows-1252.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Variant.h"
#include "utilities/CFile.h"
#include "utilities/Common.h"
#include "utilities/TextTags.h"

namespace bku {

class CFileStream {
 public:
  /// An empty stream that takes the user's decimal separator as the system separator.
  CFileStream();

  /// Replaces the field by a line at the end holding the value or the array's values; refuses "[", CR and LF in them.
  void AddField(std::string_view asFieldName, const platform::Variant& avFieldValues);
  /// AddField of a text value (the same line, refusal and message), without a value made of the text.
  void AddTextField(std::string_view asFieldName, std::string_view asText);
  /// What the search among the appended lines needs of a field name, found once for every use by one
  /// line added: whether it is plain (no "[", "]" or line break: its tag can only match its own name) and,
  /// when it is, its hash.
  struct NameKey {
    bool plain = false;
    uint32_t hash = 0;
  };
  static NameKey KeyOf(std::string_view asFieldName);
  /// AddField and AddTextField of a name whose key the caller found once (KeyOf of that name) for all the
  /// lines it adds of it.
  void AddField(std::string_view asFieldName, const NameKey& key, const platform::Variant& avFieldValues);
  void AddTextField(std::string_view asFieldName, const NameKey& key, std::string_view asText);
  /// Makes room for a text of `bytes` (a writer that knows about how long its text grows); the text is unchanged.
  void Reserve(std::size_t bytes);
  /// Writes a 2-D array (rows, columns from 0) as a table field; false with a message when a cell cannot be written.
  bool AddTable2d(const std::string& asTableName, const platform::Variant& avTable);
  /// Writes pages 1 to the page end of a 3-D array as tables name + " PAGE " + k; an end index 0 means the upper bound.
  bool AddTable3d(const std::string& asTableName, const platform::Variant& avTable, int32_t anEndRowIdx,
                  int32_t anEndlnColIdx, int32_t anEndPageIdx);
  /// The same for a table of numbers, written as the array of their values would be (without making it).
  bool AddTable2d(const std::string& asTableName, const platform::DoubleArray& table);
  bool AddTable3d(const std::string& asTableName, const platform::DoubleArray& table, int32_t anEndRowIdx,
                  int32_t anEndlnColIdx, int32_t anEndPageIdx);
  /// Reads the whole file as the stream text and into `asFileStream`; false for a missing, unreadable or empty file.
  bool FileRead(const std::string& asFilePath, std::string& asFileStream);
  /// FileRead into `asFileStream` alone (the same text, messages and answer), leaving the stream text as it was.
  bool FileReadText(const std::string& asFilePath, std::string& asFileStream);
  /// FileReadText of a file that FileExists has just found (it is not looked for again); `lineEnded` tells
  /// whether the file's last byte was a line end (LF), as platform::EndsWithLineEnd would answer of the bytes read.
  bool ReadFoundFileText(const std::string& asFilePath, std::string& asFileStream, bool& lineEnded);
  /// Writes the stream text and CR LF, replacing the file atomically or appending; raises "CFileStream.FileWrite"
  /// errors.
  bool FileWrite(const std::string& asFilePath, bool abAppend);
  /// The stream text, after completing "FILEVERSION" and "DEC SEP": a missing one is appended, an empty one is
  /// filled where it stands (its first tag is the one read).
  std::string GetContents();
  /// GetContents without a copy: the text is moved out and the stream is left empty.
  std::string TakeContents();
  /// The field's value or values as doubles read with the file's decimal separator; else the default as a double.
  platform::Variant GetFieldNumber(const std::string& asFieldName,
                                   const platform::Variant& avDefaultValues = platform::Variant::Missing());
  /// The field's value as a text, or its values as an array from 0 with empty parts from the default; else the default.
  platform::Variant GetFieldString(const std::string& asFieldName,
                                   const platform::Variant& avDefaultValues = platform::Variant::Missing());
  /// The table field as an array of doubles (rows, columns from 0); empty when missing or (with a message) malformed.
  platform::Variant GetTable2d(const std::string& asTableName);
  /// An array (0 to each end index) with pages 1 to the page end read from the page tables; False when one is short.
  platform::Variant GetTable3d(const std::string& asTableName, int32_t anEndRowIdx, int32_t anEndColIdx,
                               int32_t anEndPageIdx);
  /// The tables of GetTable2d and GetTable3d as numbers, read without a value per cell: false (with
  /// those readers' messages) where they answer no table; `cells` is set only on success. With
  /// `strictCells` a cell that is neither blank nor a number is not read as 0 but raises error 13 naming
  /// the field (the page field for a 3-D table), its row and column, and `cells` is left as it was.
  bool GetTable2dNumbers(const std::string& asTableName, platform::DoubleArray& cells, bool strictCells = false);
  bool GetTable3dNumbers(const std::string& asTableName, int32_t anEndRowIdx, int32_t anEndColIdx, int32_t anEndPageIdx,
                         platform::DoubleArray& cells, bool strictCells = false);
  /// Starts a new text holding "DEC SEP" and "FILEVERSION" with the current version and the older versions still read.
  platform::Variant Initialise(const std::string& asCurrentVersion, const platform::VariantArray& aaCompatibleVersions);
  /// As Initialise with the older versions as texts.
  platform::Variant Initialise(const std::string& asCurrentVersion,
                               const std::vector<std::string>& aaCompatibleVersions);
  /// As Initialise with the older versions as texts ({} for none).
  platform::Variant Initialise(const std::string& asCurrentVersion,
                               std::initializer_list<std::string> aaCompatibleVersions);
  /// Whether the version (the file's unless given) is the current or an older one (Missing: the stream's), else
  /// `asStatus`.
  bool IsCompatibleVersion(bool abSilent, const platform::Variant& asActualVersion,
                           const platform::Variant& asCurrentVersion, const platform::Variant& asCompatibleVersions,
                           std::string& asStatus);
  /// As IsCompatibleVersion with the file's version against the stream's current and compatible versions.
  bool IsCompatibleVersion(bool abSilent, std::string& asStatus);
  /// Removes the first field of the name; false when there is none.
  bool RemoveField(std::string_view asFieldName);
  /// Makes the text the stream text; its "FILEVERSION", when not empty, becomes the current version.
  void SetContents(const std::string& asFileStream);
  /// Initialise followed by SetContents (the same versions, text and messages), without writing the two fields
  /// the text then replaces.
  void InitialiseWithContents(const std::string& asCurrentVersion, const std::vector<std::string>& aaCompatibleVersions,
                              const std::string& asFileStream);
  /// The field's value as GetFieldString finds it (leading TABs and trailing white space left out, a list
  /// with its TABs), "" when missing; valid until the text changes.
  std::string_view FieldValue(std::string_view asFieldName);
  /// The "DEC SEP" field as GetFieldString reads it with "." for a missing or empty value, read once for each
  /// text; nullptr when it holds a list or its lookup reports a fault (each read of it says so again).
  const std::string* DecimalSeparatorField();
  /// Whether a field of the name stands in the text (also with an empty value).
  bool FieldExists(const std::string& asFieldName);
  /// The value of "FILEVERSION" ("" when missing).
  std::string FileVersion();
  /// The last word of the version as a number in the user's format ("TRACK 2.10" gives "2.1"); "" for one word.
  std::string FileVersionNumber();
  /// The first word of the version ("TYRE DATA 2.1" gives "TYRE"); "" for one word.
  std::string FileVersionType();

  /// Runs the class's self-tests in the self-test folder, appending the names of failed tests.
  void SelfTest_Main(TestList& aoFailedTests);

 private:
  /// Where a field's value lies in a text: [start, end] inclusive, 0-based.
  struct FieldSpan {
    bool found = false;
    std::size_t start = 0;
    std::size_t end = 0;
  };

  FieldSpan FindField(std::string_view text, std::string_view asFieldName);
  /// FindField's span of the tag found at `pos` (npos: none).
  FieldSpan SpanAt(std::string_view text, std::size_t pos, std::string_view asFieldName);
  /// Where the tag of the name first stands in the stream text (npos: nowhere), through the tag index once
  /// a text read whole is searched often enough.
  std::size_t TagInText(std::string_view asFieldName);
  /// Forgets what was found in the text (its tags and separator): called wherever the text changes.
  void TextChanged() noexcept;
  /// FindField in the stream text, searching only the text before the appended lines for a name none of them has.
  FieldSpan FindInText(std::string_view asFieldName, const NameKey& key);
  /// RemoveField of a name whose key is known.
  bool RemoveField(std::string_view asFieldName, const NameKey& key);
  /// Records a line just appended to the text by AddField or the table writers.
  void NoteAppended(const NameKey& key, std::string_view line);
  /// Forgets the appended lines: the whole text is searched again.
  void ForgetAppended() noexcept;
  std::string_view GetField(std::string_view asFieldName, bool& found);
  /// The value of a span as GetField gives it: leading TABs and trailing white space left out.
  std::string_view ValueOf(const FieldSpan& span) const;
  std::string FileDecimalSeparator();
  /// The cells of a table field's value (rows after its first line, columns up to the last one row 0
  /// fills), rows and columns beyond the end indices (when 0 or above) shaped but left out; false for a
  /// value whose row 0 is empty, error 9 for one without rows or with a row shorter than row 0. A
  /// `strictField` names the field whose cells must be blank or numbers (a kept cell that is neither is
  /// refused); without it such a cell reads as 0.
  bool ReadTableCells(std::string_view value, const std::string& separator, int32_t anEndRowIdx, int32_t anEndColIdx,
                      platform::DoubleArray& cells, const std::string* strictField = nullptr);
  double ParseNumber(std::string_view text, const std::string& fileSeparator);
  /// The text as a number in the file's format; false when it is none.
  bool TryParseCell(std::string_view text, const std::string& fileSeparator, double& value);
  /// The field's value as one text; error 13 when it is a list.
  std::string FieldText(const std::string& asFieldName, const char* procedure);
  /// Appends "FILEVERSION" and "DEC SEP" when either is missing or empty.
  void CompleteSpecialFields();
  /// AddField's line of the name, whose value `writeValue` appends to the text (each value after a TAB).
  template <class WriteValue>
  void AddFieldLine(std::string_view asFieldName, const NameKey& key, WriteValue writeValue);
  /// Replaces the field by a prepared line ("[" name "]", its value text, which may span lines, CR LF).
  void ReplaceFieldLine(std::string_view asFieldName, std::string_view line);
  /// AddTable2d and AddTable3d of an array of values or of numbers (its rank checked by the caller for 3-D).
  template <class Array>
  bool AddTable2dCells(const std::string& asTableName, const Array& table);
  template <class Array>
  bool AddTable3dCells(const std::string& asTableName, const Array& table, int32_t anEndRowIdx, int32_t anEndlnColIdx,
                       int32_t anEndPageIdx);
  /// Appends text to the table writer's buffer, growing its capacity by half when it does not fit.
  static void AppendToBuffer(std::string& buffer, std::string_view text);
  void SetCompatibleVersions(std::vector<std::string> versions);

  bool SelfTest_ReadWrite();
  bool SelfTest_DecSeparators();
  bool SelfTest_IsCompatibleVersion();
  bool SelfTest_GetFieldNumberMultiple();
  bool SelfTest_GetFieldStringMultiple();
  bool SelfTest_TableRoundTrip();
  bool SelfTest_3dTable();

  std::string text_;                             ///< the stream text (UTF-8)
  std::string currentVersion_;                   ///< the current version
  std::vector<std::string> compatibleVersions_;  ///< the older versions still read, one entry each
  std::string compatibleText_;                   ///< the same, each followed by one blank
  std::string systemSeparator_;                  ///< the user's decimal separator when the stream was made
  std::string scratch_;                          ///< reused buffer for number texts that need their separator replaced
  CFile file_;                                   ///< existence test and the self-tests' file comparison
  /// The text from here on holds only lines that AddField and the table writers appended, each "[" name "]"
  /// and a value without "[", under names without "[" or "]": a field of a name none of them has can only
  /// stand before it, so that a writer adding many fields does not search the whole text for each.
  std::size_t appendedFrom_ = 0;
  /// How many of those lines there are of each name, kept by the names' hashes in an open-addressed table,
  /// so that a line appended costs no allocation of its own. A name whose hash no line has cannot stand
  /// among them; one whose hash some line has (its own or, rarely, another name's) is searched for in the
  /// whole text, which finds what the search before them would.
  class AppendedNames {
   public:
    /// By a name's hash (KeyOf).
    bool MayHold(uint32_t hash) const noexcept;
    void Add(uint32_t hash);
    void Remove(uint32_t hash) noexcept;
    void Clear() noexcept;

   private:
    struct Slot {
      uint32_t hash = 0;
      uint32_t uses = 0;  ///< 1 + its lines; 0: never used, 1: its lines were removed
    };
    /// The slot of the hash, or the first never-used slot where it would go.
    std::size_t Find(uint32_t hash) const noexcept;
    void Grow();
    Slot* Slots() noexcept { return large_.empty() ? small_.data() : large_.data(); }
    const Slot* Slots() const noexcept { return large_.empty() ? small_.data() : large_.data(); }
    /// The table stands in the stream while it is small (a State's names take no allocation of their
    /// own), and in `large_` once it outgrows that.
    static constexpr std::size_t kSmallSlots = 128;
    std::array<Slot, kSmallSlots> small_{};
    std::vector<Slot> large_;
    std::size_t size_ = kSmallSlots;  ///< slots in the table (a power of 2)
    std::size_t used_ = 0;  ///< slots ever used since the last Clear
  };
  AppendedNames appendedNames_;
  /// The tags of a text: every "[" that a "]" closes with no "[" between, with the first of each name by
  /// its hash (open addressing). Where a tag of a name without "[" or "]" can stand, one of them stands,
  /// so that the first of its name is where the stream's search finds that name.
  class TagIndex {
   public:
    bool Built() const noexcept { return built_; }
    /// Forgets the tags (keeping the room they took for the next text).
    void Clear() noexcept { built_ = false; }
    /// Finds the tags of the text; false (nothing built) for a text too long to index.
    bool Build(std::string_view text);
    /// Where "[" name "]" first stands in the text the index was built of (a name without "[" or "]").
    std::size_t Find(std::string_view text, std::string_view name) const noexcept;

   private:
    struct Tag {
      uint32_t open = 0;    ///< the "["
      uint32_t length = 0;  ///< of the name between "[" and "]"
    };
    std::vector<Tag> tags_;    ///< in the text's order
    tags::FirstOfName first_;  ///< the first tag of each name
    bool built_ = false;
  };
  TagIndex tags_;
  /// How often the text has been searched since it was read whole (SetContents, FileRead): indexed from
  /// the third search on, as a reader of its fields searches it many times; -1 once the text changes
  /// otherwise, as a writer's text is searched once for each line it adds.
  int32_t searches_ = -1;
  std::string separatorField_;    ///< DecimalSeparatorField of the text, when separatorKnown_
  bool separatorKnown_ = false;
};

}  // namespace bku
