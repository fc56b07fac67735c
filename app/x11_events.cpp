#include "app/x11_events.h"

#include <cstdlib>
#include <cstring>
#include <memory>

xcb_window_t X11RootWindow(xcb_connection_t* c) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  return it.rem ? it.data->root : 0;
}

xcb_atom_t X11Atom(xcb_connection_t* c, const char* name) {
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr),
      &std::free);
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_keycode_t X11KeycodeOf(xcb_connection_t* c, uint32_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
      xcb_get_keyboard_mapping_reply(
          c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr),
      &std::free);
  if (!map) return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
  for (int k = 0; k < count; ++k)
    for (int i = 0; i < map->keysyms_per_keycode; ++i)
      if (syms[k * map->keysyms_per_keycode + i] == keysym) return xcb_keycode_t(setup->min_keycode + k);
  return 0;
}

void SendX11ClientMessage(xcb_connection_t* c, xcb_window_t target, xcb_window_t about, xcb_atom_t type,
                          uint32_t mask, uint32_t d0, uint32_t d1) {
  xcb_client_message_event_t e;
  std::memset(&e, 0, sizeof e);
  e.response_type = XCB_CLIENT_MESSAGE;
  e.format = 32;
  e.window = about;
  e.type = type;
  e.data.data32[0] = d0;
  e.data.data32[1] = d1;
  xcb_send_event(c, 0, target, mask, reinterpret_cast<const char*>(&e));
  xcb_flush(c);
}

void SendX11Key(xcb_connection_t* c, xcb_window_t w, xcb_keycode_t keycode) {
  xcb_key_press_event_t e;
  std::memset(&e, 0, sizeof e);
  e.detail = keycode;
  e.root = X11RootWindow(c);
  e.event = w;
  e.child = XCB_NONE;
  e.same_screen = 1;
  e.time = XCB_CURRENT_TIME;
  for (uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
    e.response_type = type;
    xcb_send_event(c, 0, w, type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                   reinterpret_cast<const char*>(&e));
  }
  xcb_flush(c);
}
