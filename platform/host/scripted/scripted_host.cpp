/*
 * Sleeps and wakes the event loop through a flag and a condition variable, and logs each request
 * under the same mutex before asking the test's function for the answer.
 */
#include "platform/host/scripted/scripted_host.h"

namespace host {

void ScriptedHost::WaitForEvents(Clock::time_point deadline) {
  std::unique_lock lock(m_mutex);
  // The flag keeps a Wake that came before the wait, which then returns at once.
  m_wakeup.wait_until(lock, deadline, [this] { return m_woken; });
  m_woken = false;
}

void ScriptedHost::Wake() {
  {
    std::lock_guard lock(m_mutex);
    m_woken = true;
  }
  m_wakeup.notify_all();
}

MessageBoxAnswer ScriptedHost::ShowMessageBox(const std::string& text, const std::string& caption,
                                              MessageBoxIcon icon, MessageBoxButtons buttons) {
  MessageBoxRequest request{text, caption, icon, buttons};
  {
    std::lock_guard lock(m_mutex);
    m_messageBoxes.push_back(request);
  }
  // Called with the mutex released, so the answer function may itself call MessageBoxes() without
  // deadlock.
  return answerMessageBox(request);
}

bool ScriptedHost::SetWallpaper(const std::string& hostPath) {
  {
    std::lock_guard lock(m_mutex);
    m_wallpapers.push_back(hostPath);
  }
  return answerSetWallpaper(hostPath);
}

std::vector<ScriptedHost::MessageBoxRequest> ScriptedHost::MessageBoxes() const {
  std::lock_guard lock(m_mutex);
  return m_messageBoxes;
}

std::vector<std::string> ScriptedHost::Wallpapers() const {
  std::lock_guard lock(m_mutex);
  return m_wallpapers;
}

}  // namespace host
