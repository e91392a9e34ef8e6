// One conversion of a 6000x4000 JPEG (quality 90) into the wallpaper bitmap:
// inside the program against ImageMagick's `convert` and libjpeg's `djpeg -bmp`,
// in the same run; peak memory of each measured in a child process.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <Magick++.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/recording_reporter.h"
#include "rotation/bitmap_conversion.h"
#include "rotation/image_library.h"

extern char** environ;

namespace {

std::string g_folder;
std::string g_picture;

std::string MakeTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "brelo-conv-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  return mkdtemp(name.data());
}

void MakePicture(const std::string& path) {
  Magick::Image image;
  image.size(Magick::Geometry(6000, 4000));
  image.read("plasma:fractal");
  image.quality(90);
  image.write(std::string("JPEG:") + path);
}

// ImageMagick's own program, not a wrapper that may stand in front of it.
std::string ConvertProgram() {
  for (const char* candidate : {"/usr/bin/convert-im6.q16", "/usr/bin/convert"}) {
    if (access(candidate, X_OK) == 0) {
      return candidate;
    }
  }
  return "convert";
}

std::vector<std::string> ConvertCommand() {
  return {ConvertProgram(), g_picture, "-units", "PixelsPerInch", "-density", "72",
          "BMP:" + g_folder + "/convert.bmp"};
}

std::vector<std::string> DjpegCommand() {
  return {"djpeg", "-bmp", "-outfile", g_folder + "/djpeg.bmp", g_picture};
}

// Runs the command and returns its peak resident size in KiB (0 on failure).
long RunCommand(const std::vector<std::string>& command) {
  std::vector<char*> arguments;
  for (const std::string& argument : command) {
    arguments.push_back(const_cast<char*>(argument.c_str()));
  }
  arguments.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) {
    return 0;
  }
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : 0;
}

bool ConvertInProgram() {
  return ConvertPictureToBitmap(g_picture, g_folder + "/brelo.bmp");
}

// The in-program conversion's peak, in a forked child of this small process.
long PeakOfInProgramConversion() {
  pid_t child = fork();
  if (child == 0) {
    _exit(ConvertInProgram() ? 0 : 1);
  }
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : 0;
}


long OwnPeak() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  InitializeImageLibrary(argv[0]);
  g_folder = MakeTempFolder();
  g_picture = g_folder + "/in.jpg";
  {
    // In a child, so this process stays small for the memory figures.
    pid_t child = fork();
    if (child == 0) {
      MakePicture(g_picture);
      _exit(0);
    }
    waitpid(child, nullptr, 0);
  }
  std::printf("picture: %s, %ju bytes; convert is %s\n", g_picture.c_str(),
              static_cast<std::uintmax_t>(std::filesystem::file_size(g_picture)),
              ConvertProgram().c_str());

  const long ownPeak = OwnPeak();
  const long inProgramPeak = PeakOfInProgramConversion();
  const long convertPeak = RunCommand(ConvertCommand());
  const long djpegPeak = RunCommand(DjpegCommand());

  benchmark::RegisterBenchmark("in_program", [](benchmark::State& state) {
    for (auto _ : state) {
      if (!ConvertInProgram()) {
        state.SkipWithError("conversion failed");
      }
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
  benchmark::RegisterBenchmark("convert", [](benchmark::State& state) {
    for (auto _ : state) {
      if (RunCommand(ConvertCommand()) == 0) {
        state.SkipWithError("convert failed");
      }
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
  benchmark::RegisterBenchmark("djpeg", [](benchmark::State& state) {
    for (auto _ : state) {
      if (RunCommand(DjpegCommand()) == 0) {
        state.SkipWithError("djpeg failed");
      }
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  auto& s = reporter.seconds;
  if (s.count("in_program") && s.count("convert") && s.count("djpeg")) {
    std::printf("time ratio in-program / convert: %.2f\n", s["in_program"] / s["convert"]);
    std::printf("time ratio in-program / djpeg:   %.2f\n", s["in_program"] / s["djpeg"]);
  }
  std::printf("peak memory (KiB): in-program %ld (forked from a process of %ld), convert %ld, "
              "djpeg %ld\n",
              inProgramPeak, ownPeak, convertPeak, djpegPeak);
  if (djpegPeak > 0) {
    std::printf("memory ratio in-program / djpeg: %.2f, convert / djpeg: %.2f\n",
                static_cast<double>(inProgramPeak) / djpegPeak,
                static_cast<double>(convertPeak) / djpegPeak);
  }
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
  return 0;
}
