/*
 * Runs Xlib calls on the X11 window behind an SDL window: mapping it and waiting for the map,
 * shaping, checking EWMH features, handing a move to the window manager, asking about the pointer
 * and focus, and reading or changing the iconic state. Every exported function first turns the SDL
 * window into its display and X window through X11Of. When the window is null or SDL is not on
 * X11, that lookup gives an empty pair, and each function returns its neutral result (false, 0 or
 * -1) or does nothing. ShowWindowWithin is the exception: it still calls SDL_ShowWindow. The
 * functions that change server state flush the connection, so the request goes out at once rather
 * than waiting in Xlib's buffer.
 */
#include "toolkit/x11_window_manager.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <poll.h>

#include <algorithm>
#include <cstdint>

#include "platform/clock.h"

namespace {

struct X11Info {
  Display* display = nullptr;
  Window window = 0;
};

// The query needs SDL_VERSION to fill the version first. A null window, a failed query or a
// non-X11 subsystem all give the default X11Info, with a null display and window 0.
X11Info X11Of(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  return {info.info.x11.display, info.info.x11.window};
}

// Asks for a length of one 32-bit unit and accepts only exactly one XA_WINDOW value of format 32;
// anything else gives 0. The returned buffer is freed whether or not the checks pass.
Window WindowProperty(Display* display, Window w, const char* name) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window result = 0;
  if (XGetWindowProperty(display, w, XInternAtom(display, name, False), 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &after, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1) {
    result = *reinterpret_cast<Window*>(data);
  }
  if (data) XFree(data);
  return result;
}

// Predicate for XCheckIfEvent; the XPointer carries the address of the X window to match.
Bool IsMapNotifyOf(Display*, XEvent* event, XPointer window) {
  return event->type == MapNotify && event->xmap.window == *reinterpret_cast<Window*>(window);
}

}  // namespace

// Raises and maps the window, then waits up to timeout_ms (a negative value counts as 0) for its
// MapNotify. On timeout it returns false and SDL_ShowWindow is not called.
bool ShowWindowWithin(SDL_Window* window, int timeout_ms) {
  X11Info x11 = X11Of(window);
  if (x11.display) {
    XMapRaised(x11.display, x11.window);
    XFlush(x11.display);
    // The X server answers in real time, whichever clock the program runs on.
    platform::Clock& clock = platform::RealClock();
    const uint64_t deadline = clock.NowMs() + static_cast<uint64_t>(std::max(timeout_ms, 0));
    XEvent event;
    // The map's notice is taken from the queue, as SDL's own wait would take it.
    while (!XCheckIfEvent(x11.display, &event, IsMapNotifyOf, reinterpret_cast<XPointer>(&x11.window))) {
      const uint64_t now = clock.NowMs();
      if (now >= deadline) return false;
      pollfd readable{ConnectionNumber(x11.display), POLLIN, 0};
      // Sleeps only for the time that is left. For example, with the deadline at 1500 and now at
      // 1200, it waits at most 300 ms before checking the queue again.
      poll(&readable, 1, static_cast<int>(deadline - now));
    }
  }
  // The window is mapped: SDL no longer waits, and does the rest of its showing.
  SDL_ShowWindow(window);
  return true;
}

unsigned long X11WindowOf(SDL_Window* window) { return X11Of(window).window; }

int X11ConnectionOf(SDL_Window* window) {
  Display* display = X11Of(window).display;
  return display ? ConnectionNumber(display) : -1;
}

bool SetWindowShape(SDL_Window* window, const std::vector<ShapeRectangle>& rectangles) {
  const X11Info x11 = X11Of(window);
  int event_base = 0, error_base = 0;
  if (!x11.display || !XShapeQueryExtension(x11.display, &event_base, &error_base)) return false;
  std::vector<XRectangle> shape;
  shape.reserve(rectangles.size());
  for (const ShapeRectangle& r : rectangles) {
    // The values are narrowed to the 16-bit fields of XRectangle.
    shape.push_back({static_cast<short>(r.left), static_cast<short>(r.top), static_cast<unsigned short>(r.width),
                     static_cast<unsigned short>(r.height)});
  }
  // The same rectangles set both the drawn outline and the area that takes input, so clicks
  // outside the shape fall through. YXBanded declares the rectangles sorted by y, then x, in
  // bands, so the caller's list must be in that order.
  for (const int kind : {ShapeBounding, ShapeInput}) {
    XShapeCombineRectangles(x11.display, x11.window, kind, 0, 0, shape.data(), static_cast<int>(shape.size()), ShapeSet,
                            YXBanded);
  }
  return true;
}

bool WindowManagerHas(SDL_Window* window, const char* feature) {
  Display* display = X11Of(window).display;
  if (!display) return false;
  const Window root = DefaultRootWindow(display);
  // A running EWMH manager keeps a check window that names itself.
  const Window check = WindowProperty(display, root, "_NET_SUPPORTING_WM_CHECK");
  // The check window must carry the same property pointing at itself. A stale property left on the
  // root by a manager that has gone fails this test.
  if (!check || WindowProperty(display, check, "_NET_SUPPORTING_WM_CHECK") != check) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  const Atom wanted = XInternAtom(display, feature, False);
  if (XGetWindowProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), 0, 4096, False, XA_ATOM, &type,
                         &format, &count, &after, &data) == Success &&
      type == XA_ATOM && format == 32) {
    const Atom* atoms = reinterpret_cast<Atom*>(data);
    found = std::find(atoms, atoms + count, wanted) != atoms + count;
  }
  if (data) XFree(data);
  return found;
}

// x and y are root coordinates of the pointer. The program's own pointer grab is released first so
// that the manager can grab the pointer for the move.
void StartWindowManagerMove(SDL_Window* window, int x, int y, int button) {
  const X11Info x11 = X11Of(window);
  if (!x11.display) return;
  XUngrabPointer(x11.display, CurrentTime);
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = x11.window;
  message.xclient.message_type = XInternAtom(x11.display, "_NET_WM_MOVERESIZE", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] = x;
  message.xclient.data.l[1] = y;
  message.xclient.data.l[2] = 8;  // _NET_WM_MOVERESIZE_MOVE
  message.xclient.data.l[3] = button;
  message.xclient.data.l[4] = 1;  // asked by a normal application
  XSendEvent(x11.display, DefaultRootWindow(x11.display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &message);
  // A synthetic ButtonRelease is pushed to the front of Xlib's queue, so the program's input
  // handling sees the press end; the real release goes to the manager's grab.
  if (button > 0) {
    XEvent release{};
    release.xbutton.type = ButtonRelease;
    release.xbutton.display = x11.display;
    release.xbutton.window = x11.window;
    release.xbutton.root = DefaultRootWindow(x11.display);
    release.xbutton.button = static_cast<unsigned>(button);
    release.xbutton.same_screen = True;
    XPutBackEvent(x11.display, &release);
  }
  XFlush(x11.display);
}

// Only buttons 1 to 3 are checked. For example, button 2 tests Button1Mask << 1, which is
// Button2Mask.
bool PointerButtonHeld(SDL_Window* window, int button) {
  const X11Info x11 = X11Of(window);
  if (!x11.display || button < 1 || button > 3) return false;
  Window root = 0, child = 0;
  int root_x = 0, root_y = 0, x = 0, y = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(x11.display, x11.window, &root, &child, &root_x, &root_y, &x, &y, &mask)) return false;
  return (mask & (Button1Mask << (button - 1))) != 0;
}

unsigned long InputFocusOn(SDL_Window* window) {
  const X11Info x11 = X11Of(window);
  Window focus = None;
  int revert = 0;
  if (x11.display) XGetInputFocus(x11.display, &focus, &revert);
  return focus;
}

// RevertToPointerRoot sends the focus to the window under the pointer if this window later becomes
// unviewable.
void SetInputFocus(SDL_Window* window) {
  const X11Info x11 = X11Of(window);
  XWindowAttributes attributes;
  // Focusing a window that is not viewable is an X error, which would end the program.
  if (!x11.display || !XGetWindowAttributes(x11.display, x11.window, &attributes) ||
      attributes.map_state != IsViewable) {
    return;
  }
  XSetInputFocus(x11.display, x11.window, RevertToPointerRoot, CurrentTime);
  XFlush(x11.display);
}

void SyncDisplay(SDL_Window* window) {
  const X11Info x11 = X11Of(window);
  if (x11.display) XSync(x11.display, False);
}

// The window manager writes WM_STATE, whose first long is the state. A window that was never
// managed has no such property and counts as not iconic.
bool WindowIconic(SDL_Window* window) {
  const X11Info x11 = X11Of(window);
  if (!x11.display) return false;
  const Atom wm_state = XInternAtom(x11.display, "WM_STATE", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool iconic = false;
  if (XGetWindowProperty(x11.display, x11.window, wm_state, 0, 2, False, wm_state, &type, &format, &count, &after,
                         &data) == Success &&
      type == wm_state && format == 32 && count >= 1) {
    iconic = reinterpret_cast<long*>(data)[0] == IconicState;
  }
  if (data) XFree(data);
  return iconic;
}

void IconifyWindow(SDL_Window* window) {
  const X11Info x11 = X11Of(window);
  if (!x11.display) return;
  XIconifyWindow(x11.display, x11.window, DefaultScreen(x11.display));
  XFlush(x11.display);
}

// Mapping the window again is how the ICCCM takes a window out of the iconic state.
void DeiconifyWindow(SDL_Window* window) {
  const X11Info x11 = X11Of(window);
  if (!x11.display) return;
  XMapRaised(x11.display, x11.window);
  XFlush(x11.display);
}

// Gives the X window whose WM_STATE property changed, or 0 for any other message. The new state
// itself has to be read with WindowIconic.
unsigned long WindowStateChangedBy(const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11) return 0;
  const XEvent& event = message.msg.x11.event;
  if (event.type != PropertyNotify) return 0;
  return event.xproperty.atom == XInternAtom(event.xproperty.display, "WM_STATE", False) ? event.xproperty.window : 0;
}
