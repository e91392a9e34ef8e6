// Ending the session's earlier swaybg: only swaybg, only on this display, and
// never one the caller keeps. Real processes: a copy of sleep named swaybg.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/qt/wallpaper/setters/session_processes.h"
#include "platform/host/qt/wallpaper/setters/tied_process.h"
#include "tests/host/wallpaper_test_support.h"

namespace host::qt {
namespace {

using wallpaper_test::IsRunning;
using wallpaper_test::RunsExecutable;
using wallpaper_test::ScopedEnvironment;
using wallpaper_test::TempDir;

struct Sibling {
  const char* what;
  const char* program;  // the name its executable has
  std::optional<std::string> waylandDisplay;  // "RUNTIME/" is replaced by the test's runtime folder
  std::optional<std::string> waylandSocket;   // a connection handed over by the compositor
  bool ended;
};

// Brelo's display is "wayland-brelo-test-PID" in the test's runtime folder.
std::vector<Sibling> Siblings() {
  const std::string display = "wayland-brelo-test-" + std::to_string(::getpid());
  return {
      {"a swaybg on the same display", "swaybg", display, std::nullopt, true},
      {"the same display named by its path", "swaybg", "RUNTIME/" + display, std::nullopt, true},
      {"the compositor's own swaybg", "swaybg", display, "3", true},
      {"a swaybg on another display", "swaybg", display + "-other", std::nullopt, false},
      {"a swaybg with no display", "swaybg", std::nullopt, std::nullopt, false},
      {"another program on the same display", "sleep", display, std::nullopt, false},
  };
}

TEST(SessionSwaybg, EndsOnlyTheSwaybgOfThisDisplay) {
  const TempDir runtime;
  const TempDir programs;
  for (const char* name : {"swaybg", "sleep"}) {
    std::filesystem::copy_file("/bin/sleep", programs / name);
  }
  const std::string display = "wayland-brelo-test-" + std::to_string(::getpid());
  std::vector<std::string> images;
  std::vector<pid_t> started;
  for (const Sibling& sibling : Siblings()) {
    std::optional<std::string> value = sibling.waylandDisplay;
    if (value && value->starts_with("RUNTIME/")) value = runtime.path() + value->substr(7);
    const ScopedEnvironment environment({{"WAYLAND_DISPLAY", value},
                                         {"WAYLAND_SOCKET", sibling.waylandSocket},
                                         {"XDG_RUNTIME_DIR", runtime.path()}});
    const std::optional<pid_t> process =
        StartProcess(programs / sibling.program, {"infinity"}, Lifetime::OwnSession);
    ASSERT_TRUE(process) << sibling.what;
    started.push_back(*process);
    images.push_back(programs / sibling.program);
  }
  // The one the caller keeps: a swaybg on the same display, as the new one is.
  const ScopedEnvironment environment({{"WAYLAND_DISPLAY", display}, {"XDG_RUNTIME_DIR", runtime.path()}});
  const std::optional<pid_t> kept = StartProcess(programs / "swaybg", {"infinity"}, Lifetime::OwnSession);
  ASSERT_TRUE(kept);
  // Started from the copies' images, not a fork of this program still.
  for (std::size_t i = 0; i < started.size(); ++i) ASSERT_TRUE(RunsExecutable(started[i], images[i]));
  ASSERT_TRUE(RunsExecutable(*kept, programs / "swaybg"));

  EXPECT_TRUE(SessionRunsProgram("swaybg"));
  EXPECT_FALSE(SessionRunsProgram("hyprpaper"));

  std::map<pid_t, bool> asked;  // and whether it is the compositor's
  EndSessionSwaybg([&](const SwaybgProcess& swaybg) {
    asked[swaybg.process] = swaybg.compositors;
    return swaybg.process == *kept;
  });

  EXPECT_TRUE(IsRunning(*kept));
  const std::vector<Sibling> siblings = Siblings();
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    EXPECT_EQ(!IsRunning(started[i]), siblings[i].ended) << siblings[i].what;
    if (siblings[i].ended) {
      EXPECT_EQ(asked[started[i]], siblings[i].waylandSocket.has_value()) << siblings[i].what;
    }
    ::kill(started[i], SIGKILL);
    ::waitpid(started[i], nullptr, 0);
  }
  EXPECT_EQ(asked.size(), 4u) << "only the swaybg of this display are offered";
  ::kill(*kept, SIGKILL);
  ::waitpid(*kept, nullptr, 0);
}

}  // namespace
}  // namespace host::qt
