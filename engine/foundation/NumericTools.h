// The utilities library's numeric tools (interpolation, trigonometry, array search) hold no state: every
// engine object that computes with them shares one unchanging instance of each, with no engine to reach.
#pragma once

namespace bku {
class CInterpolate;
class CMathUtils;
class CTrigonometry;
}  // namespace bku

namespace velmora {

/// One-dimensional interpolation.
const bku::CInterpolate& Interpolation() noexcept;
/// Array search and number helpers.
const bku::CMathUtils& MathTools() noexcept;
/// Angles.
const bku::CTrigonometry& Trigonometry() noexcept;

}  // namespace velmora
