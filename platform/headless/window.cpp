/*
 * Keeps the window's state in plain fields that a test sets or inspects, and hands out scripted
 * events one per poll.
 */
#include "platform/headless/window.h"

namespace platform {

bool HeadlessWindow::create(const std::string& t, int w, int h, bool f) {
  created = true;
  title = t;
  width = w;
  height = h;
  fullScreen = f;
  return true;
}
WindowEvent HeadlessWindow::poll() {
  if (events.empty()) return WindowEvent::None;
  WindowEvent e = events.front();
  events.pop_front();
  // The path moves to lastDrop together with its event, so droppedFile gives the latest drop; with
  // no path queued the previous one stays.
  if (e == WindowEvent::FileDropped && !droppedFiles.empty()) {
    lastDrop = droppedFiles.front();
    droppedFiles.pop_front();
  }
  return e;
}
void HeadlessWindow::showCursor(bool s) { cursorShown = s; }
void HeadlessWindow::stopTextInput() { textInputStopped = true; }
// Any non-null pointer serves as the handle; it is null until create has run.
void* HeadlessWindow::handle() { return created ? this : nullptr; }
bool HeadlessWindow::isActive() { return active; }
std::string HeadlessWindow::droppedFile() { return lastDrop; }
bool HeadlessWindow::endAsked() { return askedToEnd; }

HeadlessWindow& headlessWindow() {
  static HeadlessWindow w;
  return w;
}

}  // namespace platform
