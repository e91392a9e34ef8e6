// Runs bench/idle_cost.sh against the built program and reports its figures
// as counters: wake-ups per second and resident memory while idle in the tray.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::filesystem::path ThisProgram() { return std::filesystem::read_symlink("/proc/self/exe"); }

void BM_IdleInTray(benchmark::State& state) {
  const std::filesystem::path brelo = ThisProgram().parent_path().parent_path() / "brelo";
  const char* seconds = std::getenv("BRELO_IDLE_SECONDS");
  const std::string command = std::string("bash '") + BRELO_SOURCE_DIR + "/bench/idle_cost.sh' '" +
                              brelo.string() + "' " + (seconds != nullptr ? seconds : "60");
  for (auto _ : state) {
    FILE* output = popen(command.c_str(), "r");
    if (output == nullptr) {
      state.SkipWithError("cannot run idle_cost.sh");
      return;
    }
    char line[256];
    while (std::fgets(line, sizeof line, output) != nullptr) {
      std::fputs(line, stdout);
      double value = 0;
      if (std::sscanf(line, "wake-ups per second %lf", &value) == 1) {
        state.counters["wakeups_per_s"] = value;
      }
      if (std::sscanf(line, "resident memory %lf", &value) == 1) state.counters["rss_MB"] = value;
    }
    if (pclose(output) != 0) state.SkipWithError("idle_cost.sh failed");
  }
}
BENCHMARK(BM_IdleInTray)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
