// Property bag: typed values and their conversions, keys without regard to case, keys written
// twice, and the byte layout with its reader of untrusted bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "format/PropertyBag.h"

using bksurface::PropertyBag;
using bksurface::PropertyType;
using bksurface::PropertyValue;
using testing_support::Catch;

namespace {

using Bytes = std::vector<uint8_t>;

// Refused bytes make SetContents raise, and the error passes through to the caller, so tests that
// expect a refusal wrap this call in Catch.
PropertyBag FromBytes(const Bytes& bytes) {
  PropertyBag bag;
  bag.SetContents(bytes);
  return bag;
}

// A bag holding every type, with the values at the edges of each.
PropertyBag EveryType(bool withLongText = true) {
  PropertyBag bag;
  bag.WriteBoolean("Flag.True", true);
  bag.WriteBoolean("Flag.False", false);
  bag.WriteInteger("Integer.Min", std::numeric_limits<int16_t>::min());
  bag.WriteInteger("Integer.Max", std::numeric_limits<int16_t>::max());
  bag.WriteLong("Long.Min", std::numeric_limits<int32_t>::min());
  bag.WriteLong("Long.Max", std::numeric_limits<int32_t>::max());
  bag.WriteDouble("Double.NegZero", -0.0);
  bag.WriteDouble("Double.NaN", std::numeric_limits<double>::quiet_NaN());
  bag.WriteDouble("Double.Inf", -std::numeric_limits<double>::infinity());
  bag.WriteDouble("Double.Tiny", std::numeric_limits<double>::denorm_min());
  bag.WriteDouble("Double.Third", 1.0 / 3.0);
  bag.WriteCurrency("Currency.Min", std::numeric_limits<int64_t>::min());
  bag.WriteCurrency("Currency.Size", 105000);
  bag.WriteString("String.Empty", "");
  bag.WriteString("String.Text", "Z [\xC2\xB5m] 25\xC2\xB0 \"quoted\"\n");
  // At 70000 characters the text is longer than a 16-bit length could express, so it needs the
  // four-byte text length. The mutation test leaves it out, since nearly all random edits would
  // otherwise land among the x characters and merely change the text.
  if (withLongText) bag.WriteString("String.Long", std::string(70000, 'x'));
  return bag;
}

TEST(PropertyBag, EveryTypeAndValueSurvivesTheBytes) {
  const PropertyBag bag = EveryType();
  const PropertyBag back = FromBytes(bag.Contents());
  ASSERT_EQ(back.Count(), bag.Count());
  for (std::size_t i = 0; i < bag.Count(); ++i) {
    EXPECT_EQ(back.Entries()[i].key, bag.Entries()[i].key);
    // The NaN entry goes through this check too, so == on PropertyValue has to treat a stored NaN
    // as equal to itself, unlike a plain comparison of doubles.
    EXPECT_TRUE(back.Entries()[i].value == bag.Entries()[i].value) << bag.Entries()[i].key;
  }
  // Asked through signbit because -0.0 == 0.0 is true for doubles, so an ordinary comparison would
  // not notice a lost sign.
  EXPECT_TRUE(std::signbit(back.ReadDouble("Double.NegZero", 1.0)));
  EXPECT_TRUE(std::isnan(back.ReadDouble("Double.NaN", 0.0)));
  EXPECT_EQ(back.ReadString("String.Long", "").size(), 70000u);
  EXPECT_EQ(back.Contents(), bag.Contents());
}

TEST(PropertyBag, KeysMatchWithoutRegardToCase) {
  PropertyBag bag;
  bag.WriteLong("Faces.XYFace.EdgeLine.Width", 3);
  bag.WriteString("Axes.XAxis.Title", "\xC3\x84nderung");  // a key of Latin-1 letters below
  // The literal is split before the "e" because a hex escape takes in all hex digits that follow,
  // and "\x9Fe" would be read as one oversized character.
  bag.WriteLong("Gr\xC3\x96\xC3\x9F" "e", 7);
  EXPECT_EQ(bag.ReadLong("faces.xyface.edgeline.width", 1), 3);
  EXPECT_EQ(bag.ReadLong("FACES.XYFACE.EDGELINE.WIDTH", 1), 3);
  // Case folding reaches beyond ASCII: the key was written with a capital O umlaut and is asked
  // for with the small one.
  EXPECT_EQ(bag.ReadLong("gr\xC3\xB6\xC3\x9F" "e", 0), 7);
  // A key one letter short reads the default, so keys match as a whole and not by their beginning.
  EXPECT_EQ(bag.ReadLong("Faces.XYFace.EdgeLine.Widt", 1), 1);
  // The key keeps the letters it was written with.
  EXPECT_EQ(bag.Entries()[0].key, "Faces.XYFace.EdgeLine.Width");
}

TEST(PropertyBag, AbsentKeysReadTheirDefaultAndEveryWriteIsKept) {
  PropertyBag bag;
  EXPECT_EQ(bag.ReadLong("Count", 10), 10);
  EXPECT_EQ(bag.ReadString("Caption", "none"), "none");
  EXPECT_FALSE(bag.ReadBoolean("Visible", false));
  EXPECT_TRUE(bag.Read("Zoom", PropertyValue::Double(1.5)) == PropertyValue::Double(1.5));
  // A value equal to its default is stored all the same.
  bag.Write("Visible", PropertyValue::Boolean(true), PropertyValue::Boolean(true));
  EXPECT_EQ(bag.Count(), 1u);
  EXPECT_TRUE(bag.ReadBoolean("Visible", false));
}

TEST(PropertyBag, AKeyWrittenTwiceKeepsBothEntriesInOrder) {
  PropertyBag bag;
  bag.WriteLong("Contouring.Count", 3);
  bag.WriteLong("Contouring.Contour0Value", 1);
  // Differs from the first key in case alone, so it counts as a second occurrence of that key and
  // does not replace the first value.
  bag.WriteLong("contouring.count", 8);
  const PropertyBag back = FromBytes(bag.Contents());
  // The cast gives both list elements the type const PropertyBag*. Without it &bag would be a
  // plain PropertyBag*, and the element type of the braced list could not be deduced.
  for (const PropertyBag* b : {static_cast<const PropertyBag*>(&bag), &back}) {
    EXPECT_EQ(b->Occurrences("Contouring.Count"), 2);
    EXPECT_EQ(b->ReadLong("Contouring.Count", 0), 3);
    // The last argument is the occurrence, counted from 0: without it the first value, 3, is read,
    // 1 gives the 8 written later, and 2 lies past the end and gives the default. A negative
    // occurrence finds nothing either.
    EXPECT_EQ(b->ReadLong("CONTOURING.COUNT", 0, 1), 8);
    EXPECT_EQ(b->ReadLong("Contouring.Count", -1, 2), -1);
    EXPECT_EQ(b->Find("Contouring.Count", -1), nullptr);
    ASSERT_EQ(b->Count(), 3u);
    EXPECT_EQ(b->Entries()[2].key, "contouring.count");
  }
}

struct Conversion {
  const char* name;
  PropertyValue stored;
  PropertyType readAs;
  PropertyValue expected;  // unused when an error is expected
  int32_t error;
};

TEST(PropertyBag, StoredValuesConvertToTheTypeRead) {
  // Halves round to the even neighbour, so 2.5 gives 2, 3.5 gives 4 and Currency 10.5 gives 10.
  // True counts as -1 in numbers. Currency is held in ten-thousandths, so 10.25 becomes 102500 and
  // -25 reads as -0.0025. A number that does not fit the target, or a NaN, raises 6, and text that
  // cannot be read as the target type raises 13.
  const Conversion cases[] = {
      {"True as Long", PropertyValue::Boolean(true), PropertyType::Long, PropertyValue::Long(-1), 0},
      {"True as Double", PropertyValue::Boolean(true), PropertyType::Double, PropertyValue::Double(-1.0), 0},
      {"True as String", PropertyValue::Boolean(true), PropertyType::String, PropertyValue::String("True"), 0},
      {"Long 5 as Boolean", PropertyValue::Long(5), PropertyType::Boolean, PropertyValue::Boolean(true), 0},
      {"Long 0 as Boolean", PropertyValue::Long(0), PropertyType::Boolean, PropertyValue::Boolean(false), 0},
      {"Long as String", PropertyValue::Long(-42), PropertyType::String, PropertyValue::String("-42"), 0},
      {"Double 2.5 as Long", PropertyValue::Double(2.5), PropertyType::Long, PropertyValue::Long(2), 0},
      {"Double 3.5 as Long", PropertyValue::Double(3.5), PropertyType::Long, PropertyValue::Long(4), 0},
      {"Double 1e10 as Long", PropertyValue::Double(1e10), PropertyType::Long, {}, 6},
      {"Double NaN as Long", PropertyValue::Double(std::nan("")), PropertyType::Long, {}, 6},
      {"Long 40000 as Integer", PropertyValue::Long(40000), PropertyType::Integer, {}, 6},
      {"Long 700 as Integer", PropertyValue::Long(700), PropertyType::Integer, PropertyValue::Integer(700), 0},
      {"Double 10.25 as Currency", PropertyValue::Double(10.25), PropertyType::Currency, PropertyValue::Currency(102500), 0},
      {"Double 1e300 as Currency", PropertyValue::Double(1e300), PropertyType::Currency, {}, 6},
      {"Currency 10.5 as Long", PropertyValue::Currency(105000), PropertyType::Long, PropertyValue::Long(10), 0},
      {"Currency as Double", PropertyValue::Currency(-25), PropertyType::Double, PropertyValue::Double(-0.0025), 0},
      {"Integer as Long", PropertyValue::Integer(-7), PropertyType::Long, PropertyValue::Long(-7), 0},
      {"numeric text as Long", PropertyValue::String(" 12 "), PropertyType::Long, PropertyValue::Long(12), 0},
      {"numeric text as Double", PropertyValue::String("0.125"), PropertyType::Double, PropertyValue::Double(0.125), 0},
      {"True text as Boolean", PropertyValue::String("True"), PropertyType::Boolean, PropertyValue::Boolean(true), 0},
      {"letters as Long", PropertyValue::String("abc"), PropertyType::Long, {}, 13},
      {"letters as Double", PropertyValue::String("1,5x"), PropertyType::Double, {}, 13},
      {"letters as Boolean", PropertyValue::String("maybe"), PropertyType::Boolean, {}, 13},
      {"empty text as Long", PropertyValue::String(""), PropertyType::Long, {}, 13},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(c.name);
    PropertyBag bag;
    bag.Write("Group.Value", c.stored);
    // Stays at its initial value when the read raises. The comparison below is therefore made only
    // for rows that expect no error.
    PropertyValue got;
    const auto raised = Catch([&] {
      // The typed read decides the conversion, so each target type goes through its own Read
      // method, and the result is wrapped again to compare type and value together.
      switch (c.readAs) {
        case PropertyType::Boolean: got = PropertyValue::Boolean(bag.ReadBoolean("Group.Value", false)); break;
        case PropertyType::Integer: got = PropertyValue::Integer(bag.ReadInteger("Group.Value", 0)); break;
        case PropertyType::Long: got = PropertyValue::Long(bag.ReadLong("Group.Value", 0)); break;
        case PropertyType::Double: got = PropertyValue::Double(bag.ReadDouble("Group.Value", 0.0)); break;
        case PropertyType::Currency: got = PropertyValue::Currency(bag.ReadCurrency("Group.Value", 0)); break;
        case PropertyType::String: got = PropertyValue::String(bag.ReadString("Group.Value", "")); break;
      }
    });
    EXPECT_EQ(raised.number, c.error);
    if (c.error == 0) {
      EXPECT_TRUE(got == c.expected) << got.AsString() << " for " << c.expected.AsString();
    } else {
      EXPECT_EQ(raised.source, "bkSurface.PropertyBag");
      // The message must quote the key, so that someone loading a large bag can tell which entry
      // failed to convert.
      EXPECT_NE(raised.description.find("\"Group.Value\""), std::string::npos) << raised.description;
    }
  }
}

TEST(PropertyBag, WritingRefusesKeysTheLayoutCannotHold) {
  PropertyBag bag;
  EXPECT_EQ(Catch([&] { bag.WriteLong("", 1); }).number, 5);
  // A key's length is stored in two bytes, so 65535 is the longest that fits. This key is one byte
  // over and is refused on writing, before it could spoil the encoded bytes. An empty key is
  // refused as well.
  EXPECT_EQ(Catch([&] { bag.WriteLong(std::string(65536, 'k'), 1); }).number, 5);
  EXPECT_EQ(bag.Count(), 0u);
  bag.WriteLong(std::string(65535, 'k'), 1);
  // The longest key makes the full trip through the bytes and is then found by its upper-case
  // form.
  EXPECT_EQ(FromBytes(bag.Contents()).ReadLong(std::string(65535, 'K'), 0), 1);
}

TEST(PropertyBag, TheByteLayoutIsTheDocumentedOne) {
  PropertyBag bag;
  bag.WriteBoolean("B", true);
  bag.WriteInteger("I", -2);
  bag.WriteLong("L", 0x01020304);
  bag.WriteDouble("D", 1.0);
  bag.WriteCurrency("C", 105000);
  bag.WriteString("S", "ab");
  // Each entry is a two-byte key length, the key, a type tag and the value, with numbers stored
  // low byte first. For the Currency, 0x28 + 0x9A * 256 + 0x01 * 65536 = 105000. Changing any of
  // this makes stored bags unreadable, so the bytes are spelled out here and not computed.
  const Bytes expected = {
      'B', 'K', 'P', 'B', 1, 0, 0, 0, 6, 0, 0, 0,  // mark, version 1, reserved, 6 entries
      1, 0, 'B', 11, 1,                           // Boolean true
      1, 0, 'I', 2, 0xFE, 0xFF,                   // Integer -2
      1, 0, 'L', 3, 4, 3, 2, 1,                   // Long
      1, 0, 'D', 5, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, // Double 1.0
      1, 0, 'C', 6, 0x28, 0x9A, 0x01, 0, 0, 0, 0, 0,  // Currency 10.5 = 105000 ten-thousandths
      1, 0, 'S', 8, 2, 0, 0, 0, 'a', 'b',         // String
  };
  EXPECT_EQ(bag.Contents(), expected);
  // An empty bag is still the full 12-byte header with an entry count of 0.
  EXPECT_EQ(PropertyBag().Contents(), (Bytes{'B', 'K', 'P', 'B', 1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(PropertyBag, EveryTruncationOfValidBytesIsRefused) {
  const Bytes good = EveryType().Contents();
  PropertyBag bag;
  bag.WriteLong("Kept", 1);
  // Lengths near the end of the long text are checked every byte, the rest of it in steps.
  for (std::size_t n = 0; n < good.size(); n += (n > 300 && n + 300 < good.size()) ? 97 : 1) {
    // Length 0 is tried as well, so empty input is refused and not taken as an empty bag. The full
    // length is left out, because n stays below good.size().
    const auto raised = Catch([&] { bag.SetContents(std::span(good.data(), n)); });
    ASSERT_EQ(raised.number, 380) << "length " << n;
    EXPECT_EQ(raised.source, "bkSurface.PropertyBag");
  }
  // The same bag went through all the refused loads. Its one entry is still there, so SetContents
  // must decode fully before it replaces the old contents.
  ASSERT_EQ(bag.Count(), 1u);
  EXPECT_EQ(bag.ReadLong("kept", 0), 1);
}

TEST(PropertyBag, DamagedFieldsAreRefusedAndNameTheFault) {
  PropertyBag source;
  source.WriteBoolean("Flag", true);
  source.WriteString("Text", "abc");
  const Bytes good = source.Contents();
  // Offsets: header 0..11; "Flag" entry 12..19 (length 12, key 14..17, tag 18, value 19);
  // "Text" entry 20.. (length 20, key 22..25, tag 26, text length 27..30, text 31..33).
  struct Damage {
    const char* name;
    std::size_t offset;
    std::vector<uint8_t> bytes;
    const char* fault;
  };
  // The counts fail in different ways. A count of 3 makes the reader look for an entry after the
  // bytes have run out, a count of 1 leaves the "Text" entry over, and the huge count is refused
  // as a count. A text length of 4 fails because just three bytes remain at offset 31.
  const Damage cases[] = {
      {"another mark", 0, {'X'}, "BKPB"},
      {"another layout version", 4, {2}, "layout version 2"},
      {"reserved field set", 6, {1}, "reserved"},
      {"entry count beyond the bytes", 8, {0xFF, 0xFF, 0xFF, 0xFF}, "entry count"},
      {"one entry more than written", 8, {3}, "needs"},
      {"one entry less than written", 8, {1}, "after the last entry"},
      {"empty key", 12, {0, 0}, "empty key"},
      {"key longer than the bytes", 12, {0xFF, 0x7F}, "a key needs"},
      {"unknown type tag", 18, {7}, "unknown type tag 7"},
      {"Boolean byte of 2", 19, {2}, "a Boolean byte of 2"},
      {"text longer than the bytes", 27, {0xFF, 0xFF, 0xFF, 0xFF}, "a text needs"},
      {"text one byte longer", 27, {4}, "a text needs"},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.name);
    Bytes bad = good;
    // Overwrites in place, so the total length stays as it was and the fault comes from the
    // changed field alone.
    std::copy(d.bytes.begin(), d.bytes.end(), bad.begin() + static_cast<std::ptrdiff_t>(d.offset));
    PropertyBag bag;
    bag.WriteLong("Kept", 1);
    const auto raised = Catch([&] { bag.SetContents(bad); });
    EXPECT_EQ(raised.number, 380);
    EXPECT_NE(raised.description.find(d.fault), std::string::npos) << raised.description;
    EXPECT_NE(raised.description.find("at byte"), std::string::npos);
    EXPECT_EQ(bag.Count(), 1u);
  }
  Bytes longer = good;
  // One spare byte after a complete bag is an error too, so the layout cannot carry padding at its
  // end.
  longer.push_back(0);
  EXPECT_EQ(Catch([&] { FromBytes(longer); }).number, 380);
}

TEST(PropertyBag, MutatedBytesAreRefusedOrReadBackExactly) {
  // The layout has one encoding per content, so whatever is accepted must encode to the same bytes.
  const Bytes good = EveryType(false).Contents();
  // The fixed seed gives the same edits on each run, so a failing trial can be repeated. Another
  // seed or edit mix also shifts the accepted count that is bounded at the end.
  std::mt19937 random(20240611);
  int accepted = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    Bytes bytes = good;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      // The position is drawn from the current size, since an earlier erase or insert in the same
      // trial may have changed it. At most four bytes are removed from a much longer buffer, so
      // the size cannot reach 0 here.
      const std::size_t at = random() % bytes.size();
      switch (random() % 4) {
        case 0: bytes[at] = static_cast<uint8_t>(random()); break;
        case 1: bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
        case 2: bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at)); break;
        default: bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(random())); break;
      }
    }
    PropertyBag bag;
    const auto raised = Catch([&] { bag.SetContents(bytes); });
    if (raised.number == 0) {
      ++accepted;
      // Compared with the mutated bytes, not with the original ones: an accepted edit may change a
      // value, but encoding the bag must give that same edit back.
      EXPECT_EQ(bag.Contents(), bytes);
    } else {
      ASSERT_EQ(raised.number, 380) << raised.description;
      // The bag is new in each trial, so a count above 0 after a refusal would mean that entries
      // read before the fault had been kept.
      EXPECT_EQ(bag.Count(), 0u);
    }
  }
  // Edits inside values give valid bags, edits of lengths, tags and counts do not: both kinds occur.
  EXPECT_GT(accepted, 100);
  EXPECT_LT(accepted, 2900);
}

}  // namespace
