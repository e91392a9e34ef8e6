// The host's part of a wallpaper change on the X11 root window, after the
// bitmap is written: hand-over, load, scale to cover 1920x1080, put. The
// bitmap is the converter's own 72-dpi BMP of a 6000x4000 JPEG (quality 90).
// Also each phase on its own, the conversion before it, and the earlier way
// (Qt decodes the whole bitmap, then scales it smoothly) for comparison.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <Magick++.h>

#include <QImage>
#include <QImageReader>
#include <QRect>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "bench/virtual_screen.h"
#include "platform/host/qt/wallpaper/desktop_wallpaper.h"
#include "platform/host/qt/wallpaper/x11_root/cover_scale.h"
#include "platform/host/qt/wallpaper/x11_root/mapped_bitmap.h"
#include "platform/host/qt/wallpaper/x11_root/x11_monitors.h"
#include "platform/host/qt/wallpaper/x11_root/x11_root_wallpaper.h"
#include "rotation/pictures/bitmap_conversion.h"
#include "platform/winapi/process_temporary_folder.h"
#include "rotation/pictures/image_library.h"

namespace {

// Times named steps of showing one prepared bitmap on a virtual X server and prints how their
// medians add up. main starts the server, makes the photo and bitmap, fills the globals, then
// registers and runs the cases. The lambdas capture nothing, so the globals are their only input
// and must be set before the run. Wall times gather in g_milliseconds and CPU averages in two
// further maps, keyed by case name; main reads them back by the same strings after the run, so a
// name changed in one place must change in all.
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr double kHostPartGoalMs = 60;

std::string g_folder;
std::string g_picture;
std::string g_bitmap;

// Each iteration's wall time, for medians: the machine is shared and noisy.
std::map<std::string, std::vector<double>> g_milliseconds;
// CPU time per iteration of this process (all its threads) and of the X
// server: on a loaded machine the wall time says more about the others.
std::map<std::string, double> g_ownCpuMs;
std::map<std::string, double> g_serverCpuMs;
// Until main stores the server's id, -1 names no /proc entry and ProcessCpuMs gives 0.
pid_t g_serverPid = -1;

// Seconds and nanoseconds join into milliseconds: 2 s and 500,000,000 ns give 2500. Only the
// difference of two readings means anything.
double OwnCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// User and system time of a process, from /proc (clock ticks).
double ProcessCpuMs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  // The second field is the program name in parentheses, which may itself hold spaces or ')'.
  // Searching from the end finds the bracket that closes it; an unreadable file leaves the text
  // empty and yields 0.
  const std::size_t end = text.rfind(')');
  if (end == std::string::npos) return 0;
  // Skipping ") " puts the stream at field 3, which is why the count below starts at 3, not 1.
  std::istringstream fields(text.substr(end + 2));
  std::string field;
  double user = 0, system = 0;
  // Fields 14 and 15 are user and system time. A line that ends early stops the loop and leaves
  // the missing value at 0.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) user = std::stod(field);
    if (i == 15) system = std::stod(field);
  }
  // Ticks become milliseconds through the system's tick rate: at 100 per second, 25 ticks are 250
  // ms. One tick is then 10 ms, too coarse for a single iteration, so Timed divides a whole run's
  // difference.
  return (user + system) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Marks the run as failed but does not leave the caller; work that cannot go on after a failure
// has to return by itself.
void Check(benchmark::State& state, bool ok, const char* what) {
  if (!ok) state.SkipWithError(what);
}

// Runs `work` once per iteration, keeping each wall time but only the average CPU time. The CPU
// readings sit outside the loop, so they also cover its bookkeeping. A repeated run under the same
// name adds to the wall times and replaces the CPU averages.
template <typename Work>
void Timed(benchmark::State& state, const char* name, Work work) {
  const double ownStart = OwnCpuMs();
  const double serverStart = ProcessCpuMs(g_serverPid);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    work(state);
    g_milliseconds[name].push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  const double iterations = double(state.iterations());
  g_ownCpuMs[name] = (OwnCpuMs() - ownStart) / iterations;
  g_serverCpuMs[name] = (ProcessCpuMs(g_serverPid) - serverStart) / iterations;
}

// Sorts a copy, so the recorded order stays. Of 15 values it takes index 7; an even count averages
// the middle two. A case that did not run, for instance because a filter left it out, gives 0.
double Median(const char* name) {
  std::vector<double> values = g_milliseconds[name];
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void RegisterAll() {
  benchmark::RegisterBenchmark("conversion_before_hand_over", [](benchmark::State& state) {
    Timed(state, "conversion_before_hand_over", [](benchmark::State& s) {
      Check(s, ConvertPictureToBitmap(g_picture, g_bitmap), "conversion");
    });
  })->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
  // Takes the whole way through SetDesktopWallpaper, while the next case calls the root window
  // setter directly. The difference of their medians is printed as the cost of choosing a setter.
  benchmark::RegisterBenchmark("host_part", [](benchmark::State& state) {
    Timed(state, "host_part", [](benchmark::State& s) {
      Check(s, host::qt::SetDesktopWallpaper(g_bitmap), "not shown");
    });
  })->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("phase_root_window_only", [](benchmark::State& state) {
    Timed(state, "phase_root_window_only", [](benchmark::State& s) {
      Check(s, host::qt::SetX11RootWallpaper(g_bitmap), "not shown");
    });
  })->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();
  // Stops at the scaled image and hands nothing to the X server, so subtracting it from the root
  // window case leaves connection, put and show.
  benchmark::RegisterBenchmark("phase_map_and_scale", [](benchmark::State& state) {
    Timed(state, "phase_map_and_scale", [](benchmark::State& s) {
      const auto bitmap = host::qt::MappedBitmap::Open(g_bitmap);
      Check(s, bitmap.has_value(), "not mapped");
      // Check has only recorded the failure; without this return the empty optional would be
      // dereferenced below.
      if (!bitmap) return;
      const QImage screen = host::qt::CoverImage(*bitmap, kScreenWidth, kScreenHeight);
      // Uses the pixels as far as the compiler can tell, so the scaling cannot be dropped as dead
      // work.
      benchmark::DoNotOptimize(screen.constBits());
    });
  })->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();
  // What asking for the monitors adds to each change: its round trips on the
  // change's fresh connection, extension look-ups included.
  benchmark::RegisterBenchmark("phase_monitor_query", [](benchmark::State& state) {
    // Does not go through Timed, because connecting and disconnecting must stay out of the
    // recorded time. The library's own figure for this case still includes both, and no CPU
    // average is stored.
    for (auto _ : state) {
      xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
      const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
      const auto start = std::chrono::steady_clock::now();
      const std::vector<QRect> monitors = host::qt::X11MonitorAreas(connection, screen);
      g_milliseconds["phase_monitor_query"].push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
      Check(state, monitors.size() == 1, "not one monitor");
      xcb_disconnect(connection);
    }
  })->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("earlier_qt_decode_and_scale", [](benchmark::State& state) {
    Timed(state, "earlier_qt_decode_and_scale", [](benchmark::State& s) {
      QImageReader reader(QString::fromStdString(g_bitmap));
      // 0 lifts Qt's limit on the memory one image may take; 6000x4000 pixels at four bytes each
      // already need 96 MB.
      reader.setAllocationLimit(0);
      const QImage whole = reader.read();
      Check(s, !whole.isNull(), "not decoded");
      const QImage screen = host::qt::CoverImage(whole, kScreenWidth, kScreenHeight);
      benchmark::DoNotOptimize(screen.constBits());
    });
  })->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  InitializeImageLibrary(argv[0], winapi::ProcessTemporaryFolder());
  // Has to live until the benchmarks are done, since they draw on its display.
  VirtualScreen screen(kScreenWidth, kScreenHeight);
  if (screen.display().empty()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  g_serverPid = screen.pid();
  setenv("DISPLAY", screen.display().c_str(), 1);
  // Removes what would tie the process to the desktop session it was started from, leaving only
  // the virtual display set above.
  for (const char* name : {"XDG_CURRENT_DESKTOP", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"}) {
    unsetenv(name);
  }
  g_folder = bench_files::MakeTempFolder("root");
  g_picture = g_folder + "/in.jpg";
  g_bitmap = g_folder + "/zidovarer.bmp";
  bench_files::MakePhoto(g_picture);
  // Done once ahead of the run so the other cases find a bitmap even when a filter leaves the
  // conversion case out. That case later writes to the same path.
  if (!ConvertPictureToBitmap(g_picture, g_bitmap)) {
    std::fprintf(stderr, "the conversion failed\n");
    return 1;
  }
  std::printf("bitmap %ju bytes, screen %dx%d on %s\n",
              std::uintmax_t(std::filesystem::file_size(g_bitmap)), kScreenWidth, kScreenHeight,
              screen.display().c_str());

  RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // Medians are read after the run; each stays 0 for a case that was filtered out.
  const double hostPart = Median("host_part");
  const double mapAndScale = Median("phase_map_and_scale");
  const double earlier = Median("earlier_qt_decode_and_scale");
  const double rootOnly = Median("phase_root_window_only");
  // The parts are differences of medians from separate runs. With host part 50, root window 48 and
  // map and scale 30, it prints 2 for the choice and 18 for connection, put and show. Noise can
  // make a small difference negative.
  std::printf("medians (ms): host part %.1f = choice of the desktop's setter %.1f + root window "
              "%.1f (map and scale %.1f, connection + put + show %.1f); earlier Qt decode and "
              "scale %.1f; conversion before the hand-over %.0f\n",
              hostPart, hostPart - rootOnly, rootOnly, mapAndScale, rootOnly - mapAndScale,
              earlier, Median("conversion_before_hand_over"));
  std::printf("asking for the monitors (ms, median): %.2f\n", Median("phase_monitor_query"));
  std::printf("host part / goal of %.0f ms: %.2f (%s)\n", kHostPartGoalMs,
              hostPart / kHostPartGoalMs, hostPart <= kHostPartGoalMs ? "met" : "missed");
  std::printf("CPU per iteration (ms), this process + X server: host part %.1f + %.1f, "
              "root window only %.1f + %.1f, map and scale %.1f, earlier way %.1f\n",
              g_ownCpuMs["host_part"], g_serverCpuMs["host_part"],
              g_ownCpuMs["phase_root_window_only"], g_serverCpuMs["phase_root_window_only"],
              g_ownCpuMs["phase_map_and_scale"], g_ownCpuMs["earlier_qt_decode_and_scale"]);
  // Guards the division when the map and scale case was filtered out.
  if (mapAndScale > 0) {
    std::printf("load and scale, earlier way / now: %.1f\n", earlier / mapAndScale);
  }
  // The error_code overload keeps a failed clean-up from throwing after the results are printed.
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
  return 0;
}
