// Asking a compositor's registry for layer-shell: real Wayland servers (the
// server library, listing the globals a compositor would), and stand-ins for
// what no healthy compositor does: never answering, hanging up.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wayland-server.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/qt/wallpaper/wayland_layer_shell_probe.h"
#include "tests/host/listening_socket.h"
#include "tests/host/wallpaper_test_support.h"

namespace host::qt {
namespace {

using namespace std::chrono_literals;
using wallpaper_test::ListeningSocket;
using wallpaper_test::ScopedEnvironment;
using wallpaper_test::TempDir;

constexpr const char* kSocketName = "wayland-probe";
// Generous: a busy machine may be slow to schedule the compositor's thread.
constexpr std::chrono::milliseconds kAnswerLimit = 3s;
// Far beyond the limit: a probe still waiting then would never have given up.
constexpr std::chrono::seconds kWatchdog = 60s;

// The globals are only listed, never bound: no requests or events needed.
constexpr wl_interface kLayerShell{"zwlr_layer_shell_v1", 4, 0, nullptr, 0, nullptr};
constexpr wl_interface kShell{"xdg_wm_base", 5, 0, nullptr, 0, nullptr};
constexpr wl_interface kOutput{"wl_output", 4, 0, nullptr, 0, nullptr};

void NeverBound(wl_client* /*client*/, void* /*data*/, std::uint32_t /*version*/, std::uint32_t /*id*/) {}

// A Wayland server on XDG_RUNTIME_DIR/`name` listing `globals`, served on a
// thread of its own.
class RegistryCompositor {
 public:
  RegistryCompositor(const char* name, const std::vector<const wl_interface*>& globals)
      : m_display(wl_display_create()) {
    EXPECT_EQ(wl_display_add_socket(m_display, name), 0);
    for (const wl_interface* global : globals) {
      EXPECT_NE(wl_global_create(m_display, global, global->version, nullptr, NeverBound), nullptr);
    }
    m_serving = std::jthread([this](const std::stop_token& stop) { Serve(stop); });
  }
  ~RegistryCompositor() {
    m_serving.request_stop();
    m_serving.join();
    wl_display_destroy_clients(m_display);
    wl_display_destroy(m_display);
  }
  RegistryCompositor(const RegistryCompositor&) = delete;
  RegistryCompositor& operator=(const RegistryCompositor&) = delete;

 private:
  void Serve(const std::stop_token& stop) {
    wl_event_loop* loop = wl_display_get_event_loop(m_display);
    while (!stop.stop_requested()) {
      wl_event_loop_dispatch(loop, 50);
      wl_display_flush_clients(m_display);
    }
  }

  wl_display* m_display;
  std::jthread m_serving;
};

// Takes every connection, then says nothing or hangs up at once.
class MuteCompositor {
 public:
  enum class OnConnect { StaySilent, HangUp };

  MuteCompositor(const std::string& path, OnConnect onConnect) : m_socket(path) {
    m_accepting = std::jthread([this, onConnect](const std::stop_token& stop) { Accept(stop, onConnect); });
  }
  ~MuteCompositor() {
    m_accepting.request_stop();
    m_accepting.join();
    for (const int client : m_clients) ::close(client);
  }
  MuteCompositor(const MuteCompositor&) = delete;
  MuteCompositor& operator=(const MuteCompositor&) = delete;

 private:
  void Accept(const std::stop_token& stop, OnConnect onConnect) {
    while (!stop.stop_requested()) {
      pollfd listening{m_socket.Descriptor(), POLLIN, 0};
      if (::poll(&listening, 1, 50) <= 0) continue;
      const int client = ::accept4(m_socket.Descriptor(), nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      if (onConnect == OnConnect::HangUp) {
        ::close(client);
      } else {
        m_clients.push_back(client);
      }
    }
  }

  ListeningSocket m_socket;
  std::vector<int> m_clients;  // the accepting thread's until it is joined
  std::jthread m_accepting;
};

enum class Behind { Nothing, StaleSocket, SilentCompositor, HangingUpCompositor, ListingWithout, ListingWith };

// What is behind WAYLAND_DISPLAY, running until the result is destroyed.
std::shared_ptr<void> Start(Behind behind, const TempDir& runtime) {
  const std::string path = runtime / kSocketName;
  switch (behind) {
    case Behind::Nothing:
      return nullptr;
    case Behind::StaleSocket: {
      auto crashed = std::make_shared<ListeningSocket>(path);
      crashed->Close();
      return crashed;
    }
    case Behind::SilentCompositor:
      return std::make_shared<MuteCompositor>(path, MuteCompositor::OnConnect::StaySilent);
    case Behind::HangingUpCompositor:
      return std::make_shared<MuteCompositor>(path, MuteCompositor::OnConnect::HangUp);
    case Behind::ListingWithout:
      return std::make_shared<RegistryCompositor>(kSocketName, std::vector{&kOutput, &kShell});
    case Behind::ListingWith:
      return std::make_shared<RegistryCompositor>(kSocketName, std::vector{&kOutput, &kLayerShell, &kShell});
  }
  return nullptr;
}

struct ProbeCase {
  const char* name;
  Behind behind;
  bool offers;
};

void PrintTo(const ProbeCase& c, std::ostream* out) { *out << c.name; }

class LayerShellProbeTest : public testing::TestWithParam<ProbeCase> {};

TEST_P(LayerShellProbeTest, AnswersFromTheRegistryOrGivesUp) {
  const TempDir runtime;
  // A WAYLAND_SOCKET handed to the test must not be taken instead.
  const ScopedEnvironment environment({{"WAYLAND_DISPLAY", kSocketName},
                                       {"XDG_RUNTIME_DIR", runtime.path()},
                                       {"WAYLAND_SOCKET", std::nullopt}});
  const std::shared_ptr<void> compositor = Start(GetParam().behind, runtime);

  std::future<bool> answer =
      std::async(std::launch::async, [] { return CompositorOffersLayerShell(kAnswerLimit); });
  ASSERT_EQ(answer.wait_for(kWatchdog), std::future_status::ready) << "the probe did not give up";
  EXPECT_EQ(answer.get(), GetParam().offers);
}

INSTANTIATE_TEST_SUITE_P(
    Compositors, LayerShellProbeTest,
    testing::ValuesIn(std::vector<ProbeCase>{
        {"NoCompositor", Behind::Nothing, false},
        {"StaleSocket", Behind::StaleSocket, false},
        {"SilentCompositor", Behind::SilentCompositor, false},
        {"HangingUpCompositor", Behind::HangingUpCompositor, false},
        {"CompositorWithoutLayerShell", Behind::ListingWithout, false},
        {"CompositorWithLayerShell", Behind::ListingWith, true},
    }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A compositor that stopped accepting lets its queue of connections fill. Each
// probe gives up by its deadline, the connection included: none waits in
// connect() for good, with the wallpaper lock held.
TEST(LayerShellProbe, AListenerThatNeverAcceptsIsGivenUpOnByTheDeadline) {
  const TempDir runtime;
  const ScopedEnvironment environment({{"WAYLAND_DISPLAY", kSocketName},
                                       {"XDG_RUNTIME_DIR", runtime.path()},
                                       {"WAYLAND_SOCKET", std::nullopt}});
  ListeningSocket compositor(runtime / kSocketName);
  compositor.FillQueue();
  constexpr std::chrono::milliseconds kLimit = 1s;
  // Room for a busy machine to schedule the probe's thread late.
  constexpr std::chrono::milliseconds kLateness = 2s;
  for (int probe = 0; probe < 5; ++probe) {
    const std::optional<bool> offers = wallpaper_test::ResultWithin(
        kLimit + kLateness, compositor, [kLimit] { return CompositorOffersLayerShell(kLimit); });
    ASSERT_TRUE(offers.has_value()) << "probe " << probe << " still waited after its deadline";
    EXPECT_FALSE(*offers) << "probe " << probe;
  }
}

}  // namespace
}  // namespace host::qt
