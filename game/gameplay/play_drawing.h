// The drawing of a play: the values it keeps across drawn frames for the
// whole run, and the picture regions it cuts from the sheets.
#pragma once
#include <cstdint>

#include "game/graphics/graphics.h"

struct PlayDrawState {
  int32_t scrollOffset = 0;     // background scroll, 0..128
  int32_t slowTextCounter = 0;  // drawn frames in a row below 57 frames a second
  int32_t textMode = 0;         // 0 full popups, 1 without their shadow, 2 none
  int32_t hintFade = 255;       // position and alpha of the beginner hints
};

extern PlayDrawState playDrawState;

namespace region {
constexpr Rect kTargetBody{0, 0, 32, 32};        // chara
constexpr Rect kTargetHighlight{32, 0, 64, 32};  // chara
constexpr Rect kBall{0, 32, 16, 48};             // chara
constexpr Rect kGlowSpot{0, 0, 64, 64};          // light
constexpr Rect kHorizontalGlow{64, 64, 128, 128};  // light; also the gauge glow
constexpr Rect kVerticalGlow{64, 0, 128, 64};      // light
constexpr Rect kGiantRing{0, 0, 256, 256};         // circle

// Explosion frame f (1..15) of the bomb sheet.
constexpr Rect explosion(int f) {
  return {(f % 4) * 128, (f / 4) * 128, (f % 4) * 128 + 128, (f / 4) * 128 + 128};
}
// Fever-chain digit d of the font sheet.
constexpr Rect feverDigit(int d) { return {32 * d, 256, 32 * d + 32, 320}; }
}  // namespace region

// ARGB from its four bytes (each taken modulo 256).
constexpr uint32_t argb(int a, int r, int g, int b) {
  return (static_cast<uint32_t>(a & 0xFF) << 24) | (static_cast<uint32_t>(r & 0xFF) << 16) |
         (static_cast<uint32_t>(g & 0xFF) << 8) | static_cast<uint32_t>(b & 0xFF);
}
