// The engine's reverse-communication root steppers: the caller keeps a RootSearchState, evaluates the
// residual f(x) itself and calls a stepper with x and f(x); the stepper names the next x to evaluate,
// declares the root found, or declares the search failed. Neither stepper keeps state of its own.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

/// Search record shared by MMaths::RootBracketByHunting and MMaths::RootGuessByRidders. Start every
/// search from a zeroed record (`RootSearchState state{};`), then set the caller's fields.
struct RootSearchState {
  /// One end of the bracket; after hunting, the smaller x.
  double XA = 0.0;
  /// f at XA.
  double FA = 0.0;
  /// Midpoint of the current bracket (Ridders).
  double XMid = 0.0;
  /// f at XMid.
  double FMid = 0.0;
  /// The other end of the bracket.
  double XB = 0.0;
  /// f at XB.
  double FB = 0.0;
  /// Last point the hunting step started from.
  double XLast = 0.0;
  /// f at XLast.
  double FLast = 0.0;
  /// Ridders accepts the root when the bracket or the Ridders correction is no wider than this (caller).
  double XTolerance = 0.0;
  /// x is accepted as the root when |f| is no more than this (caller).
  double FTolerance = 0.0;
  /// Signed hunting step (the caller sets the first; hunting updates it).
  double Step = 0.0;
  /// Factor applied to Step after a step that reduced |f| (caller).
  double StepGrowth = 0.0;
  /// A sign change lies between XA and XB.
  bool Bracketed = false;
  /// x is the root; stop.
  bool Converged = false;
  /// Begin a new search on this call (caller sets, steppers clear).
  bool Restart = false;
  /// The caller reported a limit while Step <= 0.
  bool LimitMetDown = false;
  /// The caller reported a limit while Step > 0.
  bool LimitMetUp = false;
  /// The caller moved x onto a limit of its allowed range before evaluating (caller sets, hunting clears).
  bool AtLimit = false;
  /// The evaluation of f at x failed (caller sets, steppers clear).
  bool EvalFailed = false;
  /// The last hunting step was a reduced retry after a failed evaluation.
  bool StepRetried = false;
  /// Position in the protocol: 0 new search, 1 hunting, 3 Ridders midpoint requested, 4 Ridders point requested.
  int32_t Stage = 0;
  /// Evaluations requested since the last restart.
  int32_t Count = 0;
  /// Limit on Count (caller).
  int32_t MaxCount = 0;
};

namespace MMaths {

/// Stage of a new search.
inline constexpr int32_t kStageNew = 0;
/// Stage while hunting for a bracket.
inline constexpr int32_t kStageHunting = 1;
/// Stage after Ridders asked for the bracket's midpoint.
inline constexpr int32_t kStageRiddersMidpoint = 3;
/// Stage after Ridders asked for its exponential-fit point.
inline constexpr int32_t kStageRiddersPoint = 4;

/// One hunting step: walks x with a growing step until f changes sign (Bracketed, ends in XA < XB) or
/// |f| <= FTolerance (Converged). `x`: in the point last evaluated, out the next point to evaluate;
/// `f`: f(x), or the caller's substitute when EvalFailed is set. `message` is left unchanged.
/// False: the search failed.
bool RootBracketByHunting(RootSearchState& state, double& x, double f, std::string& message);

/// One Ridders step inside the bracket XA..XB (call with Restart set right after hunting found it).
/// Arguments as RootBracketByHunting; Converged means x is the root. False: the search failed.
bool RootGuessByRidders(RootSearchState& state, double& x, double f, std::string& message);

}  // namespace MMaths

}  // namespace velmora
