/*
 * Talks to the X server directly through Xlib, to read pixels and window properties and to send
 * input and requests. Each object owns one connection, opened in the constructor and closed in the
 * destructor. Windows are named by their id as decimal text, the form xdotool prints, and
 * std::stoul throws if that text is empty or not a number. Requests wait in Xlib's buffer, so
 * methods that expect no reply end with a flush or a sync.
 */
#include "tests/window/XClient.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace poplab::wintest {

struct XClient::Connection {
  Display* d = nullptr;
};

namespace {
// A window read while it changes (resized, going fullscreen, partly off the screen) can refuse
// to be read: that is an empty picture to wait past, not the end of the test process.
int gLastError = 0;
int noteError(Display*, XErrorEvent* e) {
  gLastError = e->error_code;
  return 0;
}
}  // namespace

XClient::XClient(const std::string& display) : c_(std::make_unique<Connection>()) {
  c_->d = XOpenDisplay(display.c_str());
  // Xlib's own handler would end the process on a refused request. The handler is shared by the
  // whole process, so it covers other connections too and stays set after this object is gone.
  XSetErrorHandler(noteError);
}

XClient::~XClient() {
  if (c_->d) XCloseDisplay(c_->d);
}

bool XClient::ok() const { return c_->d != nullptr; }

// Asks as a window manager's close button does; the program itself decides what to do, so the
// window may still be there on return.
void XClient::requestClose(const std::string& window) {
  const Window w = std::stoul(window);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(c_->d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(c_->d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(c_->d, w, False, NoEventMask, &e);
  XFlush(c_->d);
}

void XClient::resize(const std::string& window, unsigned width, unsigned height) {
  XResizeWindow(c_->d, std::stoul(window), width, height);
  XFlush(c_->d);
}

platform::RgbImage XClient::grab(const std::string& window) {
  const Window w = std::stoul(window);
  XWindowAttributes a{};
  platform::RgbImage img;
  if (!XGetWindowAttributes(c_->d, w, &a)) return img;
  // The server refuses this for a window that is unmapped or partly off the screen; the null
  // result then becomes an empty image.
  XImage* x = XGetImage(c_->d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                        AllPlanes, ZPixmap);
  if (!x) return img;
  img.width = a.width;
  img.height = a.height;
  img.pixels.resize(static_cast<std::size_t>(a.width) * a.height);
  for (int y = 0; y < a.height; ++y)
    for (int xx = 0; xx < a.width; ++xx)
      img.pixels[static_cast<std::size_t>(y) * a.width + xx] =
          static_cast<std::uint32_t>(XGetPixel(x, xx, y)) & 0xFFFFFF;
  XDestroyImage(x);
  return img;
}

// Reads the root window, so the row shows whatever windows cover it; a failed read gives zeros,
// the same as black.
std::vector<std::uint32_t> XClient::screenRow(int y) {
  const int w = screenWidth();
  std::vector<std::uint32_t> row(static_cast<std::size_t>(w), 0);
  XImage* x =
      XGetImage(c_->d, DefaultRootWindow(c_->d), 0, y, static_cast<unsigned>(w), 1, AllPlanes, ZPixmap);
  if (!x) return row;
  for (int i = 0; i < w; ++i)
    row[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(XGetPixel(x, i, 0)) & 0xFFFFFF;
  XDestroyImage(x);
  return row;
}

int XClient::screenWidth() const { return DisplayWidth(c_->d, DefaultScreen(c_->d)); }
int XClient::screenHeight() const { return DisplayHeight(c_->d, DefaultScreen(c_->d)); }

// The key goes to whichever window has the focus. No modifier is pressed, so "A" types a small a
// on a usual layout; chord with "Shift_L" first gives the capital.
void XClient::pressKey(const std::string& keysym) {
  const KeyCode code = XKeysymToKeycode(c_->d, XStringToKeysym(keysym.c_str()));
  XTestFakeKeyEvent(c_->d, code, True, CurrentTime);
  XTestFakeKeyEvent(c_->d, code, False, CurrentTime);
  XFlush(c_->d);
}

void XClient::chord(const std::vector<std::string>& keysyms) {
  std::vector<KeyCode> codes;
  for (const auto& k : keysyms) codes.push_back(XKeysymToKeycode(c_->d, XStringToKeysym(k.c_str())));
  for (const KeyCode code : codes) XTestFakeKeyEvent(c_->d, code, True, CurrentTime);
  // Released in reverse, so that a modifier named first is held around the keys after it.
  for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(c_->d, *it, False, CurrentTime);
  XFlush(c_->d);
}

// While held, the server leaves other clients' requests waiting, xdotool's included, so release it
// before using them. The sync makes sure the change is in force on return.
void XClient::holdServer(bool on) {
  if (on)
    XGrabServer(c_->d);
  else
    XUngrabServer(c_->d);
  XSync(c_->d, False);
}

std::string XClient::legacyTitle(const std::string& window) {
  XTextProperty text{};
  if (!XGetWMName(c_->d, std::stoul(window), &text)) return {};
  char** list = nullptr;
  int count = 0;
  std::string title;
  // A positive result counts the characters that could not be converted and still comes with a
  // list; errors are negative.
  if (Xutf8TextPropertyToTextList(c_->d, &text, &list, &count) >= Success && count > 0) title = list[0];
  if (list) XFreeStringList(list);
  if (text.value) XFree(text.value);
  return title;
}

std::pair<std::string, std::string> XClient::windowClass(const std::string& window) {
  XClassHint hint{};
  if (!XGetClassHint(c_->d, std::stoul(window), &hint)) return {};
  std::pair<std::string, std::string> parts(hint.res_name ? hint.res_name : "",
                                            hint.res_class ? hint.res_class : "");
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return parts;
}

}  // namespace poplab::wintest
