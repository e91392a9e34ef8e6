// From launch to the picture on the X11 root window, 1920x1080, with a
// 6000x4000 JPEG (quality 90): Brelo (its first pass, started by the program
// itself) against feh, xwallpaper and hsetroot, in the same run and in turn
// each round. And start-up to the docked icon: Brelo against a minimal Qt tray
// program. Times come from the X server's events (PropertyNotify on
// _XROOTPMAP_ID; the dock request to the tray) as the watcher sees them.
//   BRELO_ROUNDS (default 8) rounds; medians and ratios are printed.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <Magick++.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "bench/virtual_screen.h"
#include "rotation/pictures/bitmap_conversion.h"
#include "platform/winapi/process_temporary_folder.h"
#include "rotation/pictures/image_library.h"

namespace {

struct Program {
  std::string name;
  std::vector<std::string> command;
};

std::string g_folder;
std::vector<Program> g_setters;  // Brelo first, then the tools found on this machine
std::map<std::string, std::vector<double>> g_pictureMs;
std::map<std::string, std::vector<double>> g_dockMs;
std::vector<double> g_conversionMs;  // the pass's conversion alone, in this process
std::string g_picture;

// The conversion every try makes (Magick++ read, full-size 72-dpi BMP
// written and renamed into place), timed here in the same rounds.
void TimeConversion() {
  const auto start = std::chrono::steady_clock::now();
  if (ConvertPictureToBitmap(g_picture, g_folder + "/converted.bmp")) {
    g_conversionMs.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
}

std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs the watcher on `command`; the milliseconds it reported for `event`.
std::optional<double> Watch(const std::string& event, const std::vector<std::string>& command) {
  std::string line = Quoted(BRELO_WATCHER) + " " + event + " --";
  for (const std::string& word : command) line += " " + Quoted(word);
  FILE* output = popen(line.c_str(), "r");
  if (output == nullptr) return std::nullopt;
  std::optional<double> found;
  char text[256];
  while (std::fgets(text, sizeof text, output) != nullptr) {
    char name[32];
    double ms = 0;
    if (std::sscanf(text, "%31s %lf", name, &ms) == 2 && event == name) found = ms;
  }
  pclose(output);
  return found;
}

bool InPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A session of its own: private home and XDG folders, no session bus (so the
// tray is the XEmbed one the watcher offers), no desktop named.
void PrivateSession(const std::string& display) {
  const std::string home = g_folder + "/home";
  const std::string config = home + "/.config";
  const std::string runtime = g_folder + "/runtime";
  std::filesystem::create_directories(config + "/brelo");
  std::filesystem::create_directories(home + "/.local/share");
  std::filesystem::create_directories(runtime);
  chmod(runtime.c_str(), 0700);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("DISPLAY", display.c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + g_folder + "/no-bus").c_str(), 1);
  for (const char* name : {"XDG_CURRENT_DESKTOP", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE",
                           "DESKTOP_SESSION", "QT_QPA_PLATFORM"}) {
    unsetenv(name);
  }
  std::ofstream(config + "/brelo/registry.txt")
      << "[HKEY_CURRENT_USER\\SOFTWARE\\Quorvane\\Brelo]\n\"Image Directory\"=\"" << g_folder
      << "/pictures\"\n\"Rotate Time\"=dword:0000000a\n\n# end\n";
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One round: every setter once, then both tray programs once, the order
// turned by one each round so no program always follows the same one.
void BM_Round(benchmark::State& state) {
  const std::vector<Program> trays = {{"brelo", {BRELO_PROGRAM}},
                                      {"minimal Qt tray", {BRELO_MINIMAL_TRAY}}};
  std::size_t round = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < g_setters.size(); ++i) {
      const Program& setter = g_setters[(i + round) % g_setters.size()];
      if (const auto ms = Watch("picture", setter.command)) {
        g_pictureMs[setter.name].push_back(*ms);
      } else {
        std::fprintf(stderr, "%s set no picture\n", setter.name.c_str());
      }
    }
    for (std::size_t i = 0; i < trays.size(); ++i) {
      const Program& tray = trays[(i + round) % trays.size()];
      if (const auto ms = Watch("dock", tray.command)) g_dockMs[tray.name].push_back(*ms);
    }
    TimeConversion();
    ++round;
  }
}

// Slowest over fastest round: how steady a program is (goal at most 1.3).
void PrintSpread(const char* what, const std::vector<double>& values) {
  if (values.empty()) return;
  const auto [fastest, slowest] = std::minmax_element(values.begin(), values.end());
  std::printf("  spread of %s (slowest / fastest of %zu rounds): %.2f (%.0f-%.0f ms)\n", what,
              values.size(), *slowest / *fastest, *fastest, *slowest);
  std::printf("    rounds (ms):");
  for (double ms : values) std::printf(" %.0f", ms);
  std::printf("\n");
}

// Brelo / `other` within each round, where both set a picture in it: runs
// close in time, so a load that comes and goes touches both alike.
void PrintRoundRatios(const std::string& other) {
  const std::vector<double>& own = g_pictureMs["brelo"];
  const std::vector<double>& theirs = g_pictureMs[other];
  if (own.empty() || own.size() != theirs.size()) return;
  std::vector<double> ratios;
  for (std::size_t i = 0; i < own.size(); ++i) ratios.push_back(own[i] / theirs[i]);
  const auto [lowest, highest] = std::minmax_element(ratios.begin(), ratios.end());
  std::printf("  Brelo / %s round by round: median %.2f, %.2f-%.2f\n", other.c_str(),
              Median(ratios), *lowest, *highest);
}

void PrintRatios() {
  const double brelo = Median(g_pictureMs["brelo"]);
  std::printf("\nlaunch to picture, medians of %zu rounds (ms), and Brelo / it:\n",
              g_pictureMs["brelo"].size());
  for (const Program& setter : g_setters) {
    const double ms = Median(g_pictureMs[setter.name]);
    if (setter.name == "brelo" || ms <= 0) {
      std::printf("  %-12s %7.0f\n", setter.name.c_str(), ms);
    } else {
      std::printf("  %-12s %7.0f   %.2f\n", setter.name.c_str(), ms, brelo / ms);
    }
  }
  const double feh = Median(g_pictureMs["feh"]);
  if (feh > 0) std::printf("  goal Brelo / feh <= 1.5 (aim 1.0): %.2f\n", brelo / feh);
  PrintRoundRatios("feh");
  PrintSpread("brelo's launch to picture", g_pictureMs["brelo"]);
  // The same machine's steadiness with another program: what it allows at best.
  PrintSpread("feh's launch to picture", g_pictureMs["feh"]);
  const double breloDock = Median(g_dockMs["brelo"]);
  const double minimalDock = Median(g_dockMs["minimal Qt tray"]);
  std::printf("start-up to the docked icon, medians (ms): brelo %.0f, minimal Qt tray %.0f\n",
              breloDock, minimalDock);
  if (minimalDock > 0) {
    std::printf("  goal Brelo / minimal <= 1.3: %.2f\n", breloDock / minimalDock);
  }
  PrintSpread("brelo's start-up to the docked icon", g_dockMs["brelo"]);
  const double conversion = Median(g_conversionMs);
  if (breloDock > 0) {
    std::printf("Brelo's pass after docking: %.0f ms, of which the conversion (Magick++ read "
                "and the full-size BMP written, kept by every try) %.0f ms\n",
                brelo - breloDock, conversion);
  }
  if (feh > 0 && conversion > 0) {
    std::printf("  without the conversion Brelo / feh would be %.2f\n", (brelo - conversion) / feh);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  InitializeImageLibrary(argv[0], winapi::ProcessTemporaryFolder());
  VirtualScreen screen(1920, 1080);
  if (screen.display().empty()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  g_folder = bench_files::MakeTempFolder("launch");
  const std::string picture = g_folder + "/pictures/large.jpg";
  bench_files::MakePhoto(picture);
  g_picture = picture;
  PrivateSession(screen.display());

  g_setters.push_back({"brelo", {BRELO_PROGRAM}});
  const std::vector<Program> tools = {
      {"feh", {"feh", "--no-fehbg", "--bg-fill", picture}},
      {"xwallpaper", {"xwallpaper", "--zoom", picture}},
      {"hsetroot", {"hsetroot", "-fill", picture}},
  };
  for (const Program& tool : tools) {
    if (InPath(tool.command[0])) {
      g_setters.push_back(tool);
    } else {
      std::printf("%s is not installed: left out\n", tool.name.c_str());
    }
  }

  const char* rounds = std::getenv("BRELO_ROUNDS");
  benchmark::RegisterBenchmark("launch_to_picture_round", BM_Round)
      ->Iterations(rounds != nullptr ? std::atoi(rounds) : 8)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatios();

  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
  return 0;
}
