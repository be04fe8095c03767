// The game window and its event pump.
#pragma once
#include <deque>
#include <string>

namespace platform {

// FileDropped: a file was dropped on the window; droppedFile() names it.
enum class WindowEvent { None, Destroy, Activate, Deactivate, FileDropped };

class Window {
 public:
  virtual ~Window() = default;
  // Creates a non-resizable window whose client area is width x height
  // (full screen: the whole display at that size). False on failure.
  virtual bool create(const std::string& title, int width, int height, bool fullScreen) = 0;
  // One event per call, without blocking; None when the queue is empty.
  virtual WindowEvent poll() = 0;
  virtual void showCursor(bool show) = 0;
  virtual void stopTextInput() = 0;
  // Opaque handle of the window, null before create.
  virtual void* handle() = 0;
  virtual bool isActive() = 0;
  // The path (UTF-8) of the file of the last FileDropped event.
  virtual std::string droppedFile() = 0;
  // True once the program has been asked to end (a signal): for loops that
  // wait without polling the events, so they stop waiting.
  virtual bool endAsked() = 0;
};

Window& window();

}  // namespace platform
