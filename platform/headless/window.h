// The recording game window of the tests and the replay checker.
#pragma once
#include <deque>
#include <string>

#include "platform/window.h"

namespace platform {

class HeadlessWindow : public Window {
 public:
  bool create(const std::string& title, int width, int height, bool fullScreen) override;
  WindowEvent poll() override;
  void showCursor(bool show) override;
  void stopTextInput() override;
  void* handle() override;
  bool isActive() override;
  std::string droppedFile() override;
  bool endAsked() override;
  bool created = false;
  std::string title;
  int width = 0, height = 0;
  bool fullScreen = false;
  bool cursorShown = true;
  bool textInputStopped = false;
  bool active = true;
  bool askedToEnd = false;  // what endAsked returns
  std::deque<WindowEvent> events;  // what poll returns, front first
  // The files of the FileDropped events in events, front first.
  std::deque<std::string> droppedFiles;
  std::string lastDrop;
};

HeadlessWindow& headlessWindow();

}  // namespace platform
