// The game's icon, drawn at any size from one 128-unit design (the same one
// as dist/tomvela.svg): the dark field with its grid, a target with its
// ring, the ball on its spring with the hook, and the blue gauge. Each pixel
// is the mean of 8 x 8 samples, so edges are smooth at 48 px as at 256 px.
#include <algorithm>
#include <cmath>

#include "assets/icon.h"

namespace datagen {
namespace {

struct Point {
  float x, y;
};

float distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool inDisc(Point p, Point centre, float radius) { return distance(p, centre) <= radius; }

bool onRing(Point p, Point centre, float radius, float width) {
  return std::fabs(distance(p, centre) - radius) <= width / 2;
}

bool onSegment(Point p, Point a, Point b, float width) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return distance(p, {a.x + t * dx, a.y + t * dy}) <= width / 2;
}

// Inside the 128-unit square with corners rounded by 20 units.
bool inTile(Point p) {
  if (p.x < 0 || p.y < 0 || p.x > 128 || p.y > 128) return false;
  const float cx = std::clamp(p.x, 20.0f, 108.0f), cy = std::clamp(p.y, 20.0f, 108.0f);
  return distance(p, {cx, cy}) <= 20.0f;
}

Rgba hex(unsigned v) { return rgb((v >> 16 & 0xFF) / 255.0f, (v >> 8 & 0xFF) / 255.0f, (v & 0xFF) / 255.0f); }

// The design's colour at one point, painted back to front; clear outside.
Rgba colourAt(Point p) {
  if (!inTile(p)) return {};
  Rgba c = hex(0x000000);
  for (float line : {40.0f, 88.0f})
    if (std::fabs(p.y - line) <= 1.5f || std::fabs(p.x - line) <= 1.5f) c = hex(0x204020);
  if (inDisc(p, {92, 36}, 15)) c = hex(0xC0C0C0);
  if (onRing(p, {92, 36}, 22, 3)) c = hex(0xFF6060);
  if (inDisc(p, {36, 90}, 12)) c = hex(0xC04040);
  if (onSegment(p, {36, 90}, {70, 62}, 3)) c = hex(0xFFFFFF);
  if (inDisc(p, {48, 92}, 7)) c = hex(0xFF2020);
  if (onRing(p, {70, 62}, 6, 2)) c = hex(0xFFFFFF);
  if (p.x <= 84 && p.y >= 112 && p.y <= 117) c = hex(0x007FFF);
  return c;
}

}  // namespace

Picture makeIcon(int size) {
  constexpr int kSamples = 8;
  Picture icon(size, size);
  const float unit = 128.0f / float(size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Colours are summed weighted by their coverage, so a clear sample
      // thins the edge instead of darkening it.
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const Point p{(float(x) + (float(sx) + 0.5f) / kSamples) * unit,
                        (float(y) + (float(sy) + 0.5f) / kSamples) * unit};
          const Rgba c = colourAt(p);
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      if (a > 0) icon.at(x, y) = rgb(r / a, g / a, b / a, a / (kSamples * kSamples));
    }
  return icon;
}

}  // namespace datagen
