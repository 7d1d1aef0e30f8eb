// What the driver (harness.mjs) asks of the X server about a top-level window titled <title>:
//
//   x_window close <title>   asks it to close the way a window manager's close button does (the
//                            ICCCM's WM_DELETE_WINDOW message); exits 0 when a window was asked,
//                            1 when none has that title
//   x_window mapped <title>  waits until such a window is mapped and prints the time of that, in
//                            milliseconds since the epoch
//   x_window minimize <title>
//                            does a window manager's part in minimising such a window, until it
//                            is ended: when the window asks to be iconified (the ICCCM's
//                            WM_CHANGE_STATE message), it is unmapped and marked iconic
//                            (WM_STATE); mapping it again is the window's own part

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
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

// Receives the events of the root window's children from here on, and says so.
void watch_root(Display* display) {
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  std::puts("watching");
  std::fflush(stdout);
}

void wait_until_mapped(Display* display, const char* title) {
  watch_root(display);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify && titled(display, event.xmap.window, title)) break;
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::printf("%lld\n", static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
}

void minimize_on_request(Display* display, const char* title) {
  const Atom change_state = XInternAtom(display, "WM_CHANGE_STATE", False);
  const Atom wm_state = XInternAtom(display, "WM_STATE", False);
  watch_root(display);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != ClientMessage || event.xclient.message_type != change_state ||
        event.xclient.data.l[0] != IconicState || !titled(display, event.xclient.window, title)) {
      continue;
    }
    const long state[2] = {IconicState, None};
    XChangeProperty(display, event.xclient.window, wm_state, wm_state, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(state), 2);
    XUnmapWindow(display, event.xclient.window);
    XFlush(display);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 2;
  // Windows may go while they are looked at; an error about one that went is no failure.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  int status = 2;
  if (std::strcmp(argv[1], "close") == 0) {
    status = ask_to_close(display, DefaultRootWindow(display), argv[2]) > 0 ? 0 : 1;
  } else if (std::strcmp(argv[1], "mapped") == 0) {
    wait_until_mapped(display, argv[2]);
    status = 0;
  } else if (std::strcmp(argv[1], "minimize") == 0) {
    minimize_on_request(display, argv[2]);
  }
  XCloseDisplay(display);
  return status;
}
