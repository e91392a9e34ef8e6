// Scan of a large generated picture tree: ImageFileList against a minimal
// openat/readdir walk that gathers the same list, and against
// `find DIR -name '*.jpg*'`, over the same tree in the same run.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "bench/recording_reporter.h"
#include "rotation/image_file_list.h"
#include "rotation/shared_settings.h"

namespace {

// Builds a picture tree on disk, then counts the matching names in it three ways and times each.
// main generates the tree and points g_imageDirectory at it before the first scan. One untimed
// scan of each kind supplies the counts, which are compared at the end because a time ratio means
// little unless the scans found the same entries. The timed runs go through a RecordingReporter,
// whose means per case name give the printed ratios.
constexpr int kTopFolders = 40;
constexpr int kFoldersPerTop = 99;  // 40 + 40 * 99 = 4,000 folders
constexpr int kFilesPerFolder = 50;  // 4,000 * 50 = 200,000 files
// Cycled by serial number. The case-sensitive ".jpg" search accepts the first and last, so half of
// the 200,000 files, 100,000, match.
const char* const kSuffixes[] = {".jpg", ".JPG", ".png", ".jpg.bak"};

// `serial` is shared by reference across folders, so numbering and suffixes carry on: the first
// folder ends at 49 and the second starts with picture50.png.
void FillFolder(const std::filesystem::path& folder, int& serial) {
  std::filesystem::create_directories(folder);
  for (int file = 0; file < kFilesPerFolder; ++file, ++serial) {
    std::ofstream(folder / ("picture" + std::to_string(serial) + kSuffixes[serial % 4]));
  }
}

void GenerateTree(const std::string& root) {
  int serial = 0;
  for (int top = 0; top < kTopFolders; ++top) {
    std::filesystem::path topFolder = std::filesystem::path(root) / ("year" + std::to_string(top));
    FillFolder(topFolder, serial);
    for (int sub = 0; sub < kFoldersPerTop; ++sub) {
      FillFolder(topFolder / ("event" + std::to_string(sub)), serial);
    }
  }
}

// Takes no path: the folder comes from g_imageDirectory. A new list is built on each call.
std::size_t ScanWithImageFileList() {
  ImageFileList list;
  return list.GetCount();
}

// The least a walk can do for the same list: each directory opened relative
// to its parent, its entries read once, the matching names appended.
void WalkWithOpenat(int parentFd, const char* name, std::string& prefix,
                    std::vector<std::string>& found) {
  // A directory that cannot be opened is left out with its whole subtree, without a message.
  const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return;
  }
  // On success the stream owns fd and closedir closes it; on failure fd must be closed here.
  DIR* directory = fdopendir(fd);
  if (directory == nullptr) {
    close(fd);
    return;
  }
  while (const dirent* entry = readdir(directory)) {
    const char* entryName = entry->d_name;
    // The type comes with the entry, which spares a stat call per name.
    if (entry->d_type == DT_DIR) {
      if (std::strcmp(entryName, ".") != 0 && std::strcmp(entryName, "..") != 0) {
        // One buffer serves the whole walk: "/t/year0" grows to "/t/year0/event3" for the call and
        // is cut back to 8 characters afterwards.
        const std::size_t length = prefix.size();
        prefix.append(1, '/').append(entryName);
        // The parent stays open during the call, so descriptors in use grow with depth: three for
        // root, year and event.
        WalkWithOpenat(dirfd(directory), entryName, prefix, found);
        prefix.resize(length);
      }
    } else if (std::strstr(entryName, ".jpg") != nullptr) {
      // The match may lie anywhere in the name, as with find's pattern: picture3.jpg.bak counts,
      // picture1.JPG does not.
      found.push_back(prefix + "/" + entryName);
    }
  }
  closedir(directory);
}

std::size_t ScanWithOpenat(const std::string& root) {
  std::vector<std::string> found;
  std::string prefix = root;
  WalkWithOpenat(AT_FDCWD, root.c_str(), prefix, found);
  return found.size();
}

std::size_t ScanWithFind(const std::string& root) {
  // The quotes keep the shell from expanding the pattern before find sees it.
  std::string command = "find '" + root + "' -name '*.jpg*'";
  FILE* output = popen(command.c_str(), "r");
  std::size_t lines = 0;
  char buffer[1 << 16];
  std::size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, output)) > 0) {
    for (std::size_t i = 0; i < got; ++i) {
      // Adds 1 per newline, so a path split between two reads still counts once.
      lines += buffer[i] == '\n';
    }
  }
  pclose(output);
  return lines;
}


}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::string root = bench_files::MakeTempFolder("scan");
  std::printf("generating %d files in %d folders under %s ...\n",
              kTopFolders * (1 + kFoldersPerTop) * kFilesPerFolder,
              kTopFolders * (1 + kFoldersPerTop), root.c_str());
  GenerateTree(root);
  g_imageDirectory.Set(root);

  // Warm the page cache for both, and count.
  const std::size_t listCount = ScanWithImageFileList();
  const std::size_t findCount = ScanWithFind(root);
  const std::size_t openatCount = ScanWithOpenat(root);

  benchmark::RegisterBenchmark("ImageFileList", [](benchmark::State& state) {
    for (auto _ : state) {
      benchmark::DoNotOptimize(ScanWithImageFileList());
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
  // Capturing root by reference works because the benchmarks run before main returns.
  benchmark::RegisterBenchmark("openat_walk", [&root](benchmark::State& state) {
    for (auto _ : state) {
      benchmark::DoNotOptimize(ScanWithOpenat(root));
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
  benchmark::RegisterBenchmark("find", [&root](benchmark::State& state) {
    for (auto _ : state) {
      benchmark::DoNotOptimize(ScanWithFind(root));
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("entries: ImageFileList %zu, openat walk %zu, find %zu (%s)\n", listCount,
              openatCount, findCount,
              listCount == findCount && listCount == openatCount ? "same" : "DIFFERENT");
  auto& s = reporter.seconds;
  // Looks before indexing, since operator[] would insert 0 for a case that a filter left out.
  if (s.count("ImageFileList") && s.count("openat_walk")) {
    auto& cpu = reporter.cpuSeconds;
    std::printf("time ratio ImageFileList / openat walk: %.2f wall, %.2f CPU (goal at most 1.15)\n",
                s["ImageFileList"] / s["openat_walk"], cpu["ImageFileList"] / cpu["openat_walk"]);
  }
  // Wall time only: find works in a child process, whose CPU time the reporter's figure does not
  // cover.
  if (s.count("ImageFileList") && s.count("find")) {
    std::printf("time ratio ImageFileList / find: %.2f\n", s["ImageFileList"] / s["find"]);
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return 0;
}
