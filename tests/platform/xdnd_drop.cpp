// Drops a file on an X window as a file manager does (the XDND protocol,
// version 5, offering text/uri-list), for the end-to-end tests:
//   xdnd_drop WINDOW_ID PATH
// Exits 0 once the window has taken the drop and said it is finished, 1 when
// it refuses the file or does not answer within 5 s.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/select.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

Display* display = nullptr;
Window source = 0, target = 0;

Atom atom(const char* name) { return XInternAtom(display, name, False); }

// The path as a file: URI, every byte outside the unreserved set and '/'
// percent-encoded.
std::string fileUri(const std::string& path) {
  std::string uri = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::strchr("/-._~", c)) {
      uri += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  return uri + "\r\n";
}

void sendMessage(const char* type, long l1, long l2, long l3, long l4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.display = display;
  e.xclient.window = target;
  e.xclient.message_type = atom(type);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(source);
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(display, target, False, NoEventMask, &e);
  XFlush(display);
}

// The next event within the time left; false when none came.
bool nextEvent(XEvent& e, int& msLeft) {
  while (!XPending(display)) {
    if (msLeft <= 0) return false;
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(ConnectionNumber(display), &fds);
    timeval wait{0, 50000};
    select(ConnectionNumber(display) + 1, &fds, nullptr, nullptr, &wait);
    msLeft -= 50;
  }
  XNextEvent(display, &e);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: xdnd_drop WINDOW_ID PATH\n");
    return 2;
  }
  display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "xdnd_drop: no X display\n");
    return 2;
  }
  target = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  const std::string list = fileUri(argv[2]);
  source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, atom("XdndSelection"), source, CurrentTime);

  // The window must say it takes drops, and which protocol version.
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* value = nullptr;
  if (XGetWindowProperty(display, target, atom("XdndAware"), 0, 1, False, AnyPropertyType, &type,
                         &format, &count, &after, &value) != Success ||
      count == 0) {
    std::fprintf(stderr, "xdnd_drop: the window does not take drops\n");
    return 1;
  }
  const long version = std::min(5L, static_cast<long>(*reinterpret_cast<unsigned long*>(value)));
  XFree(value);

  // Over the window's middle, offering a list of files to copy.
  XWindowAttributes attributes;
  XGetWindowAttributes(display, target, &attributes);
  int rootX = 0, rootY = 0;
  Window child;
  XTranslateCoordinates(display, target, DefaultRootWindow(display), attributes.width / 2,
                        attributes.height / 2, &rootX, &rootY, &child);
  sendMessage("XdndEnter", version << 24, static_cast<long>(atom("text/uri-list")), 0, 0);
  sendMessage("XdndPosition", 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime,
              static_cast<long>(atom("XdndActionCopy")));

  int msLeft = 5000;
  bool dropped = false;
  XEvent e;
  while (nextEvent(e, msLeft)) {
    if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus")) {
      if (!(e.xclient.data.l[1] & 1)) {
        std::fprintf(stderr, "xdnd_drop: the window refuses the file\n");
        sendMessage("XdndLeave", 0, 0, 0, 0);
        return 1;
      }
      if (!dropped) {
        sendMessage("XdndDrop", 0, CurrentTime, 0, 0);
        dropped = true;
      }
    } else if (e.type == SelectionRequest) {
      // The window asks for the list: written on its property, then told.
      XSelectionRequestEvent& r = e.xselectionrequest;
      XChangeProperty(display, r.requestor, r.property, r.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(list.data()),
                      static_cast<int>(list.size()));
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.display = display;
      reply.xselection.requestor = r.requestor;
      reply.xselection.selection = r.selection;
      reply.xselection.target = r.target;
      reply.xselection.property = r.property;
      reply.xselection.time = r.time;
      XSendEvent(display, r.requestor, False, NoEventMask, &reply);
      XFlush(display);
    } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) {
      XCloseDisplay(display);
      return 0;
    }
  }
  std::fprintf(stderr, "xdnd_drop: no answer from the window\n");
  return 1;
}
