// Reads the real mouse through Input for a while and prints what the game
// saw in total, for the end-to-end mouse check.
//   mouse_probe SECONDS [MS]   reads every MS milliseconds (16 unless given); prints "moved DX DY left L right R away A" at the end
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "game/input/input.h"
#include "platform/render_device.h"
#include "platform/window.h"

int main(int argc, char** argv) {
  platform::install(platform::realBackend());
  double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  const int gapMs = argc > 2 ? std::atoi(argv[2]) : 16;
  platform::Window& window = platform::window();
  if (!window.create("mouse probe", 320, 240, false)) {
    std::fprintf(stderr, "mouse_probe: no window\n");
    return 1;
  }
  Input in;
  if (in.init(window.handle(), nullptr, 1) != 0) {
    std::fprintf(stderr, "mouse_probe: no mouse\n");
    return 1;
  }
  // A grey picture on every turn: a Wayland window shows only once it has one.
  platform::DisplayRequest request;
  std::unique_ptr<platform::Presenter> presenter;
  platform::openDisplay(request, presenter);
  const std::vector<uint32_t> grey(size_t(platform::SCREEN_WIDTH) * platform::SCREEN_HEIGHT, 0xFF808080u);
  std::printf("ready\n");
  std::fflush(stdout);
  long dx = 0, dy = 0;
  int left = 0, right = 0, away = 0;
  bool wasLeft = false;
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    while (window.poll() != platform::WindowEvent::None) {
    }
    if (presenter) presenter->present(grey.data(), {0, 0, platform::SCREEN_WIDTH, platform::SCREEN_HEIGHT}, {0, 0, 320, 240});
    in.update();
    dx += in.query(MOUSE_DX);
    dy += in.query(MOUSE_DY);
    bool l = in.query(MOUSE_LEFT) != 0;
    if (l && !wasLeft) ++left;
    wasLeft = l;
    if (in.query(MOUSE_RIGHT)) right = 1;
    if (!window.isActive()) away = 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
  }
  std::printf("moved %ld %ld left %d right %d away %d\n", dx, dy, left, right, away);
  return 0;
}
