// The desktop's notification area as the host offers it: icons keyed by
// (window, identifier), the popup menu at the cursor, and the shell version.
//
// What happens on the desktop (a click on an icon, a choice from an exported
// menu, a notification area appearing, the work area changing) goes back up
// through host::DesktopEvents (platform/host/desktop_events.h).
//
// Threading: user-interface thread only.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct TrayIconKey {
  std::uintptr_t window = 0;
  unsigned id = 0;
  auto operator<=>(const TrayIconKey&) const = default;
};

// The picture: the program's icon handle and the PNG files behind it (empty
// for a handle the program does not know).
struct TrayIconPicture {
  const void* handle = nullptr;
  std::vector<std::string_view> pngImages;
};

struct TrayBalloon {
  std::string title;
  std::string text;  // empty: no balloon is shown
  unsigned timeoutMs = 0;
  unsigned iconFlags = 0;
};

// The parts of an icon a request sets; the others keep their value.
struct TrayIconChange {
  std::optional<unsigned> callbackMessage;
  std::optional<TrayIconPicture> picture;
  std::optional<std::string> tip;
  std::optional<bool> hidden;
  std::optional<TrayBalloon> balloon;
};

struct PopupMenuItem {
  std::string text;
  unsigned command = 0;
  bool separator = false;
  bool isDefault = false;  // drawn in bold
  bool enabled = true;
};

struct ScreenPoint {
  int x = 0;
  int y = 0;
};

// What GetVersionExA reports: platform identifier 2 is the NT family.
struct ShellVersion {
  unsigned platformId = 2;
  unsigned major = 5;
  unsigned minor = 1;
  unsigned build = 2600;
};

class TrayHost {
 public:
  virtual ~TrayHost() = default;

  // Each answers as the shell does: adding fails without a notification area
  // or when the icon is there already; the others fail for an absent icon.
  virtual bool AddIcon(const TrayIconKey& key, const TrayIconChange& content) = 0;
  virtual bool ModifyIcon(const TrayIconKey& key, const TrayIconChange& change) = 0;
  virtual bool DeleteIcon(const TrayIconKey& key) = 0;
  virtual bool FocusIcon(const TrayIconKey& key) = 0;

  // Shows the menu at `at` and waits until it closes; the chosen entry's
  // command, or 0 when nothing was chosen. `owner` is the window the menu
  // belongs to. While the host asks for an icon's menu on its own
  // (DesktopEvents::TrayMenuWanted), it keeps the entries for the menu it
  // exports and returns 0 at once; a later choice there is reported as
  // DesktopEvents::MenuEntryChosen for `owner`.
  virtual unsigned ShowPopupMenu(const std::vector<PopupMenuItem>& items, ScreenPoint at,
                                 std::uintptr_t owner) = 0;
  virtual ScreenPoint CursorPosition() = 0;

  virtual bool HasNotificationArea() = 0;
  // Keeps handling desktop events until a notification area exists or
  // `limit` has passed; true when one exists.
  virtual bool WaitForNotificationArea(std::chrono::milliseconds limit) = 0;

  virtual ShellVersion Version() = 0;
};

}  // namespace host
