// The sibling port on X11: windows from _NET_CLIENT_LIST (the root's
// children when no window manager keeps one) by their WM_CLASS class,
// raised through _NET_ACTIVE_WINDOW, keys and the register message sent as
// X events. Without an X display no window is ever found.
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/sibling_programs.h"
#include "app/x11_events.h"

namespace {

// A connection of our own to $DISPLAY for one operation: the siblings live
// on the display whatever Qt itself draws on.
class Connection {
public:
  Connection() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return;
    c_ = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(c_)) {
      xcb_disconnect(c_);
      c_ = nullptr;
    }
  }
  ~Connection() {
    if (!c_) return;
    // A round trip first: the server has then taken every request sent (the
    // keys and messages for the sibling). Disconnecting right after a flush
    // may lose them on a busy server.
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    xcb_disconnect(c_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  operator xcb_connection_t*() const { return c_; }

private:
  xcb_connection_t* c_ = nullptr;
};

using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;
PropertyReply Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
  return PropertyReply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 4096), nullptr), &std::free);
}

// WM_CLASS holds the instance and the class, each ended by a zero.
bool HasClass(xcb_connection_t* c, xcb_window_t w, const char* windowClass) {
  PropertyReply reply = Property(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
  if (!reply || reply->format != 8) return false;
  const char* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
  int length = xcb_get_property_value_length(reply.get());
  const void* zero = std::memchr(data, 0, size_t(length));
  if (!zero) return false;
  const char* cls = static_cast<const char*>(zero) + 1;
  size_t rest = size_t(data + length - cls);
  size_t want = std::strlen(windowClass);
  return rest >= want && std::memcmp(cls, windowClass, want) == 0 && (rest == want || cls[want] == 0);
}

class X11SiblingPort : public SiblingPort {
public:
  explicit X11SiblingPort(SiblingPort& base) : base_(base) {}
  SiblingWindow FindWindow(const char* windowClass) override {
    Connection c;
    if (!c) return 0;
    const xcb_window_t root = X11RootWindow(c);
    PropertyReply list = Property(c, root, X11Atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    if (list && list->format == 32 && list->value_len > 0) {
      const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
      const int n = xcb_get_property_value_length(list.get()) / 4;
      for (int i = 0; i < n; ++i)
        if (HasClass(c, windows[i], windowClass)) return windows[i];
      return 0;
    }
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (!tree) return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
      if (HasClass(c, children[i], windowClass)) return children[i];
    return 0;
  }
  bool Start(const std::u16string& program) override { return base_.Start(program); }
  void Wait(int ms) override { base_.Wait(ms); }
  void SetWaitCursor(bool on) override { base_.SetWaitCursor(on); }
  void Raise(SiblingWindow w) override {
    Connection c;
    if (c)
      SendX11ClientMessage(c, X11RootWindow(c), w, X11Atom(c, "_NET_ACTIVE_WINDOW"),
                        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, 1,
                        XCB_CURRENT_TIME);
  }
  void SendKey(SiblingWindow w, SiblingKey key) override {
    Connection c;
    if (!c) return;
    const uint32_t keysym = key == kSiblingKeyF4 ? 0xFFC1 : 0xFFC2;  // XK_F4, XK_F5
    SendX11Key(c, w, X11KeycodeOf(c, keysym));
  }
  void SendRegister(SiblingWindow w) override {
    Connection c;
    if (c) SendX11ClientMessage(c, w, w, X11Atom(c, "SORVANE_REGISTER"), XCB_EVENT_MASK_NO_EVENT, 0, 0);
  }

private:
  SiblingPort& base_;
};

}  // namespace

SiblingPort& DesktopSiblingPort(SiblingPort& base) {
  static X11SiblingPort port(base);
  return port;
}
