// Plot cursor.
#include "format/Cursor.h"

#include <cmath>

#include "format/PropertyBag.h"

namespace bksurface {

// Holds the cursor's mode, visibility and point in s_ while the line object keeps its own values,
// and joins the two when the format is written or handed out. The property declaration, built once
// on first use, supplies keys, defaults, checks and event names. Setters store and then raise the
// change, except while loading_ is set, which keeps defaults and reads silent.
const FormatProperties<CursorFormat>& Cursor::Properties() {
  static const FormatProperties<CursorFormat> properties = [] {
    FormatProperties<CursorFormat> p("Cursor");
    p.Add("Mode", &CursorFormat::mode, bkcCursorModeTrackMouse).Check(InRange<bkcCursorModeManual, bkcCursorModeTrackMouse>);
    p.Add("Visible", &CursorFormat::visible, false);
    p.Add("XValue", &CursorFormat::xValue, 0.0).Bare().KeepOnDefaults();
    p.Add("YValue", &CursorFormat::yValue, 0.0).Bare().KeepOnDefaults();
    p.Add("ZValue", &CursorFormat::zValue, 0.0).Bare().KeepOnDefaults();
    p.Child("Line.", &CursorFormat::line, Line::Properties());
    return p;
  }();
  return properties;
}

Cursor::Cursor() {
  // The line's changes pass upward under their own names, without a "Line." prefix; the flag also
  // mutes those caused by SetFormat during a load.
  line_.PropertyChanged.Subscribe([this](const std::string& name) {
    if (!loading_) PropertyChanged.Raise(name);
  });
}

void Cursor::SetMode(int32_t mode) {
  // The check and the store work on a copy, so a refused mode raises its error with s_ untouched,
  // and an unchanged one returns without an event.
  CursorFormat f = s_;
  const std::string& change = Properties().Store(f, &CursorFormat::mode, mode);
  if (f.mode == s_.mode) return;
  s_ = f;
  if (!loading_) PropertyChanged.Raise(change);
}

void Cursor::SetVisible(bool visible) {
  const std::string& change = Properties().Store(s_, &CursorFormat::visible, visible);
  if (!loading_) PropertyChanged.Raise(change);
}

void Cursor::Let(int32_t CursorFormat::*member, int32_t value) {
  // Goes through the setter rather than storing directly, so the rule that an unchanged mode stays
  // silent holds here too.
  if (member == &CursorFormat::mode) return SetMode(value);
  RaiseInvalidValue(Properties().ClassName());
}

void Cursor::Let(bool CursorFormat::*member, bool value) {
  if (member == &CursorFormat::visible) return SetVisible(value);
  RaiseInvalidValue(Properties().ClassName());
}

void Cursor::Let(double CursorFormat::*member, double value) {
  if (member == &CursorFormat::xValue) return SetXValue(value);
  if (member == &CursorFormat::yValue) return SetYValue(value);
  if (member == &CursorFormat::zValue) return SetZValue(value);
  RaiseInvalidValue(Properties().ClassName());
}

// Answers whether the caller should raise its event, not whether the value was stored: during a
// load a new value is stored and the answer is still false.
bool Cursor::SetValue(double& field, double value) {
  if (std::isnan(value)) return false;
  if (!std::isnan(field) && value == field) return false;
  field = value;
  return !loading_;
}

void Cursor::SetXValue(double value) {
  if (SetValue(s_.xValue, value)) PropertyChanged.Raise(Properties().Of(&CursorFormat::xValue)->change);
}

void Cursor::SetYValue(double value) {
  if (SetValue(s_.yValue, value)) PropertyChanged.Raise(Properties().Of(&CursorFormat::yValue)->change);
}

void Cursor::SetZValue(double value) {
  if (SetValue(s_.zValue, value)) PropertyChanged.Raise(Properties().Of(&CursorFormat::zValue)->change);
}

void Cursor::ApplyDefaults() {
  const FlagScope loading(loading_);
  Properties().ApplyInitial(s_);
  // ApplyInitial fills only the copy in s_.line; the line object has to be given it separately.
  line_.SetFormat(s_.line);
}

void Cursor::WriteProperties(std::string_view prefix, PropertyBag& bag) const {
  Properties().Write(prefix, bag, Format());
}

CursorFormat Cursor::ReadFormat(std::string_view prefix, const PropertyBag& bag) { return Properties().Read(prefix, bag); }

void Cursor::ReadProperties(std::string_view prefix, const PropertyBag& bag) {
  // Reading into a local first means that a value that fails to convert leaves both s_ and the
  // line as they were.
  const CursorFormat f = ReadFormat(prefix, bag);
  const FlagScope loading(loading_);
  s_ = f;
  line_.SetFormat(f.line);
}

CursorFormat Cursor::Format() const noexcept {
  CursorFormat f = s_;
  // The copy in s_.line goes stale once the host changes the line, so the live format replaces it.
  f.line = line_.Format();
  return f;
}

}  // namespace bksurface
