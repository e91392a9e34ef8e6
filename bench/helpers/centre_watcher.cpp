// Starts a program and reports how long it took until the middle of the
// screen showed something else than at the start: on a desktop that draws the
// wallpaper itself there is no event to wait for, so the pixel is read every
// two milliseconds.
//
//   brelo_centre_watcher -- program [arguments...]
// prints "shown <ms>" (milliseconds from the start of the program), then ends
// the program if it still runs; exit status 0 when the change came within 60 s.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(60);
constexpr auto kPollInterval = std::chrono::milliseconds(2);
// Summed over the three channels: more than a scaler's rounding.
constexpr int kChangedBy = 48;

std::optional<std::uint32_t> CentrePixel(xcb_connection_t* connection, const xcb_screen_t* screen) {
  xcb_get_image_reply_t* image = xcb_get_image_reply(
      connection,
      xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
                    std::int16_t(screen->width_in_pixels / 2),
                    std::int16_t(screen->height_in_pixels / 2), 1, 1, ~0u),
      nullptr);
  if (image == nullptr) return std::nullopt;
  std::uint32_t value = 0;
  const int length = xcb_get_image_data_length(image);
  std::memcpy(&value, xcb_get_image_data(image), std::size_t(length < 4 ? length : 4));
  std::free(image);
  return value;
}

int Difference(std::uint32_t a, std::uint32_t b) {
  int sum = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    sum += std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff));
  }
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || std::strcmp(argv[1], "--") != 0) {
    std::fprintf(stderr, "usage: %s -- program [arguments...]\n", argv[0]);
    return 2;
  }
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection) != 0) return 2;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
  const xcb_screen_t* screen = screens.data;
  const std::optional<std::uint32_t> before = CentrePixel(connection, screen);
  if (!before) return 2;

  const Clock::time_point start = Clock::now();
  pid_t child = 0;
  if (posix_spawnp(&child, argv[2], nullptr, nullptr, argv + 2, environ) != 0) return 2;
  bool changed = false;
  bool ended = false;
  while (!changed && Clock::now() - start < kDeadline) {
    const std::optional<std::uint32_t> now = CentrePixel(connection, screen);
    if (!now) break;
    if (Difference(*now, *before) > kChangedBy) {
      std::printf("shown %.1f\n",
                  std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      changed = true;
      break;
    }
    if (!ended) ended = waitpid(child, nullptr, WNOHANG) == child;
    std::this_thread::sleep_for(kPollInterval);
  }
  std::fflush(stdout);
  if (!ended) {
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
  }
  xcb_disconnect(connection);
  return changed ? 0 : 1;
}
