// The test host: records every request the program makes of the desktop and
// answers as the test tells it. No display is needed.
//
// Threading: requests may come from any thread; the record is guarded. The
// answer functions run on the thread that made the request.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/scripted/scripted_desktop_geometry.h"
#include "platform/host/scripted/scripted_tray.h"
#include "platform/host/scripted/scripted_dialogs.h"

namespace host {

class ScriptedHost : public Host {
 public:
  // What happens on the desktop is reported to `events`, which outlives the host.
  explicit ScriptedHost(DesktopEvents& events) : tray(events) {}

  struct MessageBoxRequest {
    std::string text;
    std::string caption;
    MessageBoxIcon icon;
    MessageBoxButtons buttons;
  };

  // Answers; each may be replaced by a test before the request is made.
  std::function<MessageBoxAnswer(const MessageBoxRequest&)> answerMessageBox =
      [](const MessageBoxRequest&) { return MessageBoxAnswer::Ok; };
  ScriptedTray tray;
  ScriptedDesktopGeometry geometry;

  std::function<bool(const std::string& hostPath)> answerSetWallpaper = [](const std::string&) {
    return true;
  };

  void WaitForEvents(Clock::time_point deadline) override;
  void Wake() override;
  MessageBoxAnswer ShowMessageBox(const std::string& text, const std::string& caption,
                                  MessageBoxIcon icon, MessageBoxButtons buttons) override;
  bool SetWallpaper(const std::string& hostPath) override;
  ScriptedTray& Tray() override { return tray; }
  DialogHost& Dialogs() override { return dialogs; }

  // Dialogs and the folder chooser, user-interface thread only.
  ScriptedDialogs dialogs;
  ScriptedDesktopGeometry& DesktopGeometry() override { return geometry; }

  // What was asked so far, in order.
  std::vector<MessageBoxRequest> MessageBoxes() const;
  std::vector<std::string> Wallpapers() const;

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_wakeup;
  bool m_woken = false;
  std::vector<MessageBoxRequest> m_messageBoxes;
  std::vector<std::string> m_wallpapers;
};

}  // namespace host
