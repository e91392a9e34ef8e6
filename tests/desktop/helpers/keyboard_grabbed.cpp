// Exits 0 when another client holds the keyboard grab (an open popup menu
// takes its keys only once it holds it), 1 when nobody does, 2 without a display.
// Desktop tests wait for this before they type into a menu.
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

int main() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) return 2;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_grab_keyboard_cookie_t cookie =
      xcb_grab_keyboard(connection, 0, screen->root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                        XCB_GRAB_MODE_ASYNC);
  std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&std::free)> reply(
      xcb_grab_keyboard_reply(connection, cookie, nullptr), &std::free);
  const bool grabbedByOther = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
  if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) {
    xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
    xcb_flush(connection);
  }
  xcb_disconnect(connection);
  return grabbedByOther ? 0 : 1;
}
