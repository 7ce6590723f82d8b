/*
 * Answers a test's questions about windows over an Xlib connection of its own, and drives the
 * pointer and keyboard through XTest. The constructor opens the display and installs a handler
 * that swallows X errors. A query on a vanished window therefore comes back as false, 0 or empty
 * from the Xlib call, instead of ending the process. Most actions end in XSync, so the server has
 * handled them before the test looks again. root_events_ gathers every mask the probe has ever
 * selected on the root, because each XSelectInput replaces this client's whole mask there.
 */
#include "x_probe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>

#include <chrono>
#include <initializer_list>
#include <stdexcept>
#include <thread>

namespace {
// A window that went away between two questions is an answer, not a failure.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// A client message about `window`, sent to `to` for the clients that select `mask` there.
void SendClientMessage(Display* display, ::Window window, Atom type, std::initializer_list<long> values, ::Window to,
                       long mask) {
  // Zero-initialised, so unused data slots read 0; format 32 makes data.l the five long slots that
  // the values fill in order.
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = window;
  message.xclient.message_type = type;
  message.xclient.format = 32;
  int i = 0;
  for (const long value : values) message.xclient.data.l[i++] = value;
  // With propagate False, only clients that select `mask` on `to` receive it; an empty mask sends
  // it to the client that created `to`.
  XSendEvent(display, to, False, mask, &message);
}
}  // namespace

// XOpenDisplay(nullptr) connects to the display named by the DISPLAY environment variable.
XProbe::XProbe() : display_(XOpenDisplay(nullptr)) {
  if (!display_) throw std::runtime_error("the test cannot open the display");
  // XSetErrorHandler is process-wide, so this also silences errors on any other Xlib connection in
  // the test process.
  XSetErrorHandler(IgnoreErrors);
}

// The server removes windows this connection still owns, such as a Cover never passed to Destroy,
// when the connection closes.
XProbe::~XProbe() { XCloseDisplay(display_); }

bool XProbe::Viewable(unsigned long window) {
  XWindowAttributes a;
  // Window 0 is refused before any request is made; IsViewable needs the window and every ancestor
  // mapped, so a window inside an unmapped frame reads as not viewable.
  return window && XGetWindowAttributes(display_, window, &a) && a.map_state == IsViewable;
}

unsigned long XProbe::FindByTitle(const std::string& title) {
  // A window manager puts each top-level window into a frame of its own: the whole tree is searched.
  std::vector<::Window> pending{DefaultRootWindow(display_)};
  while (!pending.empty()) {
    const ::Window w = pending.back();
    pending.pop_back();
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    // A window destroyed while the walk runs fails XQueryTree and is skipped along with its
    // subtree.
    if (!XQueryTree(display_, w, &root, &parent, &children, &count)) continue;
    for (unsigned i = 0; i < count; ++i) pending.push_back(children[i]);
    if (children) XFree(children);
    // The walk is depth-first through a stack, so when several windows share the title, the first
    // one popped is returned; the root itself is never matched.
    if (w != DefaultRootWindow(display_) && Title(w) == title) return w;
  }
  return 0;
}

bool XProbe::Size(unsigned long window, int& width, int& height) {
  XWindowAttributes a;
  // On failure, width and height are left as they were.
  if (!window || !XGetWindowAttributes(display_, window, &a)) return false;
  width = a.width;
  height = a.height;
  return true;
}

bool XProbe::Origin(unsigned long window, int& x, int& y) {
  ::Window child;
  // Translating the window's own (0,0) into root coordinates gives the root position of its
  // top-left corner, inside the border.
  return XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
}

std::string XProbe::Title(unsigned long window) {
  char* name = nullptr;
  std::string title;
  // XFetchName reads WM_NAME only; a window without one, or one that has gone, yields an empty
  // title.
  if (XFetchName(display_, window, &name) && name) title = name;
  if (name) XFree(name);
  return title;
}

bool XProbe::ShapeContains(unsigned long window, int x, int y) {
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(display_, window, ShapeBounding, &count, &ordering);
  bool inside = false;
  for (int i = 0; i < count; ++i) {
    const XRectangle& r = rects[i];
    // The bounds are half-open: a rectangle at 0,0 sized 10x5 holds (9,4) but not (10,4), and one
    // rectangle holding the point is enough.
    if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height) inside = true;
  }
  if (rects) XFree(rects);
  return inside;
}

bool XProbe::WindowManagerRunning() {
  // A running manager keeps a check window that names itself.
  auto check_of = [&](::Window w) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window check = 0;
    // Reads one 32-bit item of type WINDOW; any other type or count leaves check at 0.
    if (XGetWindowProperty(display_, w, XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        type == XA_WINDOW && count == 1) {
      check = *reinterpret_cast<::Window*>(data);
    }
    if (data) XFree(data);
    return check;
  };
  const ::Window check = check_of(DefaultRootWindow(display_));
  // The check window must name itself: a root property left by a manager that exited points at a
  // window that is gone or does not, so the second read gives 0 or something else.
  return check && check_of(check) == check;
}

bool XProbe::NewWindowShows(int timeout_ms) {
  // A borderless 10x10 window that is not override-redirect, so a running manager receives its map
  // request.
  const ::Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 10, 10, 0, 0, 0);
  XMapWindow(display_, window);
  XSync(display_, False);
  bool shown = Viewable(window);
  // Polls every 10 ms: with timeout_ms 25 it checks after 10, 20 and 30 ms, and 0 means only the
  // first check.
  for (int waited = 0; !shown && waited < timeout_ms; waited += 10) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    shown = Viewable(window);
  }
  // The window is destroyed whether it showed or not, so each call leaves nothing behind.
  XDestroyWindow(display_, window);
  XSync(display_, False);
  return shown;
}

void XProbe::HoldMapRequests() {
  // Only one client may select SubstructureRedirectMask on the root, and a BadAccess when a
  // manager holds it is swallowed. The redirecting client's own map requests are not redirected,
  // which is what lets Map() map a window here.
  root_events_ |= SubstructureRedirectMask;
  XSelectInput(display_, DefaultRootWindow(display_), root_events_);
  XSync(display_, False);
}

void XProbe::Map(unsigned long window) {
  XMapWindow(display_, window);
  XSync(display_, False);
}

uint32_t XProbe::Pixel(unsigned long window, int x, int y) {
  // A 1x1 image of the point; on failure, for instance a window that is not viewable, 0 comes
  // back, the same value as black.
  XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0;
  const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

unsigned long XProbe::TopLevel(unsigned long window) {
  ::Window w = window;
  for (;;) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    // Returns 0 when the window is gone.
    if (!XQueryTree(display_, w, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    // Only a root has parent 0, so the root maps to itself; otherwise the walk stops at the child
    // of the root, which is the frame when a manager frames the window.
    if (parent == root || parent == 0) return w;
    w = parent;
  }
}

bool XProbe::StackedAbove(unsigned long upper, unsigned long lower) {
  const ::Window a = TopLevel(upper), b = TopLevel(lower);
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  // Either window gone, or the root's children unreadable, counts as not above.
  if (!a || !b || !XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return false;
  // The root's children run from the bottom of the stack to its top.
  int at_a = -1, at_b = -1;
  for (unsigned i = 0; i < count; ++i) {
    if (children[i] == a) at_a = static_cast<int>(i);
    if (children[i] == b) at_b = static_cast<int>(i);
  }
  if (children) XFree(children);
  // Two windows under the same top-level window get equal positions, so the answer is false.
  return at_a >= 0 && at_b >= 0 && at_a > at_b;
}

void XProbe::Raise(unsigned long window) {
  // Raises the frame rather than the client window, since stacking orders only siblings and the
  // frame is the root's child.
  XRaiseWindow(display_, TopLevel(window));
  XSync(display_, False);
}

void XProbe::SendDeleteWindow(unsigned long window) {
  // The data holds the WM_DELETE_WINDOW atom and a CurrentTime stamp; with no event mask, it goes
  // to the client that created the window.
  SendClientMessage(display_, window, XInternAtom(display_, "WM_PROTOCOLS", False),
                    {static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False)), CurrentTime}, window,
                    NoEventMask);
  XSync(display_, False);
}

void XProbe::Iconify(unsigned long window) {
  // XIconifyWindow asks the manager through the root; the outcome appears later in WM_STATE, which
  // Iconic() reads.
  XIconifyWindow(display_, window, DefaultScreen(display_));
  XSync(display_, False);
}

void XProbe::Activate(unsigned long window) {
  // Source 2: asked by a pager or a task bar, which a window manager always follows.
  SendClientMessage(display_, window, XInternAtom(display_, "_NET_ACTIVE_WINDOW", False), {2, CurrentTime},
                    DefaultRootWindow(display_), SubstructureRedirectMask | SubstructureNotifyMask);
  XSync(display_, False);
}

bool XProbe::Iconic(unsigned long window) {
  const Atom wm_state = XInternAtom(display_, "WM_STATE", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool iconic = false;
  // Window 0, a missing property, or one of another type or format reads as not iconic; only the
  // first long, the state, is compared.
  if (window &&
      XGetWindowProperty(display_, window, wm_state, 0, 2, False, wm_state, &type, &format, &count, &after, &data) ==
          Success &&
      type == wm_state && format == 32 && count >= 1) {
    iconic = reinterpret_cast<long*>(data)[0] == IconicState;
  }
  if (data) XFree(data);
  return iconic;
}

bool XProbe::AnswersPing(unsigned long window, int timeout_ms) {
  // The answer goes to the root window, where every client that selects it sees it.
  root_events_ |= SubstructureNotifyMask;
  XSelectInput(display_, DefaultRootWindow(display_), root_events_);
  const Atom protocols = XInternAtom(display_, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(display_, "_NET_WM_PING", False);
  // The pre-increment gives each ping its own timestamp, 2 for the first since ping_time_ starts
  // at 1, so a late answer to an earlier ping is not taken for this one.
  const long time = static_cast<long>(++ping_time_);
  SendClientMessage(display_, window, protocols, {static_cast<long>(ping), time, static_cast<long>(window)}, window,
                    NoEventMask);
  XFlush(display_);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Every other event read here is discarded.
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == ClientMessage && event.xclient.message_type == protocols &&
          static_cast<Atom>(event.xclient.data.l[0]) == ping && event.xclient.data.l[1] == time) {
        return true;
      }
    }
    // The deadline is checked only after the queue is drained, so an answer already queued still
    // counts; the loop polls every 5 ms.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

unsigned long XProbe::Cover(int x, int y, int width, int height, uint32_t colour) {
  XSetWindowAttributes attributes;
  // override_redirect keeps a manager from framing, moving or holding the map; background_pixel
  // takes colour as the pixel value itself.
  attributes.override_redirect = True;
  attributes.background_pixel = colour;
  const ::Window w = XCreateWindow(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                   CWOverrideRedirect | CWBackPixel, &attributes);
  // XMapRaised puts it at the top of the root's stack as it maps.
  XMapRaised(display_, w);
  XSync(display_, False);
  return w;
}

void XProbe::Destroy(unsigned long window) {
  XDestroyWindow(display_, window);
  XSync(display_, False);
}

unsigned long XProbe::FocusedWindow() {
  ::Window focus = None;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  return focus;
}

void XProbe::DropFocus() {
  // With RevertToNone, nothing takes the focus back on its own.
  XSetInputFocus(display_, None, RevertToNone, CurrentTime);
  XSync(display_, False);
}

void XProbe::MovePointer(int x, int y) {
  // Coordinates are screen coordinates; delay 0 sends the motion at once, and XSync makes the
  // server handle it before the call returns.
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, 0);
  XSync(display_, False);
}

void XProbe::Button(int button, bool down) {
  // Down presses and up releases; a click is one call of each.
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), down ? True : False, 0);
  XSync(display_, False);
}

void XProbe::Key(const std::string& keysym, bool control) {
  const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysym.c_str()));
  const KeyCode ctrl = XKeysymToKeycode(display_, XK_Control_L);
  // Control goes down before the key and up after it, so both the press and the release of the key
  // happen with Control held.
  if (control) XTestFakeKeyEvent(display_, ctrl, True, 0);
  XTestFakeKeyEvent(display_, code, True, 0);
  XTestFakeKeyEvent(display_, code, False, 0);
  if (control) XTestFakeKeyEvent(display_, ctrl, False, 0);
  XSync(display_, False);
}

std::vector<uint32_t> XProbe::CursorImage() {
  XFixesCursorImage* image = XFixesGetCursorImage(display_);
  std::vector<uint32_t> pixels;
  if (!image) return pixels;
  // The layout is width, height, then width*height pixels in XFixes order: a 2x3 cursor gives 2 +
  // 6 = 8 entries, and no image gives an empty vector.
  pixels.push_back(image->width);
  pixels.push_back(image->height);
  // XFixes keeps each ARGB pixel in an unsigned long; the cast keeps its low 32 bits.
  for (int i = 0; i < image->width * image->height; ++i) pixels.push_back(static_cast<uint32_t>(image->pixels[i]));
  XFree(image);
  return pixels;
}

std::vector<uint32_t> XProbe::HandCursorImage() {
  // A window of the test's own that shows the hand cursor, with the pointer over it.
  XSetWindowAttributes attributes;
  attributes.override_redirect = True;
  // A 40x40 override-redirect window at the screen's 0,0, so the screen point 20,20 is its middle.
  const ::Window w = XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, 40, 40, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWOverrideRedirect, &attributes);
  const Cursor hand = XCreateFontCursor(display_, XC_hand2);
  XDefineCursor(display_, w, hand);
  XMapRaised(display_, w);
  XSync(display_, False);
  // MovePointer syncs, so the pointer is over w before the cursor is read.
  MovePointer(20, 20);
  std::vector<uint32_t> pixels = CursorImage();
  // The window and the cursor are freed only after the image has been copied.
  XDestroyWindow(display_, w);
  XFreeCursor(display_, hand);
  XSync(display_, False);
  return pixels;
}
