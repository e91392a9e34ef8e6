/*
 * Turns what the host reports into window messages or calls on the message layer. Posted messages
 * wait for the program's own loop, while sent ones are handled before the host's call returns, so
 * the choice between them matters. Icon events first look up the icon's callback message and are
 * dropped when there is none.
 */
#include "platform/winapi/desktop_events.h"

#include "platform/winapi/message.h"
#include "platform/winapi/session_end.h"
#include "platform/winapi/shell.h"
#include "platform/winapi/sysparams.h"
#include "platform/winapi/window.h"

namespace {

UINT MouseMessageOf(host::TrayGesture gesture) {
  switch (gesture) {
    case host::TrayGesture::PrimaryClick:
      return WM_LBUTTONUP;
    case host::TrayGesture::PrimaryDoubleClick:
      return WM_LBUTTONDBLCLK;
    case host::TrayGesture::ContextClick:
      return WM_RBUTTONUP;
    case host::TrayGesture::MiddleClick:
      return WM_MBUTTONUP;
  }
  return WM_NULL;
}

HWND WindowOf(std::uintptr_t window) { return reinterpret_cast<HWND>(window); }

void PostToIcon(const host::TrayIconKey& key, UINT mouseMessage) {
  const auto callback = winapi::TrayCallbackMessage(key);
  if (!callback) return;
  // wParam carries the icon identifier and lParam the mouse message: a primary click on icon 7
  // arrives as (7, WM_LBUTTONUP).
  PostMessageA(WindowOf(key.window), *callback, key.id, mouseMessage);
}

class Events final : public host::DesktopEvents {
 public:
  void TrayIconUsed(const host::TrayIconKey& key, host::TrayGesture gesture) override {
    PostToIcon(key, MouseMessageOf(gesture));
  }

  void TrayMenuWanted(const host::TrayIconKey& key) override {
    const auto callback = winapi::TrayCallbackMessage(key);
    if (!callback) return;
    // Sent, not posted: the host keeps the entries of a ShowPopupMenu call only while it is
    // asking, so the program must open its menu before this returns.
    SendMessageA(WindowOf(key.window), *callback, key.id, WM_RBUTTONUP);
  }

  void MenuEntryChosen(std::uintptr_t owner, unsigned command) override {
    PostMessageA(WindowOf(owner), WM_COMMAND, command, 0);
  }

  void NotificationAreaAppeared() override {
    // Registering the same name yields the same message number, so windows that registered it
    // earlier recognise the broadcast.
    SendMessageA(HWND_BROADCAST, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
  }

  void WorkAreaChanged() override {
    SendMessageA(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
  }

  void CloseRequested(std::uintptr_t window) override {
    PostMessageA(WindowOf(window), WM_CLOSE, 0, 0);
  }

  void OpenedAgain() override {
    if (const auto icon = winapi::NewestTrayIcon()) PostToIcon(*icon, WM_LBUTTONDBLCLK);
  }

  // Reported on the user-interface thread, the one whose loops must end.
  void SessionEnding() override { winapi::RequestSessionEnd(GetCurrentThreadId()); }

  void RunPendingWork() override { winapi::HandleSentMessages(); }
};

}  // namespace

namespace winapi {

host::DesktopEvents& PlatformDesktopEvents() {
  static Events events;
  return events;
}

}  // namespace winapi
