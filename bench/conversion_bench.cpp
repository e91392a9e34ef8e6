// One conversion of a 6000x4000 JPEG (quality 90) into the wallpaper bitmap:
// inside the program against ImageMagick's `convert` and libjpeg's `djpeg -bmp`,
// in the same run; peak memory of each measured in a child process. Then the
// phases of one try, each timed alone with the same library calls, and the
// refusal of a 300-byte file whose header claims 16000x8000.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <Magick++.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "bench/recording_reporter.h"
#include "rotation/pictures/bitmap_conversion.h"
#include "rotation/pictures/bitmap_rows.h"
#include "rotation/pictures/library_generation.h"
#include "platform/winapi/process_temporary_folder.h"
#include "rotation/pictures/image_library.h"
#include "rotation/picture_file.h"

// POSIX leaves this declaration to the program; it is handed to the spawned commands so that they
// run in the same environment.
extern char** environ;

namespace {

// Both paths are set once in main, before any helper runs; forked children inherit them.
std::string g_folder;
std::string g_picture;

// ImageMagick's own program, not a wrapper that may stand in front of it:
// generation 6's, or 7's under the name that keeps 6's command line.
std::string ConvertProgram() {
  for (const char* candidate :
       {"/usr/bin/convert-im6.q16", "/usr/bin/convert-im7.q16", "/usr/bin/convert"}) {
    if (access(candidate, X_OK) == 0) {
      return candidate;
    }
  }
  // A bare name still works, because posix_spawnp looks it up in PATH.
  return "convert";
}

std::vector<std::string> ConvertCommand() {
  // The same density as DecodedForBitmap sets, so both sides write comparable bitmaps. The "BMP:"
  // prefix fixes the output format whatever the file's name.
  return {ConvertProgram(), g_picture, "-units", "PixelsPerInch", "-density", "72",
          "BMP:" + g_folder + "/convert.bmp"};
}

std::vector<std::string> DjpegCommand() {
  return {"djpeg", "-bmp", "-outfile", g_folder + "/djpeg.bmp", g_picture};
}

// Runs the command and returns its peak resident size in KiB (0 on failure).
long RunCommand(const std::vector<std::string>& command) {
  // The pointers refer to the strings inside `command`, which must stay unchanged until the spawn
  // has returned. The closing null marks the end of the argument list.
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
  // wait4 reports the usage of this one child, where RUSAGE_CHILDREN would give the largest peak
  // of all the children waited for so far.
  wait4(child, &status, 0, &usage);
  // A child ended by a signal or with a non-zero status counts as failed too.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : 0;
}

// A baseline JPEG whose frame header is changed to claim `width` x `height`,
// cut to `bytes`.
void MakeTinyHugeClaim(const std::string& path) {
  Magick::Image image(Magick::Geometry(8, 8), Magick::Color("grey"));
  image.magick("JPEG");
  Magick::Blob blob;
  image.write(&blob);
  std::string jpeg(static_cast<const char*>(blob.data()), blob.length());
  // The search starts after the two-byte start marker, and its bound keeps the furthest byte
  // touched, i + 8, inside the data.
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF &&
        static_cast<unsigned char>(jpeg[i + 1]) == 0xC0) {
      // After the marker FF C0 come two length bytes and one precision byte, then height and
      // width, high byte first. 8000 becomes 1F 40 at offsets 5 and 6, and 16000 becomes 3E 80 at
      // offsets 7 and 8.
      jpeg[i + 5] = static_cast<char>(8000 >> 8);
      jpeg[i + 6] = static_cast<char>(8000 & 0xFF);
      jpeg[i + 7] = static_cast<char>(16000 >> 8);
      jpeg[i + 8] = static_cast<char>(16000 & 0xFF);
      break;
    }
  }
  // Cuts a longer file and fills a shorter one with zero bytes, so the size is 300 either way.
  jpeg.resize(300, '\0');
  std::ofstream(path, std::ios::binary) << jpeg;
}

// The blob takes its own copy of the bytes, so the buffer that was read can go when this returns.
// The picture must already exist.
Magick::Blob PictureBlob() {
  std::optional<PictureBytes> bytes = ReadPictureFile(g_picture, 64u << 20);
  return Magick::Blob(bytes->data.get(), bytes->size);
}

// The picture decoded and set up as the converter writes it: 72 dpi, BMP.
Magick::Image DecodedForBitmap() {
  Magick::Image image;
  // Naming the format before the read selects the decoder; naming BMP afterwards changes only what
  // a later write produces.
  image.magick("JPEG");
  image.read(PictureBlob());
  image.resolutionUnits(Magick::PixelsPerInchResolution);
  SetDensity(image, kBitmapPixelsPerInch);
  image.magick("BMP");
  return image;
}

// Registers the phases in the order in which they run, and that order matters: the fsync phase
// copies the phase.bmp that the encode phase leaves behind. Input that a phase merely needs is
// prepared before its loop, outside the measured time.
void RegisterPhases() {
  benchmark::RegisterBenchmark("phase_read_file", [](benchmark::State& state) {
    for (auto _ : state) {
      benchmark::DoNotOptimize(ReadPictureFile(g_picture, 64u << 20));
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
  benchmark::RegisterBenchmark("phase_ping", [](benchmark::State& state) {
    const Magick::Blob blob = PictureBlob();
    for (auto _ : state) {
      Magick::Image probe;
      probe.magick("JPEG");
      // A ping reads the picture's properties, such as its size, without handing back pixels, so
      // this is the cost of looking before decoding.
      probe.ping(blob);
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
  benchmark::RegisterBenchmark("phase_decode", [](benchmark::State& state) {
    const Magick::Blob blob = PictureBlob();
    for (auto _ : state) {
      Magick::Image image;
      image.magick("JPEG");
      image.read(blob);
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
  // The bitmap written as every try writes it, and the library's own
  // encoder writing the same bytes, for comparison.
  benchmark::RegisterBenchmark("phase_encode_and_write", [](benchmark::State& state) {
    const Magick::Image image = DecodedForBitmap();
    for (auto _ : state) {
      // Opening and closing are part of the measured time, and O_TRUNC makes each iteration start
      // from an empty file.
      const int fd = open((g_folder + "/phase.bmp").c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (WriteBitmapRows(image, fd) != BitmapRowsResult::Written) {
        state.SkipWithError("the rows were not written");
      }
      close(fd);
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
  benchmark::RegisterBenchmark("library_encoder_and_write", [](benchmark::State& state) {
    Magick::Image image = DecodedForBitmap();
    for (auto _ : state) {
      image.write("BMP:" + g_folder + "/encoder.bmp");
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
  benchmark::RegisterBenchmark("phase_fsync_and_rename", [](benchmark::State& state) {
    const std::string written = g_folder + "/phase.bmp";
    for (auto _ : state) {
      // The rename below uses up the .tmp file, so each iteration needs a new one. The copy is
      // left out of the time, but it gives fsync freshly written data to flush.
      state.PauseTiming();
      std::filesystem::copy_file(written, written + ".tmp",
                                 std::filesystem::copy_options::overwrite_existing);
      state.ResumeTiming();
      // Read access is enough here: fsync flushes the file's data, whichever descriptor wrote it.
      const int fd = open((written + ".tmp").c_str(), O_RDONLY | O_CLOEXEC);
      fsync(fd);
      close(fd);
      std::rename((written + ".tmp").c_str(), (g_folder + "/renamed.bmp").c_str());
      // The new name is an entry in the folder, so the folder is flushed as well to make the
      // rename last through a crash.
      const int folder = open(g_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      fsync(folder);
      close(folder);
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
  benchmark::RegisterBenchmark("refuse_300_bytes_claiming_16000x8000",
                               [](benchmark::State& state) {
    const std::string tiny = g_folder + "/tiny.jpg";
    MakeTinyHugeClaim(tiny);
    for (auto _ : state) {
      // Here success is the error: the benchmark times a refusal, so a true result means that it
      // measured something else.
      if (ConvertPictureToBitmap(tiny, g_folder + "/refused.bmp")) {
        state.SkipWithError("the tiny file was converted");
      }
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
}

bool ConvertInProgram() {
  return ConvertPictureToBitmap(g_picture, g_folder + "/brelo.bmp");
}

struct ChildCost {
  double wallSeconds = 0;
  double cpuSeconds = 0;  // user and system, all threads
  long peakKiB = 0;       // 0 when the child failed
};

double Seconds(const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; }

// Waits for the child and gathers its cost. The wall time runs from `started` until the child has
// been collected, so it includes starting and ending the process, for fork and spawn alike.
ChildCost AwaitChild(pid_t child, std::chrono::steady_clock::time_point started) {
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  ChildCost cost;
  cost.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  cost.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  cost.peakKiB = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : 0;
  return cost;
}

ChildCost CostOfCommand(const std::vector<std::string>& command) {
  std::vector<char*> arguments;
  for (const std::string& argument : command) {
    arguments.push_back(const_cast<char*>(argument.c_str()));
  }
  arguments.push_back(nullptr);
  const auto started = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawnp(&child, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) {
    // The default cost has a peak of 0, which callers read as a failure.
    return {};
  }
  return AwaitChild(child, started);
}

bool ConvertInProgram();

ChildCost CostOfInProgramConversion() {
  const auto started = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    // _exit leaves out the static destructors and the flushing of stdio, so text still buffered by
    // the parent is not printed a second time by the child.
    _exit(ConvertInProgram() ? 0 : 1);
  }
  return AwaitChild(child, started);
}

// Sorts its own copy, so the caller's values keep their order. It needs at least one value: seven
// give the one at index 3, four give the mean of those at indices 1 and 2.
double MedianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Rounds that alternate the two, each in a process of its own. On a machine
// shared with other work the best round is the one least disturbed; the
// ratio of each round pairs runs made close in time; the spread (slowest /
// fastest) says how steady the program is.
void PrintInterleavedRatios(int rounds) {
  std::vector<double> ownWall, ownCpu, convertWall, convertCpu, wallRatios;
  for (int round = 0; round < rounds; ++round) {
    const ChildCost own = CostOfInProgramConversion();
    const ChildCost theirs = CostOfCommand(ConvertCommand());
    // One failed run abandons the whole comparison, since its time would distort the best, the
    // median and the ratios.
    if (own.peakKiB == 0 || theirs.peakKiB == 0) {
      std::printf("interleaved rounds: a conversion failed\n");
      return;
    }
    ownWall.push_back(own.wallSeconds * 1000);
    ownCpu.push_back(own.cpuSeconds * 1000);
    convertWall.push_back(theirs.wallSeconds * 1000);
    convertCpu.push_back(theirs.cpuSeconds * 1000);
    // Below 1 the program was faster: 300 ms against 400 ms gives 0.75.
    wallRatios.push_back(own.wallSeconds / theirs.wallSeconds);
  }
  const auto best = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  const auto worst = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
  // The ratio of the bests may pair two different rounds, while the median and the range in
  // brackets come from ratios taken within one round. For the ratios, `best` is the smallest and
  // `worst` the largest.
  std::printf("%d alternating rounds, each in its own process (fork / spawn), ms:\n"
              "  in-program best %.0f wall, %.0f CPU, median %.0f wall; convert best %.0f wall, "
              "%.0f CPU, median %.0f wall\n"
              "  ratio in-program / convert: best %.2f wall, %.2f CPU; median of rounds %.2f "
              "(%.2f-%.2f) (goal at most 1.0)\n"
              "  in-program spread (slowest / fastest round): %.2f wall, %.2f CPU\n",
              rounds, best(ownWall), best(ownCpu), MedianOf(ownWall), best(convertWall),
              best(convertCpu), MedianOf(convertWall), best(ownWall) / best(convertWall),
              best(ownCpu) / best(convertCpu), MedianOf(wallRatios), best(wallRatios),
              worst(wallRatios), worst(ownWall) / best(ownWall), worst(ownCpu) / best(ownCpu));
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


// The high-water mark of this process so far, in KiB on Linux. It never falls, so it has to be
// read before any large work is done here.
long OwnPeak() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  // Takes the benchmark library's own options out of the arguments.
  benchmark::Initialize(&argc, argv);
  InitializeImageLibrary(argv[0], winapi::ProcessTemporaryFolder());
  g_folder = bench_files::MakeTempFolder("conv");
  g_picture = g_folder + "/in.jpg";
  {
    // In a child, so this process stays small for the memory figures.
    pid_t child = fork();
    if (child == 0) {
      bench_files::MakePhoto(g_picture);
      _exit(0);
    }
    // The picture has to be complete before its size is read below, as file_size throws when the
    // file is missing.
    waitpid(child, nullptr, 0);
  }
  std::printf("picture: %s, %ju bytes; convert is %s\n", g_picture.c_str(),
              static_cast<std::uintmax_t>(std::filesystem::file_size(g_picture)),
              ConvertProgram().c_str());

  // The peaks are taken before any benchmark decodes the picture in this process. A forked child
  // starts with its parent's pages, so its peak includes them, and ownPeak is printed beside it to
  // show how much that can be.
  const long ownPeak = OwnPeak();
  const long inProgramPeak = PeakOfInProgramConversion();
  const long convertPeak = RunCommand(ConvertCommand());
  const long djpegPeak = RunCommand(DjpegCommand());

  // The names given here are the keys looked up in the reporter's results below, so both must
  // change together.
  benchmark::RegisterBenchmark("in_program", [](benchmark::State& state) {
    for (auto _ : state) {
      if (!ConvertInProgram()) {
        state.SkipWithError("conversion failed");
      }
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
  // The work happens in a child, whose CPU time is not this process's, so only real time can
  // describe it.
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

  // Runs before the benchmarks, while this process is still small and cheap to fork.
  PrintInterleavedRatios(7);
  RegisterPhases();

  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  auto& s = reporter.seconds;
  // Each group of figures is printed only when all its entries exist; a filter on the command line
  // can leave some out.
  if (s.count("in_program") && s.count("convert") && s.count("djpeg")) {
    std::printf("time ratio in-program / convert: %.2f (goal at most 1.0)\n",
                s["in_program"] / s["convert"]);
    if (s.count("phase_fsync_and_rename")) {
      // Takes out the cost of making the file durable, to compare the conversion work alone.
      std::printf("time ratio in-program without fsync+rename / convert: %.2f\n",
                  (s["in_program"] - s["phase_fsync_and_rename"]) / s["convert"]);
    }
    std::printf("time ratio in-program / djpeg:   %.2f\n", s["in_program"] / s["djpeg"]);
  }
  std::printf("phases of one try (ms):");
  for (const char* phase : {"phase_read_file", "phase_ping", "phase_decode",
                            "phase_encode_and_write", "phase_fsync_and_rename"}) {
    // The 6 skips "phase_", so "phase_ping" is printed as "ping"; the times are in seconds and are
    // shown in milliseconds.
    if (s.count(phase)) std::printf(" %s %.1f;", phase + 6, s[phase] * 1000);
  }
  std::printf("\n");
  if (s.count("phase_encode_and_write") && s.count("library_encoder_and_write")) {
    std::printf("time ratio rows written / library encoder: %.2f\n",
                s["phase_encode_and_write"] / s["library_encoder_and_write"]);
  }
  if (s.count("refuse_300_bytes_claiming_16000x8000")) {
    std::printf("refusal of a 300-byte file claiming 16000x8000: %.2f ms\n",
                s["refuse_300_bytes_claiming_16000x8000"] * 1000);
  }
  std::printf("peak memory (KiB): in-program %ld (forked from a process of %ld), convert %ld, "
              "djpeg %ld\n",
              inProgramPeak, ownPeak, convertPeak, djpegPeak);
  // A failed djpeg run leaves 0 here, which must not become a divisor.
  if (djpegPeak > 0) {
    std::printf("memory ratio in-program / djpeg: %.2f, convert / djpeg: %.2f\n",
                static_cast<double>(inProgramPeak) / djpegPeak,
                static_cast<double>(convertPeak) / djpegPeak);
  }
  // With an error code the removal does not throw, so a leftover folder does not change the exit
  // status.
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
  return 0;
}
