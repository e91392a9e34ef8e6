/*
 * Finds processes by walking /proc and keeps those that match a program name, the current user and
 * this session's Wayland socket. Both public functions share that walk: one only notes that a
 * match exists, the other ends the matches its caller does not want to keep. A process handle is
 * opened before the checks and stays open through the visit, so the checks and any signal concern
 * the same process.
 */
#include "platform/host/qt/wallpaper/setters/session_processes.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/qt/wayland_socket.h"

namespace host::qt {
namespace {

constexpr std::chrono::milliseconds kTermGrace{3000};

// A process handle (pidfd), closed when it goes out of scope.
class ProcessHandle {
 public:
  // pidfd_open gives -1 when the process is already gone; IsOpen() then reports false.
  explicit ProcessHandle(pid_t process)
      : m_fd(static_cast<int>(::syscall(SYS_pidfd_open, process, 0))) {}
  ~ProcessHandle() {
    if (m_fd >= 0) ::close(m_fd);
  }
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;

  bool IsOpen() const { return m_fd >= 0; }
  bool Signal(int signal) const {
    return ::syscall(SYS_pidfd_send_signal, m_fd, signal, nullptr, 0) == 0;
  }
  bool EndedWithin(std::chrono::milliseconds limit) const {
    pollfd ended{m_fd, POLLIN, 0};
    // A pidfd turns readable when its process ends, which works for processes that are not our
    // children, where waitpid() cannot. Nothing is reaped here.
    return ::poll(&ended, 1, static_cast<int>(limit.count())) == 1;
  }

 private:
  int m_fd;
};

std::string ProcFile(pid_t process, const char* name) {
  return "/proc/" + std::to_string(process) + "/" + name;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // Read to the end of the stream because /proc files report a size of zero.
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The value of `name` in a NUL-separated environment block.
std::string EnvironmentEntry(std::string_view block, std::string_view name) {
  while (!block.empty()) {
    const std::size_t end = block.find('\0');
    const std::string_view entry = block.substr(0, end);
    // The size test comes first so that the index stays inside the entry. Requiring '=' right
    // after the name keeps WAYLAND_DISPLAY from matching a longer name that merely begins with it.
    if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') {
      return std::string(entry.substr(name.size() + 1));
    }
    // A last entry without a closing NUL empties the block and ends the loop.
    block = end == std::string_view::npos ? std::string_view{} : block.substr(end + 1);
  }
  return {};
}

bool Runs(pid_t process, std::string_view program) {
  std::error_code error;
  // The exe link names the running binary, whatever the process calls itself in its arguments. An
  // unreadable link counts as no match.
  const auto image = std::filesystem::read_symlink(ProcFile(process, "exe"), error);
  return !error && image.filename() == program;
}

bool OwnedByThisUser(pid_t process) {
  struct stat info {};
  return ::stat(ProcFile(process, "").c_str(), &info) == 0 && info.st_uid == ::geteuid();
}

bool DrawsOn(const std::string& environment, const std::string& socketPath) {
  return WaylandSocketPathFor(EnvironmentEntry(environment, "WAYLAND_DISPLAY"),
                              EnvironmentEntry(environment, "XDG_RUNTIME_DIR")) == socketPath;
}

std::optional<pid_t> ProcessNumber(const std::filesystem::directory_entry& entry) {
  const std::string name = entry.path().filename().string();
  pid_t process = 0;
  const auto [last, error] = std::from_chars(name.data(), name.data() + name.size(), process);
  // The whole name must be a number: "123" gives 123, while "self" and "12a" are refused.
  if (error != std::errc{} || last != name.data() + name.size() || process <= 0) return std::nullopt;
  return process;
}

void End(const ProcessHandle& handle, pid_t process) {
  // If SIGTERM cannot be delivered there is nothing to wait for, and SIGKILL is skipped.
  if (handle.Signal(SIGTERM) && !handle.EndedWithin(kTermGrace)) {
    handle.Signal(SIGKILL);
    // Gives the kill time to take effect, since the waitpid() below does not block and would miss
    // a process still ending.
    handle.EndedWithin(kTermGrace);
  }
  ::waitpid(process, nullptr, WNOHANG);  // ours to reap only when the program started it
}

// Calls `visit` with each process of this session running `program`, its
// environment, and a handle taken before it was checked: what /proc showed
// was that process, or it has ended and the handle signals nothing.
void ForEachSessionProcess(std::string_view program,
                           const std::function<void(pid_t, const std::string&, const ProcessHandle&)>& visit) {
  const std::optional<std::string> socketPath = WaylandSocketPath();
  if (!socketPath) return;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::optional<pid_t> process = ProcessNumber(entry);
    if (!process || *process == ::getpid()) continue;
    const ProcessHandle handle(*process);
    if (!handle.IsOpen() || !Runs(*process, program) || !OwnedByThisUser(*process)) continue;
    // This is the environment as it stood at exec; variables the process unset later still show.
    const std::string environment = ReadWhole(ProcFile(*process, "environ"));
    if (DrawsOn(environment, *socketPath)) visit(*process, environment, handle);
  }
}

}  // namespace

bool SessionRunsProgram(std::string_view program) {
  bool found = false;
  ForEachSessionProcess(program, [&](pid_t, const std::string&, const ProcessHandle&) { found = true; });
  return found;
}

void EndSessionSwaybg(const std::function<bool(const SwaybgProcess&)>& keep) {
  ForEachSessionProcess("swaybg", [&](pid_t process, const std::string& environment, const ProcessHandle& handle) {
    // A WAYLAND_SOCKET entry is what marks a swaybg as the compositor's own.
    if (!keep({process, !EnvironmentEntry(environment, "WAYLAND_SOCKET").empty()})) End(handle, process);
  });
}

}  // namespace host::qt
