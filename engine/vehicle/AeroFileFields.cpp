// Field readers of the aero module's files.
#include "vehicle/AeroFileFields.h"

#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Variant.h"
#include "utilities/CFileStream.h"

namespace velmora::aero_file {

namespace {

using platform::Variant;

[[noreturn]] void RaiseField(int32_t number, const std::string& key, const std::string& what) {
  platform::Raise(number, "", "The field \"" + key + "\" " + what);
}

}  // namespace

double ReadNumber(bku::CFileStream& fs, const std::string& key, double defaultValue) {
  const Variant v = fs.GetFieldNumber(key, Variant(defaultValue));
  if (v.IsArray()) RaiseField(platform::err::kTypeMismatch, key, "holds more than one value");
  return v.ToDouble();
}

int32_t ReadWholeNumber(bku::CFileStream& fs, const std::string& key, double defaultValue) {
  const double value = ReadNumber(fs, key, defaultValue);
  try {
    return Variant(value).ToLong();
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    RaiseField(e.Number(), key, "does not hold a whole number: " + e.Description());
  }
}

bool ReadFlag(bku::CFileStream& fs, const std::string& key, bool defaultValue) {
  const Variant v = fs.GetFieldString(key);
  if (v.IsArray()) RaiseField(platform::err::kTypeMismatch, key, "holds more than one value");
  const std::string text = v.ToString();
  if (text.empty()) return defaultValue;
  try {
    return Variant(text).ToBool();
  } catch (...) {
    RaiseField(platform::err::kTypeMismatch, key, "does not hold a truth value: \"" + text + "\"");
  }
}

std::string ReadText(bku::CFileStream& fs, const std::string& key) {
  const Variant v = fs.GetFieldString(key);
  if (!v.IsArray()) return v.ToString();
  // A text holding TABs reads back as a list: join it again.
  std::string joined;
  const platform::VariantArray& parts = v.Array();
  for (int32_t i = parts.LBound(); i <= parts.UBound(); ++i) {
    if (i > parts.LBound()) joined.push_back('\t');
    joined += parts(i).ToString();
  }
  return joined;
}

platform::DoubleArray ReadTable2d(bku::CFileStream& fs, const std::string& key) {
  if (!fs.FieldExists(key)) MLibDataClass::RaiseUnreadableField(key);
  const Variant t = fs.GetTable2d(key);
  if (!t.IsArray() || t.Array().Rank() != 2) MLibDataClass::RaiseUnreadableField(key);
  return platform::ToDoubleArray(t.Array());
}

std::string IndexedKey(const std::string& key, int32_t index) {
  return key + platform::SignedNumberText(static_cast<double>(index));
}

}  // namespace velmora::aero_file
