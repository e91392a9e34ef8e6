#include "platform/winapi/shell.h"

#include <cstring>
#include <string>

#include "platform/host/host.h"
#include "platform/host/tray_host.h"
#include "platform/winapi/icon.h"

namespace {

// A text field that may lack its terminator still ends inside its field.
template <std::size_t N>
std::string FieldText(const CHAR (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

host::TrayIconPicture PictureOf(HICON icon) {
  host::TrayIconPicture picture{icon, {}};
  if (const winapi::IconResource* resource = winapi::IconResourceOf(icon)) {
    picture.pngImages = resource->pngImages;
  }
  return picture;
}

// Only the parts the flag word names travel with the request.
host::TrayIconChange ChangeFrom(const NOTIFYICONDATAA& data) {
  host::TrayIconChange change;
  if (data.uFlags & NIF_MESSAGE) change.callbackMessage = data.uCallbackMessage;
  if (data.uFlags & NIF_ICON) change.picture = PictureOf(data.hIcon);
  if (data.uFlags & NIF_TIP) change.tip = FieldText(data.szTip);
  if ((data.uFlags & NIF_STATE) && (data.dwStateMask & NIS_HIDDEN)) {
    change.hidden = (data.dwState & NIS_HIDDEN) != 0;
  }
  if (data.uFlags & NIF_INFO) {
    change.balloon = host::TrayBalloon{FieldText(data.szInfoTitle), FieldText(data.szInfo),
                                       data.uTimeout, data.dwInfoFlags};
  }
  return change;
}

bool IsKnownSize(DWORD size) {
  return size == NOTIFYICONDATAA_SIZE || size == sizeof(NOTIFYICONDATAA);
}

}  // namespace

BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data) {
  if (data == nullptr || !IsKnownSize(data->cbSize)) return FALSE;
  host::TrayHost& tray = host::Current().Tray();
  const host::TrayIconKey key{reinterpret_cast<std::uintptr_t>(data->hWnd), data->uID};
  bool done = false;
  switch (message) {
    case NIM_ADD:
      done = tray.AddIcon(key, ChangeFrom(*data));
      break;
    case NIM_MODIFY:
      done = tray.ModifyIcon(key, ChangeFrom(*data));
      break;
    case NIM_DELETE:
      done = tray.DeleteIcon(key);
      break;
    case NIM_SETFOCUS:
      done = tray.FocusIcon(key);
      break;
    default:
      break;
  }
  return done ? TRUE : FALSE;
}
