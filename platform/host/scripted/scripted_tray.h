// The test host's notification area: a shell that keeps its icons in a table,
// answers each request as the platform does, and lets a test refuse requests,
// choose from pop-up menus, and raise the desktop's events.
//
// Threading: user-interface thread only, like the interface it implements.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "platform/host/desktop_events.h"
#include "platform/host/tray_host.h"

namespace host {

enum class TrayOperation { Add, Modify, Delete, Focus };

struct TrayRequest {
  TrayOperation operation;
  TrayIconKey key;
  TrayIconChange change;  // empty for Delete and Focus
  bool answer;
};

// An icon as the shell holds it.
struct ScriptedTrayIcon {
  unsigned callbackMessage = 0;
  const void* iconHandle = nullptr;
  std::string tip;
  bool hidden = false;
  TrayBalloon balloon;
};

struct PopupMenuShown {
  std::vector<PopupMenuItem> items;
  ScreenPoint at;
  std::uintptr_t owner = 0;
};

class ScriptedTray : public TrayHost {
 public:
  // The desktop's side is reported to `events`, which outlives the tray.
  explicit ScriptedTray(DesktopEvents& events) : m_events(events) {}

  // Shells to report: with icon states (the default), without, and one so
  // old that it has no notification area.
  static constexpr ShellVersion kShellWithStates{2, 5, 1, 2600};
  static constexpr ShellVersion kShellWithoutStates{1, 4, 10, 1998};
  static constexpr ShellVersion kShellWithoutNotificationArea{0, 3, 10, 0};

  ShellVersion version = kShellWithStates;
  bool notificationArea = true;
  ScreenPoint cursor{100, 200};
  // Whether the shell carries out a request at all; a refused one fails.
  std::function<bool(TrayOperation)> accepts = [](TrayOperation) { return true; };
  // The command chosen from a pop-up menu; 0 closes it without a choice.
  std::function<unsigned(const PopupMenuShown&)> answerPopupMenu = [](const PopupMenuShown&) {
    return 0u;
  };

  bool AddIcon(const TrayIconKey& key, const TrayIconChange& content) override;
  bool ModifyIcon(const TrayIconKey& key, const TrayIconChange& change) override;
  bool DeleteIcon(const TrayIconKey& key) override;
  bool FocusIcon(const TrayIconKey& key) override;
  unsigned ShowPopupMenu(const std::vector<PopupMenuItem>& items, ScreenPoint at,
                         std::uintptr_t owner) override;
  ScreenPoint CursorPosition() override { return cursor; }
  bool HasNotificationArea() override { return notificationArea; }
  bool WaitForNotificationArea(std::chrono::milliseconds) override { return notificationArea; }
  ShellVersion Version() override { return version; }

  // The desktop's side, reported as the real host does (DesktopEvents). A
  // restarted shell has forgotten every icon; the program hears of it before
  // this returns.
  void RestartNotificationArea();
  // The work area changed; handled before this returns.
  void ChangeWorkArea();
  // A person used the icon with `gesture`; false when the shell holds no
  // such icon.
  bool Click(const TrayIconKey& key, TrayGesture gesture);

  const std::vector<TrayRequest>& Requests() const { return m_requests; }
  const std::vector<PopupMenuShown>& PopupMenus() const { return m_popupMenus; }
  const std::map<TrayIconKey, ScriptedTrayIcon>& Icons() const { return m_icons; }
  void ForgetRequests() { m_requests.clear(); }

 private:
  bool Record(TrayOperation operation, const TrayIconKey& key, const TrayIconChange& change,
              bool answer);
  static void Apply(const TrayIconChange& change, ScriptedTrayIcon& icon);

  DesktopEvents& m_events;
  std::map<TrayIconKey, ScriptedTrayIcon> m_icons;
  std::vector<TrayRequest> m_requests;
  std::vector<PopupMenuShown> m_popupMenus;
};

}  // namespace host
