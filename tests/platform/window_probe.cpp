// Drives the real window, keyboard and message box for the end-to-end test.
//   window_probe window WIDTH HEIGHT FULLSCREEN [PAUSE_MS]
//       reports events (a dropped file with its path) and key presses,
//       pausing between rounds (a slow frame)
//   window_probe box                              shows a yes/no box, prints the answer
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/message_box.h"
#include "platform/window.h"

namespace {

// Standard output to a pipe is buffered in blocks, so without the flush a test reading it would
// not see the line in time.
void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

// Returns 0 when the window is destroyed or Escape is pressed, 2 when the window can't be created,
// and 3 when 60 s pass without either, so an abandoned probe ends by itself.
int runWindow(int width, int height, bool fullScreen, int pauseMs) {
  platform::Window& w = platform::window();
  if (!w.create("Tomvela", width, height, fullScreen)) return 2;
  w.stopTextInput();
  say("ready");
  const struct {
    platform::Key key;
    const char* name;
  } keys[] = {{platform::Key::Escape, "Escape"}, {platform::Key::F1, "F1"}, {platform::Key::F2, "F2"},
              {platform::Key::F9, "F9"}};
  uint32_t start = platform::clock().milliseconds();
  // The unsigned difference stays right when the counter wraps: from 4294967000 to 704 it gives
  // 1000.
  while (platform::clock().milliseconds() - start < 60000) {
    switch (w.poll()) {
      case platform::WindowEvent::Destroy:
        say("destroy");
        return 0;
      case platform::WindowEvent::Activate:
        say("activate");
        // Goes back to the outer loop, not just out of the switch, so waiting events are drained
        // first; keys are queried and the pause taken only once poll reports None.
        continue;
      case platform::WindowEvent::Deactivate:
        say("deactivate");
        continue;
      case platform::WindowEvent::FileDropped:
        std::printf("drop %s\n", w.droppedFile().c_str());
        std::fflush(stdout);
        continue;
      case platform::WindowEvent::None:
        break;
    }
    for (const auto& k : keys) {
      // A key held over several rounds can print its line in each of them.
      if (platform::keyboard().query(k.key)) {
        std::printf("key %s\n", k.name);
        std::fflush(stdout);
        if (k.key == platform::Key::Escape) return 0;
      }
    }
    platform::clock().sleep(pauseMs);
  }
  return 3;
}

int runBox() {
  platform::BoxAnswer a = platform::messageBox().show("送信しますか？", "pelmora-probe",
                                                     platform::BoxButtons::YesNo, nullptr);
  // Any answer other than Yes or No prints as ok.
  say(a == platform::BoxAnswer::Yes ? "yes" : a == platform::BoxAnswer::No ? "no" : "ok");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the first accessor call, since those answer from the installed table.
  platform::install(platform::realBackend());
  // Numbers go through atoi, so text that is not a number counts as 0: FULLSCREEN "0" or "no" both
  // mean windowed. Without PAUSE_MS the pause is 5 ms.
  if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "window") == 0)
    return runWindow(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]) != 0,
                     argc == 6 ? std::atoi(argv[5]) : 5);
  if (argc == 2 && std::strcmp(argv[1], "box") == 0) return runBox();
  std::fprintf(stderr, "usage: window_probe window W H FULLSCREEN [PAUSE_MS] | box\n");
  return 1;
}
