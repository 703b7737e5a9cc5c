// Font object.
#include "format/Font.h"

#include "format/PropertyBag.h"

namespace bksurface {

void Font::SetName(std::string name) {
  name_ = std::move(name);
  PropertyChanged.Raise("Name");
}

void Font::SetSize(double points) { SetSizeTenThousandths(PropertyValue::Double(points).AsCurrency()); }

void Font::SetSizeTenThousandths(int64_t size) {
  size_ = size;
  PropertyChanged.Raise("Size");
}

void Font::SetBold(bool bold) {
  weight_ = bold ? kWeightBold : kWeightNormal;
  PropertyChanged.Raise("Bold");
}

void Font::SetItalic(bool italic) {
  italic_ = italic;
  PropertyChanged.Raise("Italic");
}

void Font::SetUnderline(bool underline) {
  underline_ = underline;
  PropertyChanged.Raise("Underline");
}

void Font::SetStrikethrough(bool strikethrough) {
  strikethrough_ = strikethrough;
  PropertyChanged.Raise("Strikethrough");
}

void Font::SetWeight(int16_t weight) {
  weight_ = weight;
  PropertyChanged.Raise("Weight");
}

}  // namespace bksurface
