// The draw list of a worst-case play frame, rendered by our software device
// and, on the same list, by SDL2's own software renderer into a 640 x 480
// surface, in alternating rounds: milliseconds per frame for both (medians
// of the rounds) and the median of the rounds' ratios. Then the same frame
// with each grid line once, which is what the game sends.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/render_device.h"

namespace {

using platform::DeviceTexture;
using platform::ScreenVertex;

// The order matters: each value is used as an index into the sheets, textures, widths and heights
// arrays that main fills.
enum class Sheet { Chara, Light, Font };

// One flat record for every kind of step, so that both renderers walk the same vector. Which
// fields count depends on kind: Blend reads only additive, Line only the ends and the colour.
struct Op {
  enum Kind { Clear, Blend, Quad, Sprite, Line } kind;
  bool additive = false;
  Sheet sheet = Sheet::Chara;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // screen corners, or line ends
  // Texel rectangle in the sheet; right and bottom lie one past the last texel.
  int left = 0, top = 0, right = 0, bottom = 0;
  uint32_t colour = 0xFFFFFFFF;
};

struct DrawList {
  std::vector<Op> ops;
  void clear() { ops.push_back({Op::Clear}); }
  void blend(bool additive) {
    Op o{Op::Blend};
    o.additive = additive;
    ops.push_back(o);
  }
  // The screen size follows from the texel rectangle: 64 texels at scale 2 cover 128 pixels. One
  // scale serves both axes, so an uneven stretch has to be set on the op afterwards.
  void image(Sheet s, float x, float y, float scale, int l, int t, int r, int b, uint32_t c,
             bool sprite = false) {
    Op o{sprite ? Op::Sprite : Op::Quad};
    o.sheet = s;
    o.x0 = x;
    o.y0 = y;
    o.x1 = x + float(r - l) * scale;
    o.y1 = y + float(b - t) * scale;
    o.left = l, o.top = t, o.right = r, o.bottom = b;
    o.colour = c;
    ops.push_back(o);
  }
  // Leaves normal blending behind, so whatever is added next need not reset it. Each glow costs
  // two blend changes besides its image.
  void glow(Sheet s, float x, float y, float scale, int l, int t, int r, int b, uint32_t c) {
    blend(true);
    image(s, x, y, scale, l, t, r, b, c);
    blend(false);
  }
  void line(float x0, float y0, float x1, float y1, uint32_t c) {
    Op o{Op::Line};
    o.x0 = x0, o.y0 = y0, o.x1 = x1, o.y1 = y1;
    o.colour = c;
    ops.push_back(o);
  }
  void text(float x, float y, int chars, uint32_t c) {
    for (int i = 0; i < chars; ++i) {
      // Steps through the 26 glyph columns without a repeat, as 7 and 26 share no factor.
      // Character 4 gives 28 % 26 = 2, so texels 18 to 26 of the row at 64.
      const int col = (i * 7) % 26;
      image(Sheet::Font, x + 8.0f * float(i), y, 1, 9 * col, 64, 9 * col + 8, 72, c);
    }
  }
};

// The frame: every cell's four background lines, 72 heated targets with
// glow spots and highlights, a 50-spot trail, four walls with their glows,
// the gauge and its glow, 40 exploding targets' popups (two lines each, in
// colour and in white), fever digits, and the fade's two full-screen layers.
// Most grid lines are the same line of many cells; the game sends each of
// them once, at its last place in the cell order (opaque lines over each
// other show the one drawn last), which eachLineOnce draws too. The rule is
// written out here because this file also builds against older trees,
// which have no background_grid.h, and links no game code.
DrawList worstFrame(bool eachLineOnce) {
  DrawList d;
  d.clear();
  d.blend(false);
  const int s = 40;
  // Kept apart from d so that repeats can be looked for among grid lines alone before they are
  // copied over.
  DrawList grid;
  // 20 by 18 cells give 1,440 lines. The first and third depend only on i and the other two only
  // on j, so just 2 * 20 + 2 * 18 = 76 differ. The range runs past the screen on all sides, so
  // some lines lie wholly outside it.
  for (int i = -6; i <= 13; ++i)
    for (int j = -6; j <= 11; ++j) {
      const float X = 64.0f * float(i), Y = 64.0f * float(j);
      grid.line(X + s, 0, X + s, 480, 0xFF002040);
      grid.line(0, Y + s, 640, Y + s, 0xFF004020);
      grid.line(X + 2 * s, 0, X + 2 * s + 64, 480, 0xFF002040);
      grid.line(0, Y + 2 * s, 640, Y + 2 * s + 64, 0xFF004020);
    }
  // Exact float comparison works here because equal lines come from the same sums on whole
  // numbers.
  auto same = [](const Op& a, const Op& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 && a.colour == b.colour;
  };
  for (size_t k = 0; k < grid.ops.size(); ++k) {
    const Op& o = grid.ops[k];
    // Searches only the ops after k, so the last of several equal lines is the one kept. The
    // search is quadratic, but the lists are built before any timing starts.
    if (eachLineOnce && std::any_of(grid.ops.begin() + std::ptrdiff_t(k) + 1, grid.ops.end(),
                                    [&](const Op& later) { return same(o, later); }))
      continue;
    d.ops.push_back(o);
  }
  for (int t = 0; t < 72; ++t) {
    // Fixed arithmetic scatters the targets the same way on every run, so figures can be compared.
    // Target 7 lands at 679 % 600 = 79 and 371; the remainders keep each 32-pixel image on the
    // screen.
    const float x = float((t * 97) % 600), y = float((t * 53) % 440);
    d.image(Sheet::Chara, x, y, 1, 0, 0, 32, 32, 0xFFC0C0C0);
    // 64 texels at scale 2 make 128 pixels; starting 48 before the target puts the spot's centre
    // at x + 16, the middle of the 32-pixel image.
    d.glow(Sheet::Light, x - 48, y - 48, 2.0f, 0, 0, 64, 64, 0xFF808080);
    d.glow(Sheet::Chara, x, y, 1, 32, 0, 64, 32, 0xFF606060);
  }
  for (int i = 0; i < 50; ++i)
    d.glow(Sheet::Light, 300.0f + 3.0f * float(i) - 24, 200.0f + 2.0f * float(i) - 24, 1, 0, 0,
           64, 64, 0xFFFF8040);
  const float walls[4][4] = {{16, 0, 16, 480}, {0, 16, 640, 16}, {624, 0, 624, 480},
                             {0, 440, 640, 440}};
  for (const auto& w : walls) {
    d.line(w[0], w[1], w[2], w[3], 0xFF00FF7F);
    // Equal y at both ends means a horizontal wall: ten 64-pixel tiles cover its 640 pixels. A
    // vertical one takes eight, 512 pixels for a height of 480. The offset of 32 centres the tiles
    // on the line.
    if (w[1] == w[3]) {
      for (int i = 0; i < 10; ++i)
        d.glow(Sheet::Light, w[0] + 64.0f * float(i), w[1] - 32, 1, 64, 64, 128, 128, 0xFF008040);
    } else {
      for (int i = 0; i < 8; ++i)
        d.glow(Sheet::Light, w[0] - 32, w[1] + 64.0f * float(i), 1, 64, 0, 128, 64, 0xFF008040);
    }
  }
  for (int y = 467; y <= 469; ++y) d.line(0, float(y), 640, float(y), 0xFF007FFF);
  for (int j = 0; j < 10; ++j)
    d.glow(Sheet::Light, 64.0f * float(j), 436, 1, 64, 64, 128, 128, 0xFF0000FF);
  for (int p = 0; p < 40; ++p) {
    const float x = float((p * 131) % 560), y = float(20 + (p * 71) % 420);
    // The coloured copy goes first, one pixel right and down, so the white text lies over it.
    d.text(x + 1, y - 8, 10, 0xFFFF7F00);
    d.text(x, y - 9, 10, 0xFFFFFFFF);
    d.text(x + 1, y + 1, 9, 0xFF007FFF);
    d.text(x, y, 9, 0xFFFFFFFF);
  }
  for (int k = 0; k < 2; ++k)
    d.image(Sheet::Font, 80.0f * float(k) + 20, 320, 2.5f, 32 * k, 256, 32 * k + 32, 320,
            0xFFE0C0A0);
  // A single texel stretched over the screen. The corner is overwritten on the next line because
  // image() would make it square; renderOurs then recovers scales of 640 and 480 from it.
  d.image(Sheet::Chara, 0, 0, 1, 15, 15, 16, 16, 0x80000000, true);
  d.ops.back().x1 = 640, d.ops.back().y1 = 480;
  // The second layer stays square, 640 by 640, so its lowest 160 rows fall below the screen.
  d.image(Sheet::Chara, 0, 0, 640.0f, 15, 15, 16, 16, 0x80000000);
  return d;
}

// Sheets with soft edges and partial alpha, like the game's.
std::unique_ptr<DeviceTexture> makeSheet(Sheet s) {
  const int w = s == Sheet::Font ? 512 : s == Sheet::Light ? 128 : 64;
  const int h = s == Sheet::Font ? 512 : s == Sheet::Light ? 128 : 64;
  auto t = std::make_unique<DeviceTexture>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t v;
      if (s == Sheet::Light) {
        // The remainder repeats the spot in each 64-texel tile. Brightness drops by 8 per texel
        // from the centre and reaches 0 at about 32, so the tile edges add nearly nothing.
        const float dx = float(x % 64) - 31.5f, dy = float(y % 64) - 31.5f;
        const int g = std::max(0, 255 - int(std::sqrt(dx * dx + dy * dy) * 8));
        v = 0xFF000000u | uint32_t(g) << 16 | uint32_t(g) << 8 | uint32_t(g);
      } else if (s == Sheet::Font) {
        v = ((x * 5 + y * 3) % 7 < 3) ? 0xFFFFFFFF : 0;
      } else {
        const float dx = float(x % 32) - 15.5f, dy = float(y % 32) - 15.5f;
        // An opaque disc of radius about 14 in each 32-texel tile, with quarter alpha around it,
        // so that drawing meets both full and partial coverage.
        v = dx * dx + dy * dy < 200 ? 0xFFFFFFFF : 0x40FFFFFF;
      }
      t->texels()[y * w + x] = v;
    }
  return t;
}

// Milliseconds per frame of a batch of frames.
double msPerFrame(int frames, auto&& renderOne) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) renderOne();
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  return took.count() / frames;
}

// Works on a copy, so the caller's rounds keep their order. The vector must not be empty; nine
// rounds give element 4 after sorting.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void renderOurs(platform::RenderDevice& dev, const DrawList& list, DeviceTexture* const* sheets) {
  dev.beginScene();
  for (const Op& o : list.ops) {
    DeviceTexture* t = sheets[int(o.sheet)];
    switch (o.kind) {
      case Op::Clear: dev.clear(0xFF000000); break;
      case Op::Blend:
        // Stays in force for the ops that follow until the next Blend, so the list's order is part
        // of the picture.
        dev.setBlend(o.additive ? platform::DEVICE_BLEND_ONE : platform::DEVICE_BLEND_SRCALPHA,
                     o.additive ? platform::DEVICE_BLEND_ONE : platform::DEVICE_BLEND_INVSRCALPHA);
        break;
      case Op::Quad: {
        const float W = float(t->width()), H = float(t->height());
        const float u0 = float(o.left) / W, u1 = float(o.right) / W;
        const float v0 = float(o.top) / H, v1 = float(o.bottom) / H;
        const ScreenVertex q[4] = {{o.x0, o.y0, 0, 1, o.colour, u0, v0},
                                   {o.x1, o.y0, 0, 1, o.colour, u1, v0},
                                   {o.x1, o.y1, 0, 1, o.colour, u1, v1},
                                   {o.x0, o.y1, 0, 1, o.colour, u0, v1}};
        dev.setTexture(t);
        dev.drawTriangleFan(q, 4);
        break;
      }
      case Op::Sprite:
        // The op stores corners, not scales, so they are worked out again here; an empty texel
        // rectangle would divide by zero.
        dev.drawSprite(t, {o.left, o.top, o.right, o.bottom}, (o.x1 - o.x0) / float(o.right - o.left),
                       (o.y1 - o.y0) / float(o.bottom - o.top), 0, 0, 0, o.x0, o.y0, o.colour);
        break;
      case Op::Line: {
        const ScreenVertex l[2] = {{o.x0, o.y0, 0, 1, o.colour, 0, 1},
                                   {o.x1, o.y1, 0, 1, o.colour, 0, 1}};
        dev.setTexture(nullptr);
        dev.drawLineList(l, 2);
        break;
      }
    }
  }
  dev.endScene();
}

SDL_Color sdlColour(uint32_t c) {
  // Unpacks ARGB, alpha in the top byte: 0xFFFF7F00 becomes red 255, green 127, blue 0, alpha 255.
  return SDL_Color{Uint8(c >> 16), Uint8(c >> 8), Uint8(c), Uint8(c >> 24)};
}

// SDL's additive mode weights the source by its alpha; the cost is the same.
void renderSdl(SDL_Renderer* r, const DrawList& list, SDL_Texture* const* sheets,
               const int* widths, const int* heights) {
  // SDL keeps the blend mode per texture and for line drawing separately, so the list's mode is
  // remembered here and applied at each draw.
  bool additive = false;
  static const int indices[6] = {0, 1, 2, 0, 2, 3};
  for (const Op& o : list.ops) {
    SDL_Texture* t = sheets[int(o.sheet)];
    switch (o.kind) {
      case Op::Clear:
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        break;
      case Op::Blend: additive = o.additive; break;
      case Op::Quad:
      case Op::Sprite: {
        // Set before every draw because one sheet serves both modes. A sprite is blended normally
        // whatever the current mode.
        SDL_SetTextureBlendMode(t, additive && o.kind == Op::Quad ? SDL_BLENDMODE_ADD
                                                                 : SDL_BLENDMODE_BLEND);
        const float W = float(widths[int(o.sheet)]), H = float(heights[int(o.sheet)]);
        const float u0 = float(o.left) / W, u1 = float(o.right) / W;
        const float v0 = float(o.top) / H, v1 = float(o.bottom) / H;
        const SDL_Color c = sdlColour(o.colour);
        const SDL_Vertex v[4] = {{{o.x0, o.y0}, c, {u0, v0}},
                                 {{o.x1, o.y0}, c, {u1, v0}},
                                 {{o.x1, o.y1}, c, {u1, v1}},
                                 {{o.x0, o.y1}, c, {u0, v1}}};
        SDL_RenderGeometry(r, t, v, 4, indices, 6);
        break;
      }
      case Op::Line: {
        const SDL_Color c = sdlColour(o.colour);
        SDL_SetRenderDrawBlendMode(r, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
        SDL_RenderDrawLineF(r, o.x0, o.y0, o.x1, o.y1);
        break;
      }
    }
  }
  // SDL may queue draw calls; flushing makes it carry them out inside the timed batch.
  SDL_RenderFlush(r);
}

}  // namespace

int main() {
  const DrawList lists[2] = {worstFrame(false), worstFrame(true)};
  // Same order as Sheet. The owners must outlive the plain pointers taken from them below.
  std::unique_ptr<DeviceTexture> owned[3] = {makeSheet(Sheet::Chara), makeSheet(Sheet::Light),
                                             makeSheet(Sheet::Font)};
  DeviceTexture* sheets[3] = {owned[0].get(), owned[1].get(), owned[2].get()};

  platform::RenderDevice device;
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "no SDL software renderer: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Texture* textures[3];
  int widths[3], heights[3];
  for (int i = 0; i < 3; ++i) {
    widths[i] = sheets[i]->width();
    heights[i] = sheets[i]->height();
    textures[i] = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                    widths[i], heights[i]);
    // The last argument is the row length in bytes, four per texel: 512 for the 128-wide sheet.
    SDL_UpdateTexture(textures[i], nullptr, sheets[i]->texels(), widths[i] * 4);
    SDL_SetTextureScaleMode(textures[i], SDL_ScaleModeNearest);
  }
  struct Figures {
    double ours, sdl, ratio;
  };
  auto measure = [&](const DrawList& list) {
    auto ourFrame = [&] { renderOurs(device, list, sheets); };
    auto sdlFrame = [&] { renderSdl(renderer, list, textures, widths, heights); };
    // Untimed warm-up: these results are dropped, so first-use costs stay out of the rounds.
    msPerFrame(10, ourFrame);
    msPerFrame(3, sdlFrame);
    // Rounds alternate between the two, so a change in the machine's load
    // falls on both alike; each figure is the median of its rounds.
    std::vector<double> oursRuns, sdlRuns, ratios;
    for (int round = 0; round < 9; ++round) {
      // The batch sizes differ, yet the figures compare directly, since msPerFrame divides by the
      // count.
      oursRuns.push_back(msPerFrame(40, ourFrame));
      sdlRuns.push_back(msPerFrame(8, sdlFrame));
      // Taken within one round, so both halves saw similar load; the median of these can differ
      // from the ratio of the two medians.
      ratios.push_back(sdlRuns.back() / oursRuns.back());
    }
    return Figures{median(oursRuns), median(sdlRuns), median(ratios)};
  };
  Figures figures[2];
  for (int i = 0; i < 2; ++i) {
    figures[i] = measure(lists[i]);
    size_t quads = 0, lines = 0;
    // Both lists hold 1,836 images; the lines drop from 1,447 to 83, seven of them from the walls
    // and the gauge.
    for (const Op& o : lists[i].ops) {
      quads += o.kind == Op::Quad || o.kind == Op::Sprite;
      lines += o.kind == Op::Line;
    }
    std::printf("draw list %d: %zu images, %zu lines\n", i + 1, quads, lines);
  }
  std::printf("BENCH render device: worst-case play frame | %.3f ms | goal: at most 2 ms (0.3x today's)\n",
              figures[0].ours);
  std::printf("BENCH SDL2 software renderer: same frame | %.3f ms | goal: none (the yardstick)\n",
              figures[0].sdl);
  std::printf("BENCH render device speed-up over SDL2 software | %.2f x | goal: at least 15 x\n",
              figures[0].ratio);
  std::printf("BENCH render device: that frame with each grid line once, as the game sends it | %.3f ms | goal: none (what a play costs)\n",
              figures[1].ours);
  std::printf("BENCH SDL2 software renderer: that frame with each grid line once | %.3f ms | goal: none (the yardstick)\n",
              figures[1].sdl);
  // Textures go before the renderer they belong to, and the surface last, as the renderer draws
  // into it.
  for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
  return 0;
}
