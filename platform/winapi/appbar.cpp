/*
 * Answers the shell's taskbar-position query by copying the host's panel rectangle and edge into
 * the caller's record, which stays untouched whenever the answer is 0.
 */
#include "platform/winapi/appbar.h"

#include "platform/host/desktop_geometry_host.h"
#include "platform/host/host.h"

namespace {

UINT EdgeNumber(host::ScreenEdge edge) {
  switch (edge) {
    case host::ScreenEdge::Left:
      return ABE_LEFT;
    case host::ScreenEdge::Top:
      return ABE_TOP;
    case host::ScreenEdge::Right:
      return ABE_RIGHT;
    case host::ScreenEdge::Bottom:
      return ABE_BOTTOM;
  }
  return ABE_BOTTOM;
}

}  // namespace

UINT_PTR SHAppBarMessage(DWORD message, PAPPBARDATA data) {
  if (message != ABM_GETTASKBARPOS || data == nullptr) return 0;
  // Both sizes pass because the structure outgrows 36 bytes with 64-bit handles, while a caller
  // may still state the 32-bit figure.
  if (data->cbSize != APPBARDATA_SIZE && data->cbSize != sizeof(APPBARDATA)) return 0;
  const auto panel = host::Current().DesktopGeometry().TaskbarPanel();
  if (!panel) return 0;
  data->rc = RECT{panel->rect.left, panel->rect.top, panel->rect.right, panel->rect.bottom};
  data->uEdge = EdgeNumber(panel->edge);
  return 1;
}
