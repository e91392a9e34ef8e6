/*
 * Passes changes to top-level frames on to the host, which shows, hides, activates or forgets the
 * real window. Each call looks the record up again and does nothing for child windows, popups or
 * when no host is installed. Showing also needs WS_VISIBLE and no parent; hiding and forgetting do
 * not ask for a missing parent.
 */
#include "platform/winapi/window_mirror.h"

#include "platform/host/desktop_geometry_host.h"
#include "platform/host/host.h"
#include "platform/winapi/window.h"
#include "platform/winapi/window_table.h"

namespace winapi {
namespace {

bool IsFrame(const WindowRecord& record) { return (record.style & (WS_CHILD | WS_POPUP)) == 0; }

// The handle's own value names the window to the host, so show, hide, activate and forget all
// reach the same one.
std::uintptr_t Key(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

// The frame's record when it should be seen now: visible, on the desktop.
std::shared_ptr<WindowRecord> ShowableFrame(HWND window) {
  auto record = FindWindowRecord(window);
  if (!record || !IsFrame(*record) || !host::IsInstalled()) return nullptr;
  if ((record->style & WS_VISIBLE) == 0 || record->parent != nullptr) return nullptr;
  return record;
}

host::ScreenRect ScreenRectOf(const RECT& rect) {
  return {rect.left, rect.top, rect.right, rect.bottom};
}

}  // namespace

void MirrorStyleChange(HWND window, DWORD before, DWORD after) {
  auto record = FindWindowRecord(window);
  if (!record || !IsFrame(*record) || !host::IsInstalled()) return;
  // Only the step from visible to hidden is acted on; other style changes wait for a repaint or
  // activation.
  if ((before & WS_VISIBLE) != 0 && (after & WS_VISIBLE) == 0) {
    host::Current().DesktopGeometry().HideWindow(Key(window));
  }
}

void MirrorRepaint(HWND window) {
  auto record = ShowableFrame(window);
  if (!record) return;
  host::Current().DesktopGeometry().ShowWindow(
      host::TopLevelWindow{Key(window), record->title, ScreenRectOf(record->rect)});
}

void MirrorActivate(HWND window) {
  if (!ShowableFrame(window)) return;
  // Shows the frame first, with its current title and place, so that the host has a window to
  // activate.
  MirrorRepaint(window);
  host::Current().DesktopGeometry().ActivateWindow(Key(window));
}

void MirrorForget(HWND window) {
  auto record = FindWindowRecord(window);
  if (!record || !IsFrame(*record) || !host::IsInstalled()) return;
  host::Current().DesktopGeometry().ForgetWindow(Key(window));
}

}  // namespace winapi
