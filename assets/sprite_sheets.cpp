// Target, ball, explosion, glow and ring sheets: shapes computed per pixel
// with a soft one-pixel edge, so they stay clean under point sampling.
#include "assets/sheets.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

float smoothstep(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Coverage of a pixel whose centre lies `d` from the centre of a disc of radius r.
float discCoverage(float d, float r) { return std::clamp(r - d + 0.5f, 0.0f, 1.0f); }

uint32_t hash(int x, int y, unsigned seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

float lattice(int x, int y, unsigned seed) { return float(hash(x, y, seed) & 0xFFFF) / 65535.0f; }

// Light on black: rgb carries the light, alpha is opaque.
void setLight(Picture& p, int x, int y, float r, float g, float b) {
  p.at(x, y) = rgb(std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f), std::clamp(b, 0.0f, 1.0f), 1.0f);
}

// Fire colours by heat: black, deep red, orange, yellow, white.
Rgba fireColour(float h) {
  h = std::max(h, 0.0f);
  float r = std::clamp(h * 2.6f, 0.0f, 1.0f);
  float g = std::clamp((h - 0.28f) * 1.9f, 0.0f, 1.0f);
  float b = std::clamp((h - 0.7f) * 2.6f, 0.0f, 1.0f);
  return rgb(r, g, b);
}

// Deterministic value noise in 0..1, smooth at a scale of one unit.
float valueNoise(float x, float y, unsigned seed) {
  int xi = int(std::floor(x)), yi = int(std::floor(y));
  float fx = x - float(xi), fy = y - float(yi);
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  float a = lattice(xi, yi, seed), b = lattice(xi + 1, yi, seed);
  float c = lattice(xi, yi + 1, seed), d = lattice(xi + 1, yi + 1, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

}  // namespace

Picture makeCharaSheet() {
  Picture sheet(64, 64);

  // Target body: a bullseye disc, white so the game's colour tints it. The
  // core is flat white; the screen fade samples its texel (15, 15).
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      float dx = x + 0.5f - 16.0f, dy = y + 0.5f - 16.0f;
      float d = std::sqrt(dx * dx + dy * dy);
      float cover = discCoverage(d, 15.0f);
      if (cover <= 0.0f) continue;
      float v = 1.0f;
      v -= 0.5f * smoothstep(6.5f, 7.5f, d) * (1.0f - smoothstep(9.0f, 10.0f, d));  // groove
      v -= 0.06f * smoothstep(10.0f, 12.0f, d);                                     // ring shading
      v -= 0.3f * smoothstep(12.3f, 13.0f, d);                                      // rim
      sheet.at(x, y) = rgb(v, v, v, cover);
    }

  // Highlight, added on top of the body: a glint to the upper left and a
  // thin rim light on the same side.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      float dx = x + 0.5f - 16.0f, dy = y + 0.5f - 16.0f;
      float d = std::sqrt(dx * dx + dy * dy);
      float gx = x + 0.5f - 11.5f, gy = y + 0.5f - 11.0f;
      float glint = std::max(0.0f, 1.0f - std::sqrt(gx * gx + gy * gy) / 6.0f);
      float side = std::clamp((-dx - dy) / (d + 0.001f), 0.0f, 1.0f);
      float rim = (1.0f - std::min(1.0f, std::fabs(d - 13.8f) / 1.2f)) * side;
      float v = std::clamp(glint * 1.3f + rim * 0.8f, 0.0f, 1.0f) * discCoverage(d, 15.0f);
      setLight(sheet, 32 + x, y, v, v, v);
    }

  // The ball: a lit sphere, drawn red by the game.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      float dx = x + 0.5f - 8.0f, dy = y + 0.5f - 8.0f;
      float d = std::sqrt(dx * dx + dy * dy);
      float cover = discCoverage(d, 7.3f);
      if (cover <= 0.0f) continue;
      float nz = std::sqrt(std::max(0.0f, 1.0f - (d / 7.3f) * (d / 7.3f)));
      float lit = std::clamp((-dx * 0.5f - dy * 0.6f) / 7.3f + nz * 0.65f, 0.0f, 1.0f);
      float v = 0.62f + 0.38f * lit;
      sheet.at(x, 32 + y) = rgb(v, v, v, cover);
    }
  return sheet;
}

namespace {

// Turbulence of a few octaves, each turned against the last so the lattice
// does not show.
float turbulence(float x, float y, unsigned seed) {
  float sum = 0.0f, amp = 0.5f, total = 0.0f;
  for (int o = 0; o < 3; ++o) {
    sum += amp * valueNoise(x, y, seed + unsigned(o));
    total += amp;
    float rx = x * 0.8f - y * 0.6f, ry = x * 0.6f + y * 0.8f;
    x = rx * 2.03f + 17.0f;
    y = ry * 2.03f + 5.0f;
    amp *= 0.5f;
  }
  return sum / total;
}

}  // namespace

Picture makeBombSheet() {
  Picture sheet(512, 512, rgb(0, 0, 0));
  for (int f = 1; f <= 15; ++f) {
    const int left = (f % 4) * 128, top = (f / 4) * 128;
    const float t = float(f - 1) / 14.0f;
    const float radius = 13.0f + 38.0f * std::pow(t, 0.6f);
    const float heat = 1.3f * std::pow(1.0f - t, 1.2f) + 0.1f;
    const float shock = radius + 4.0f + 6.0f * t;
    const float shockLight = 1.0f * std::pow(1.0f - t, 1.5f) + 0.14f;
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        float dx = x + 0.5f - 64.0f, dy = y + 0.5f - 64.0f;
        float d = std::sqrt(dx * dx + dy * dy);
        // A ragged edge: noise read around a circle, so it closes on itself.
        float ca = d > 0.0f ? dx / d : 1.0f, sa = d > 0.0f ? dy / d : 0.0f;
        float edge = 0.8f + 0.35f * turbulence(ca * 1.7f + 3.0f, sa * 1.7f + 3.0f, 21);
        // Turbulence scales with the ball, so each frame is the last one grown.
        float n = turbulence(dx / radius * 2.2f + 11.0f, dy / radius * 2.2f + 7.0f, 5);
        float u = d / (radius * edge);
        float body = std::pow(std::max(0.0f, 1.0f - u * u), 0.5f);
        // It burns out from the middle as it grows.
        float hollow = 1.0f - 0.85f * t * std::max(0.0f, 1.0f - u * 1.2f);
        float h = heat * body * hollow * (0.45f + 1.0f * n);
        Rgba c = fireColour(h);
        // The shock wave: a thin golden ring just outside the fire.
        float ring = std::max(0.0f, 1.0f - std::fabs(d - shock) / (1.4f + 1.2f * t)) * shockLight;
        float haze = std::max(0.0f, 1.0f - d / shock) * 0.12f * (1.0f - t);
        setLight(sheet, left + x, top + y, c.r + ring + haze, c.g + ring * 0.78f + haze * 0.5f, c.b + ring * 0.4f);
      }
    // Sparks flung outwards, each a short streak pointing away from the centre.
    for (int s = 0; s < 10; ++s) {
      float angle = 6.2831853f * float(hash(s, 0, 3) % 1000) / 1000.0f;
      float reach = std::min(61.0f, shock * (0.75f + 0.5f * float(hash(s, 1, 3) % 100) / 100.0f));
      for (int k = 0; k < 5; ++k) {
        float rr = reach - float(k) * (0.7f + 1.0f * t);
        int px = int(std::floor(64.0f + std::cos(angle) * rr)), py = int(std::floor(64.0f + std::sin(angle) * rr));
        float v = (shockLight + 0.3f) * (1.0f - float(k) / 5.0f);
        Rgba& p = sheet.at(left + px, top + py);
        p.r = std::min(1.0f, p.r + v);
        p.g = std::min(1.0f, p.g + v * 0.85f);
        p.b = std::min(1.0f, p.b + v * 0.45f);
      }
    }
  }
  return sheet;
}

Picture makeLightSheet() {
  Picture sheet(128, 128, rgb(0, 0, 0));
  // Falloff from the middle (0) to the edge (1): bright core, long soft tail.
  auto falloff = [](float u) {
    float k = std::max(0.0f, 1.0f - u);
    return std::clamp(k * k * 0.85f + std::pow(k, 6.0f) * 0.4f, 0.0f, 1.0f);
  };
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      float dx = x + 0.5f - 32.0f, dy = y + 0.5f - 32.0f;
      float v = falloff(std::sqrt(dx * dx + dy * dy) / 32.0f);
      setLight(sheet, x, y, v, v, v);
      // Wall glows repeat along the wall, so they depend on one axis only.
      float across = falloff(std::fabs(dx) / 32.0f);
      setLight(sheet, 64 + x, y, across, across, across);
      float down = falloff(std::fabs(dy) / 32.0f);
      setLight(sheet, 64 + x, 64 + y, down, down, down);
    }
  return sheet;
}

Picture makeCircleSheet() {
  Picture sheet(256, 256, rgb(0, 0, 0));
  const float outer = 118.0f;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      float dx = x + 0.5f - 128.0f, dy = y + 0.5f - 128.0f;
      float d = std::sqrt(dx * dx + dy * dy);
      float angle = std::atan2(dy, dx);
      float ring = std::max(0.0f, 1.0f - std::fabs(d - outer) / 2.5f);
      float glow = std::exp(-std::fabs(d - outer) / 5.0f) * 0.55f;
      float inner = std::max(0.0f, 1.0f - std::fabs(d - 100.0f) / 1.2f) * 0.55f;
      // Sixteen ticks between the two rings, like a dial.
      float tickPhase = std::fabs(std::remainder(angle * 16.0f / 6.2831853f, 1.0f));
      float tick = (d > 104.0f && d < 112.0f) ? std::max(0.0f, 1.0f - tickPhase * d * 6.2831853f / 16.0f / 1.6f) * 0.8f : 0.0f;
      // A faint haze inside, strongest near the rim.
      float haze = d < outer ? 0.14f * std::pow(d / outer, 3.0f) : 0.0f;
      float v = std::clamp(ring + glow + inner + tick + haze, 0.0f, 1.0f);
      if (d > 127.0f) v *= std::max(0.0f, 128.0f - d);
      setLight(sheet, x, y, v, v, v);
    }
  return sheet;
}

}  // namespace datagen
