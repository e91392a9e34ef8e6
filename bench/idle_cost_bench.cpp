// Runs bench/idle_cost.sh against the built program and reports its figures
// as counters: wake-ups per second and resident memory while idle in the tray,
// after one pass, after many passes, and after a pass over a million names.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::filesystem::path ThisProgram() { return std::filesystem::read_symlink("/proc/self/exe"); }

void RunIdleCase(benchmark::State& state, const std::string& caseName) {
  const std::filesystem::path brelo = ThisProgram().parent_path().parent_path() / "brelo";
  const char* seconds = std::getenv("BRELO_IDLE_SECONDS");
  const std::string command = std::string("bash '") + BRELO_SOURCE_DIR + "/bench/idle_cost.sh' '" +
                              brelo.string() + "' " + (seconds != nullptr ? seconds : "60") +
                              " " + caseName;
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
// The target for each case: at most 40 MB resident.
BENCHMARK_CAPTURE(RunIdleCase, after_one_pass, std::string("one-pass"))
    ->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(RunIdleCase, after_100_passes, std::string("passes:100"))
    ->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(RunIdleCase, after_a_pass_over_1000000_names, std::string("names:1000000"))
    ->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
