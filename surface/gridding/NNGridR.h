// Settings of the natural-neighbour resampler: two public options (gradients, tautness) and the
// further parameters that only its interpolator reads, each raising its own name when changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "format/FormatProperties.h"
#include "platform/Event.h"

namespace bksurface {

class PropertyBag;

/// What the natural-neighbour settings keep in the property bag: the two public options.
struct NNGridRFormat {
  double bi = 1.0;
  bool iGrad = false;
  bool operator==(const NNGridRFormat&) const = default;
};

/// A new object holds zeros and false; ApplyDefaults gives it its defaults.
class NNGridR {
public:
  /// "BI" (1), "IGrad" (false): the settings the bag keeps.
  static const FormatProperties<NNGridRFormat>& Properties();
  NNGridR() = default;
  NNGridR(const NNGridR&) = delete;
  NNGridR& operator=(const NNGridR&) = delete;

  platform::Event<const std::string&> PropertyChanged;

  /// Whether the gridding uses estimated gradients (the parameter "IGrad").
  bool UseGradients() const { return iGrad_; }
  void SetUseGradients(bool value) { Set(iGrad_, value, "IGrad"); }
  /// Tautness 0 to 1, kept as the parameter "BI" = 1 + 2 * tautness; a value outside is clamped.
  double Taughtness() const { return (bi_ - 1.0) / 2.0; }
  void SetTaughtness(double value);
  /// Lets by the declared property ("BI" is held as it is, unclamped, as SetBI holds it): each value
  /// goes to that property's setter (error 5 from "bkSurface.NNGridR" for a member not declared).
  void Let(bool NNGridRFormat::*member, bool value);
  void Let(double NNGridRFormat::*member, double value);
  template <class T>
  void Let(T NNGridRFormat::*, const T&) {
    RaiseInvalidValue("NNGridR");
  }

  // The further parameters, for the interpolator (the plot control sets none of them).
  int32_t MagX() const { return magX_; }
  void SetMagX(int32_t value) { Set(magX_, value, "MagX"); }
  int32_t MagY() const { return magY_; }
  void SetMagY(int32_t value) { Set(magY_, value, "MagY"); }
  int32_t MagZ() const { return magZ_; }
  void SetMagZ(int32_t value) { Set(magZ_, value, "MagZ"); }
  bool IChoro() const { return iChoro_; }
  void SetIChoro(bool value) { Set(iChoro_, value, "IChoro"); }
  bool Densi() const { return densi_; }
  void SetDensi(bool value) { Set(densi_, value, "Densi"); }
  bool NonNeg() const { return nonNeg_; }
  void SetNonNeg(bool value) { Set(nonNeg_, value, "NonNeg"); }
  bool Extrap() const { return extrap_; }
  void SetExtrap(bool value) { Set(extrap_, value, "Extrap"); }
  int32_t Nuldat() const { return nuldat_; }
  void SetNuldat(int32_t value) { Set(nuldat_, value, "Nuldat"); }
  bool SDip() const { return sDip_; }
  void SetSDip(bool value) { Set(sDip_, value, "SDip"); }
  bool Rads() const { return rads_; }
  void SetRads(bool value) { Set(rads_, value, "Rads"); }
  bool Optim() const { return optim_; }
  void SetOptim(bool value) { Set(optim_, value, "Optim"); }
  bool Updir() const { return updir_; }
  void SetUpdir(bool value) { Set(updir_, value, "Updir"); }
  double BI() const { return bi_; }
  void SetBI(double value) { Set(bi_, value, "BI"); }
  double BJ() const { return bj_; }
  void SetBJ(double value) { Set(bj_, value, "BJ"); }
  double HoriLap() const { return horiLap_; }
  void SetHoriLap(double value) { Set(horiLap_, value, "HoriLap"); }
  double VertLap() const { return vertLap_; }
  void SetVertLap(double value) { Set(vertLap_, value, "VertLap"); }
  bool ClipToFloor() const { return clipToFloor_; }
  void SetClipToFloor(bool value) { Set(clipToFloor_, value, "ClipToFloor"); }
  double Floor() const { return floor_; }
  void SetFloor(double value) { Set(floor_, value, "Floor"); }

  /// For the resampling settings: every parameter to its default, no events.
  void ApplyDefaults();
  /// prefix + "BI" (double, default 1) and prefix + "IGrad" (flag, default false); the further
  /// parameters are not kept.
  void WriteProperties(std::string_view prefix, PropertyBag& bag) const;
  /// The same keys, stored unchecked, no event; a read that fails changes nothing.
  void ReadProperties(std::string_view prefix, const PropertyBag& bag) { SetFormat(ReadFormat(prefix, bag)); }
  static NNGridRFormat ReadFormat(std::string_view prefix, const PropertyBag& bag);
  NNGridRFormat Format() const noexcept { return NNGridRFormat{bi_, iGrad_}; }
  /// Stores the two values as they are; no event.
  void SetFormat(const NNGridRFormat& format) noexcept {
    bi_ = format.bi;
    iGrad_ = format.iGrad;
  }

private:
  template <class T>
  void Set(T& field, T value, const char* name) {
    if (!(value < field || field < value)) return;
    field = value;
    PropertyChanged.Raise(name);
  }

  int32_t magX_ = 0, magY_ = 0, magZ_ = 0;
  bool iChoro_ = false, densi_ = false, iGrad_ = false, nonNeg_ = false, extrap_ = false;
  int32_t nuldat_ = 0;
  bool sDip_ = false, rads_ = false, optim_ = false, updir_ = false;
  double bi_ = 0.0, bj_ = 0.0, horiLap_ = 0.0, vertLap_ = 0.0;
  bool clipToFloor_ = false;
  double floor_ = 0.0;
};

}  // namespace bksurface
