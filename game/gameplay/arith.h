// The arithmetic of a play: values live in doubles, but every floating
// result is rounded to single precision, and conversions to int truncate
// toward zero (saturating, so no value can make them undefined).
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

// Rounds a floating result to single precision (round to nearest). The
// rounded value passes through a volatile float: GCC 12's vectorizer, seeing
// a pair of such additions, keeps the unrounded doubles and so breaks the
// replays; a volatile store is one it cannot drop.
inline double f32(double v) {
  volatile float rounded = static_cast<float>(v);
  return static_cast<double>(rounded);
}

inline double add32(double a, double b) { return f32(a + b); }
inline double sub32(double a, double b) { return f32(a - b); }
inline double mul32(double a, double b) { return f32(a * b); }
inline double div32(double a, double b) { return f32(a / b); }
inline double sqrt32(double a) { return f32(std::sqrt(a)); }

// Truncation toward zero; NaN gives 0, out-of-range values saturate.
inline int32_t truncInt(double v) {
  // Every value strictly between these truncates into the int range; NaN
  // fails the test too, so the common case costs one test.
  if (v > -2147483649.0 && v < 2147483648.0) return static_cast<int32_t>(v);
  if (std::isnan(v)) return 0;
  return v > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
}

// Truncation toward zero into 64 bits, for products that may pass the int
// range (points, bonus); NaN gives 0, out-of-range values saturate.
inline int64_t truncInt64(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

// A wide value narrowed to int, saturating.
inline int32_t clampInt(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// A wide payout as the unsigned 32-bit argument of PlayField::addScore,
// which caps it further.
inline uint32_t payoutWord(int64_t points) {
  if (points <= 0) return 0;
  if (points > 0xFFFFFFFFll) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(points);
}
