// Closes a window as a window manager's close button does: sends it the
// WM_PROTOCOLS client message WM_DELETE_WINDOW (the program decides what
// the close does). The desktop tests run it on their private display.
//
//   wm_close <window id>      (decimal or 0x hexadecimal; DISPLAY names the display)
//
// Status 0 when the message went out, 1 when the window does not take
// WM_DELETE_WINDOW or the display cannot be reached, 2 for a bad command line.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(r);
  return a;
}

// The protocols the window's WM_PROTOCOLS property names.
std::vector<xcb_atom_t> Protocols(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
  std::vector<xcb_atom_t> out;
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_ATOM_ATOM, 0, 64), nullptr);
  if (r != nullptr && r->format == 32) {
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
    out.assign(atoms, atoms + xcb_get_property_value_length(r) / 4);
  }
  std::free(r);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <window id>\n", argv[0]);
    return 2;
  }
  char* end = nullptr;
  const unsigned long id = std::strtoul(argv[1], &end, 0);
  if (end == argv[1] || *end != '\0' || id == 0 || id > 0xFFFFFFFFul) {
    std::fprintf(stderr, "%s: not a window id: %s\n", argv[0], argv[1]);
    return 2;
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (c == nullptr || xcb_connection_has_error(c)) {
    std::fprintf(stderr, "%s: cannot reach the display\n", argv[0]);
    return 1;
  }
  const auto window = static_cast<xcb_window_t>(id);
  const xcb_atom_t protocols = Atom(c, "WM_PROTOCOLS"), del = Atom(c, "WM_DELETE_WINDOW");
  bool takes = false;
  for (xcb_atom_t a : Protocols(c, window, protocols)) takes = takes || a == del;
  if (!takes) {
    std::fprintf(stderr, "%s: window 0x%lx does not take WM_DELETE_WINDOW\n", argv[0], id);
    xcb_disconnect(c);
    return 1;
  }
  xcb_client_message_event_t ev;
  std::memset(&ev, 0, sizeof ev);
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = window;
  ev.type = protocols;
  ev.data.data32[0] = del;
  ev.data.data32[1] = XCB_CURRENT_TIME;
  xcb_generic_error_t* error = xcb_request_check(
      c, xcb_send_event_checked(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev)));
  const int status = error == nullptr ? 0 : 1;
  if (error != nullptr) std::fprintf(stderr, "%s: the display refused the message (error %d)\n", argv[0], error->error_code);
  std::free(error);
  xcb_disconnect(c);
  return status;
}
