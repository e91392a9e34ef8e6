// Starts a program and reports, from the X server's own events, how long it
// took to ask a tray to dock its icon and to put a new background on the root
// window (_XROOTPMAP_ID changed). The watcher is the tray: it owns the
// notification-area selection, so a tray program starts as it would under a
// panel. Nothing is polled.
//
//   brelo_root_watcher dock|picture -- program [arguments...]
// prints "dock <ms>" and/or "picture <ms>" (milliseconds from the start of the
// program) and ends the program once the awaited event came; exit status 0
// when it came within 60 s.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(60);
constexpr std::uint32_t kRequestDock = 0;  // SYSTEM_TRAY_REQUEST_DOCK

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, std::uint16_t(name.size()), name.data()),
      nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// Becomes the screen's notification area: a window owning the selection,
// announced to the clients by a MANAGER message on the root window.
xcb_window_t BecomeTray(xcb_connection_t* connection, xcb_screen_t* screen, int screenNumber) {
  const xcb_window_t tray = xcb_generate_id(connection);
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, tray, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  const xcb_atom_t selection =
      Atom(connection, "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber));
  xcb_set_selection_owner(connection, tray, selection, XCB_CURRENT_TIME);
  xcb_client_message_event_t manager{};
  manager.response_type = XCB_CLIENT_MESSAGE;
  manager.format = 32;
  manager.window = screen->root;
  manager.type = Atom(connection, "MANAGER");
  manager.data.data32[0] = XCB_CURRENT_TIME;
  manager.data.data32[1] = selection;
  manager.data.data32[2] = tray;
  xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&manager));
  xcb_flush(connection);
  return tray;
}

pid_t Start(char** command) {
  pid_t child = 0;
  if (posix_spawnp(&child, command[0], nullptr, nullptr, command, environ) != 0) return -1;
  return child;
}

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
    std::fprintf(stderr, "usage: %s dock|picture -- program [arguments...]\n", argv[0]);
    return 2;
  }
  const bool awaitDock = std::strcmp(argv[1], "dock") == 0;
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection) != 0) return 2;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
  xcb_screen_t* screen = screens.data;
  const xcb_atom_t rootPixmap = Atom(connection, "_XROOTPMAP_ID");
  const xcb_atom_t trayOpcode = Atom(connection, "_NET_SYSTEM_TRAY_OPCODE");
  const std::uint32_t propertyChanges = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &propertyChanges);
  BecomeTray(connection, screen, screenNumber);
  // Everything above has reached the server before the program starts.
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

  const Clock::time_point start = Clock::now();
  const pid_t child = Start(argv + 3);
  if (child < 0) return 2;
  bool came = false;
  pollfd server{xcb_get_file_descriptor(connection), POLLIN, 0};
  while (!came && Clock::now() - start < kDeadline) {
    xcb_generic_event_t* event = xcb_poll_for_event(connection);
    if (event == nullptr) {
      if (xcb_connection_has_error(connection) != 0) break;
      poll(&server, 1, 100);
      continue;
    }
    const int type = event->response_type & 0x7f;
    if (type == XCB_PROPERTY_NOTIFY) {
      const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
      if (change->atom == rootPixmap && change->state == XCB_PROPERTY_NEW_VALUE) {
        std::printf("picture %.1f\n", MillisecondsSince(start));
        came = !awaitDock;
      }
    } else if (type == XCB_CLIENT_MESSAGE) {
      const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
      if (message->type == trayOpcode && message->data.data32[1] == kRequestDock) {
        std::printf("dock %.1f\n", MillisecondsSince(start));
        came = came || awaitDock;
      }
    }
    std::free(event);
  }
  std::fflush(stdout);
  // Setters that end by themselves have ended; a tray program is ended here.
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  xcb_disconnect(connection);
  return came ? 0 : 1;
}
