/*
 * Turns Shell_NotifyIconA calls into requests to the host's tray and keeps a record of what the
 * host accepted. ChangeFrom translates the caller's data, the tray carries out the request, and
 * only a success reaches RememberAccepted, which updates the one shared ShellIcons object.
 * TrayCallbackMessage and NewestTrayIcon answer from that object under its mutex, without asking
 * the host.
 */
#include "platform/winapi/shell.h"

#include <cstring>
#include <map>
#include <mutex>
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
  // An icon for which no resource is found still travels with its handle, with an empty list of
  // images.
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
  // The mask decides whether visibility changes at all: a mask of NIS_HIDDEN with dwState 0 sets
  // `hidden` to false, while a mask of 0 leaves it unset whatever dwState holds.
  if ((data.uFlags & NIF_STATE) && (data.dwStateMask & NIS_HIDDEN)) {
    change.hidden = (data.dwState & NIS_HIDDEN) != 0;
  }
  if (data.uFlags & NIF_INFO) {
    change.balloon = host::TrayBalloon{FieldText(data.szInfoTitle), FieldText(data.szInfo),
                                       data.uTimeout, data.dwInfoFlags};
  }
  return change;
}

// The icons the shell holds, with their callback messages: the events of
// the desktop name an icon only by its key.
struct ShellIcons {
  std::mutex mutex;
  std::map<host::TrayIconKey, UINT> callbackMessages;
  std::optional<host::TrayIconKey> newest;
};

ShellIcons& Icons() {
  static ShellIcons icons;
  return icons;
}

void RememberAccepted(DWORD message, const host::TrayIconKey& key, const NOTIFYICONDATAA& data) {
  ShellIcons& icons = Icons();
  std::lock_guard lock(icons.mutex);
  if (message == NIM_DELETE) {
    icons.callbackMessages.erase(key);
    // No older icon takes the place of a deleted newest one, so NewestTrayIcon gives nothing until
    // the next successful NIM_ADD.
    if (icons.newest == key) icons.newest.reset();
    return;
  }
  if (message == NIM_ADD) {
    // Zero marks an icon without a callback message, and TrayCallbackMessage reports it as none.
    // Adding a key again overwrites its earlier message.
    icons.callbackMessages[key] = (data.uFlags & NIF_MESSAGE) ? data.uCallbackMessage : 0;
    icons.newest = key;
  } else if (message == NIM_MODIFY && (data.uFlags & NIF_MESSAGE)) {
    // A change without NIF_MESSAGE does not get here, so the message noted earlier stays valid.
    icons.callbackMessages[key] = data.uCallbackMessage;
  }
}

bool IsKnownSize(DWORD size) {
  return size == NOTIFYICONDATAA_SIZE || size == sizeof(NOTIFYICONDATAA);
}

}  // namespace

BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data) {
  if (data == nullptr || !IsKnownSize(data->cbSize)) return FALSE;
  host::TrayHost& tray = host::Current().Tray();
  // Window and number together identify an icon, so two windows can each have an icon numbered 1.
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
  if (done) RememberAccepted(message, key, *data);
  return done ? TRUE : FALSE;
}

namespace winapi {

std::optional<UINT> TrayCallbackMessage(const host::TrayIconKey& key) {
  ShellIcons& icons = Icons();
  std::lock_guard lock(icons.mutex);
  auto found = icons.callbackMessages.find(key);
  if (found == icons.callbackMessages.end() || found->second == 0) return std::nullopt;
  return found->second;
}

std::optional<host::TrayIconKey> NewestTrayIcon() {
  ShellIcons& icons = Icons();
  std::lock_guard lock(icons.mutex);
  return icons.newest;
}

}  // namespace winapi
