// Asks a top-level window to close the way a window manager's close button does: the
// WM_DELETE_WINDOW message of the ICCCM, sent to every mapped top-level window titled `title`.
//   close_window <title>     exits 0 when at least one window was asked, 1 otherwise

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace {

bool titled(Display* display, Window window, const char* title) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) == 0 || name == nullptr) return false;
  const bool same = std::strcmp(name, title) == 0;
  XFree(name);
  return same;
}

int ask_to_close(Display* display, Window parent, const char* title) {
  Window root, grandparent, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, parent, &root, &grandparent, &children, &count) == 0) return 0;
  int asked = 0;
  for (unsigned i = 0; i < count; ++i) {
    if (titled(display, children[i], title)) {
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = children[i];
      event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
      event.xclient.data.l[1] = CurrentTime;
      XSendEvent(display, children[i], False, NoEventMask, &event);
      ++asked;
    } else {
      asked += ask_to_close(display, children[i], title);
    }
  }
  if (children != nullptr) XFree(children);
  return asked;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 2;
  // Windows may go while the tree is walked; an error about one that went is no failure.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const int asked = ask_to_close(display, DefaultRootWindow(display), argv[1]);
  XCloseDisplay(display);
  return asked > 0 ? 0 : 1;
}
