// Events sent to other clients' windows on an X display: what the sibling
// port sends the record databases, and what the tests send the program.
#pragma once
#include <xcb/xcb.h>

#include <cstdint>

xcb_window_t X11RootWindow(xcb_connection_t* c);
xcb_atom_t X11Atom(xcb_connection_t* c, const char* name);
// The keycode that gives keysym, 0 when the keyboard has none.
xcb_keycode_t X11KeycodeOf(xcb_connection_t* c, uint32_t keysym);
// A 32-bit client message of type about window `about`, sent to target.
void SendX11ClientMessage(xcb_connection_t* c, xcb_window_t target, xcb_window_t about, xcb_atom_t type,
                          uint32_t mask, uint32_t d0, uint32_t d1);
// A press and a release of keycode to w.
void SendX11Key(xcb_connection_t* c, xcb_window_t w, xcb_keycode_t keycode);
