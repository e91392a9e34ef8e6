// The one seam between the program and the real desktop.
//
// The platform stand-in above it (the Windows API and its class library) hands
// to the host only what a person sees or what the desktop owns, and the host
// includes nothing of the stand-in. Two implementations exist: the
// Qt host (platform/host/qt), and the scripted host (platform/host/scripted)
// that tests drive. What happens on the desktop comes back up through the
// host::DesktopEvents the host is given (platform/host/desktop_events.h).
//
// Threading: one host is installed per process, before the user-interface
// thread creates its first window. WaitForEvents is called only by the
// user-interface thread; Wake may be called from any thread; each other
// function says who may call it.
#pragma once

#include <chrono>
#include <string>

#include "platform/host/dialog_host.h"

namespace host {

class TrayHost;
class DesktopGeometryHost;

using Clock = std::chrono::steady_clock;

// A message box's icon, its buttons, and the button that closed it.
enum class MessageBoxIcon { None, Error, Question, Warning, Information };
enum class MessageBoxButtons { Ok, OkCancel };
enum class MessageBoxAnswer { Ok, Cancel };

class Host {
 public:
  virtual ~Host() = default;

  // Event loop, user-interface thread only. Returns when Wake was called, a
  // desktop event was handled, or `deadline` passed (Clock::time_point::max()
  // waits without end). Returning early is always allowed.
  virtual void WaitForEvents(Clock::time_point deadline) = 0;
  // Makes a pending or the next WaitForEvents return soon. Any thread.
  virtual void Wake() = 0;

  // A modal message box with `text`, `caption`, `icon` and `buttons`.
  // Any thread; blocks the caller only. Returns the button pressed.
  virtual MessageBoxAnswer ShowMessageBox(const std::string& text, const std::string& caption,
                                          MessageBoxIcon icon, MessageBoxButtons buttons) = 0;

  // Makes the bitmap file at `hostPath` the desktop background. Returns true
  // only when the desktop took it. Called on the rotation worker.
  virtual bool SetWallpaper(const std::string& hostPath) = 0;

  // The notification area (platform/host/tray_host.h). User-interface thread.
  virtual TrayHost& Tray() = 0;
  // Dialog windows and the folder chooser. User-interface thread only.
  virtual DialogHost& Dialogs() = 0;
  // Work area, panels, window animation and the frames' real windows
  // (platform/host/desktop_geometry_host.h). User-interface thread.
  virtual DesktopGeometryHost& DesktopGeometry() = 0;
};

// The installed host. Installing replaces the previous one; the caller keeps
// ownership and must uninstall (nullptr) before destroying it.
void Install(Host* host);
Host& Current();
bool IsInstalled();

}  // namespace host
