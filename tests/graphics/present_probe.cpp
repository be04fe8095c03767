// Shows a known picture through the real display for the end-to-end test.
//   present_probe WIDTH HEIGHT FULLSCREEN VSYNC_WAIT HARD_TL SHAKE_DX SHAKE_DY
// Prints "code N" (the set-up result) and "paces 0|1", then presents the
// picture (left half red, right half blue) until killed or 20 s have passed.
#include <cstdio>
#include <cstdlib>

#include "game/graphics/graphics.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/render_device.h"
#include "platform/window.h"

int main(int argc, char** argv) {
  platform::install(platform::realBackend());
  if (argc != 8) return 64;
  int v[7];
  for (int i = 0; i < 7; ++i) v[i] = std::atoi(argv[i + 1]);
  DisplaySettings s;
  s.width = v[0];
  s.height = v[1];
  s.fullScreen = v[2];
  s.vsyncWait = v[3];
  s.hardTl = v[4];
  platform::Window& w = platform::window();
  if (!w.create("Tomvela", s.width, s.height, s.fullScreen != 0)) return 2;
  graphics = new Graphics;
  const int code = graphics->init(w.handle(), s);
  std::printf("code %d\npaces %d\n", code, graphics->vsyncPaces() ? 1 : 0);
  std::fflush(stdout);
  if (code != 0) return 0;

  platform::DeviceTexture texel(1, 1);
  texel.texels()[0] = 0xFFFFFFFF;
  graphics->applyFrameStates();
  graphics->clear(CLEAR_TARGET_AND_DEPTH, 0xFF000000);
  graphics->beginScene();
  graphics->drawImageEx(0, 0, 320.0f, 0.0f, Rect{0, 0, 1, 1}, &texel, 0xFFFF0000, true);
  graphics->drawImageEx(320, 0, 320.0f, 0.0f, Rect{0, 0, 1, 1}, &texel, 0xFF0000FF, true);
  graphics->endScene();
  const Rect destination{v[5], v[6], s.width + v[5], s.height + v[6]};
  const uint32_t start = platform::clock().milliseconds();
  bool said = false;
  while (platform::clock().milliseconds() - start < 20000) {
    if (w.poll() == platform::WindowEvent::Destroy) break;
    graphics->present(Rect{0, 0, 640, 480}, destination);
    if (!said) std::printf("ready\n"), std::fflush(stdout), said = true;
    platform::clock().sleep(15);
  }
  delete graphics;
  return 0;
}
