// Telling a live Wayland display from a stale WAYLAND_DISPLAY, on real sockets.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/qt/unix_socket.h"
#include "platform/host/qt/wayland_socket.h"
#include "tests/host/listening_socket.h"
#include "tests/host/wallpaper_test_support.h"

namespace host::qt {
namespace {

using wallpaper_test::ListeningSocket;
using wallpaper_test::ScopedEnvironment;
using wallpaper_test::TempDir;

// The kernel's name for this process, which it cuts to 15 characters; getline drops the line end.
// The tests listen on their sockets themselves, so this is the name a live socket should lead to.
std::string OwnProgramName() {
  std::ifstream comm("/proc/self/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// An optional separates a variable that is unset from one that is set but empty; in expected,
// nullopt means that there is no path.
struct PathCase {
  const char* name;
  std::optional<std::string> waylandDisplay;
  std::optional<std::string> runtimeDir;
  std::optional<std::string> expected;
};

class WaylandSocketPathTest : public testing::TestWithParam<PathCase> {};

// A relative name is joined to the runtime folder: "wayland-1" and "/run/user/1000" give
// "/run/user/1000/wayland-1". Without that folder it has no path, while an absolute name needs no
// folder. An empty name counts like an unset one.
TEST_P(WaylandSocketPathTest, FollowsTheWaylandRules) {
  const ScopedEnvironment environment(
      {{"WAYLAND_DISPLAY", GetParam().waylandDisplay}, {"XDG_RUNTIME_DIR", GetParam().runtimeDir}});
  EXPECT_EQ(WaylandSocketPath(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, WaylandSocketPathTest,
    testing::ValuesIn(std::vector<PathCase>{
        {"Unset", std::nullopt, "/run/user/1000", std::nullopt},
        {"Empty", "", "/run/user/1000", std::nullopt},
        {"NameInRuntimeDir", "wayland-1", "/run/user/1000", "/run/user/1000/wayland-1"},
        {"AbsolutePath", "/tmp/compositor/socket", std::nullopt, "/tmp/compositor/socket"},
        {"NameWithoutRuntimeDir", "wayland-1", std::nullopt, std::nullopt},
    }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(WaylandDisplay, ALiveSocketIsReachableAndNamesItsProgram) {
  const TempDir runtime;
  const ListeningSocket compositor(runtime / "wayland-7");
  const ScopedEnvironment environment(
      {{"WAYLAND_DISPLAY", "wayland-7"}, {"XDG_RUNTIME_DIR", runtime.path()}});

  EXPECT_TRUE(WaylandDisplayReachable());
  EXPECT_EQ(WaylandCompositorName(), OwnProgramName());
}

TEST(WaylandDisplay, StaleOrMissingSocketsAreNotReachable) {
  const TempDir runtime;
  // Three ways to fail: a socket whose listener has closed, an ordinary file, and a name with
  // nothing behind it. The temporary ofstream closes at the end of its statement, so the file is
  // complete before the loop.
  ListeningSocket crashed(runtime / "wayland-stale");
  crashed.Close();
  std::ofstream(runtime / "wayland-file") << "not a socket";

  for (const char* name : {"wayland-stale", "wayland-file", "wayland-missing"}) {
    const ScopedEnvironment environment(
        {{"WAYLAND_DISPLAY", name}, {"XDG_RUNTIME_DIR", runtime.path()}});
    EXPECT_FALSE(WaylandDisplayReachable()) << name;
    EXPECT_EQ(WaylandCompositorName(), "") << name;
  }
}

// A compositor that stopped accepting, its queue of connections full: asked
// for by each change, it is given up on within the connection's limit.
TEST(WaylandDisplay, AListenerThatNeverAcceptsIsNotReachable) {
  const TempDir runtime;
  ListeningSocket compositor(runtime / "wayland-hung");
  // The queue has to be full before the first question, or a connection could still be queued and
  // succeed.
  compositor.FillQueue();
  const ScopedEnvironment environment(
      {{"WAYLAND_DISPLAY", "wayland-hung"}, {"XDG_RUNTIME_DIR", runtime.path()}});
  // Room for a busy machine to schedule the asking thread late.
  const std::chrono::milliseconds limit = kUnixConnectLimit + std::chrono::seconds(2);

  // The result is an optional, empty when the call outlasts the limit. An empty optional does not
  // equal false, so this fails on a late answer as well as on a wrong one.
  EXPECT_EQ(wallpaper_test::ResultWithin(limit, compositor, [] { return WaylandDisplayReachable(); }),
            false);
  // Has a full limit of its own, and again an empty optional differs from an empty name.
  EXPECT_EQ(wallpaper_test::ResultWithin(limit, compositor, [] { return WaylandCompositorName(); }),
            "");
}

}  // namespace
}  // namespace host::qt
