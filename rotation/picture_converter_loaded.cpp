// The image library's part of the program loaded from its module, beside the
// executable in the build tree and below the library folder once installed.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/winapi/process_end.h"
#include "platform/winapi/process_temporary_folder.h"
#include "rotation/picture_converter.h"

namespace {

using StartFunction = bool (*)(const char* temporaryFolder);
using ConvertFunction = bool (*)(const char* picturePath, const char* bitmapHostPath);

struct Module {
  bool tried = false;
  ConvertFunction convert = nullptr;
};

Module& Loaded() {
  static Module module;
  return module;
}

std::filesystem::path ExecutableFolder() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

// Where the module may be: beside the executable (the build tree) or where the
// install put it. Only these absolute paths: never the loader's search path.
std::vector<std::filesystem::path> ModuleCandidates() {
  const std::filesystem::path folder = ExecutableFolder();
  if (folder.empty()) return {};
  return {folder / BRELO_PICTURES_MODULE_NAME, folder / BRELO_PICTURES_MODULE_FROM_PROGRAM};
}

void* OpenModule() {
  std::string reasons;
  for (const std::filesystem::path& candidate : ModuleCandidates()) {
    if (!std::filesystem::exists(candidate)) continue;
    if (void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
    reasons += std::string(" ") + dlerror();
  }
  std::fprintf(stderr, "brelo: cannot load the picture conversion (%s):%s\n",
               BRELO_PICTURES_MODULE_NAME, reasons.empty() ? " not found" : reasons.c_str());
  return nullptr;
}

}  // namespace

bool StartPictureConverter() {
  Module& module = Loaded();
  if (module.tried) return module.convert != nullptr;
  module.tried = true;
  void* handle = OpenModule();
  if (handle == nullptr) return false;
  // The image library registered its teardown as it loaded, after the
  // program's own end: an exit() now would tear it down under this thread.
  winapi::EndProcessNowOnExit();
  const auto start = reinterpret_cast<StartFunction>(dlsym(handle, "brelo_start_image_library"));
  const auto convert = reinterpret_cast<ConvertFunction>(dlsym(handle, "brelo_convert_picture"));
  if (start == nullptr || convert == nullptr ||
      !start(winapi::ProcessTemporaryFolder().c_str())) {
    std::fprintf(stderr, "brelo: the picture conversion module could not start\n");
    return false;
  }
  winapi::EndProcessNowOnExit();  // again, after what its start registered
  module.convert = convert;
  return true;
}

bool ConvertPictureThroughLibrary(const std::string& picturePath,
                                  const std::string& bitmapHostPath) {
  const Module& module = Loaded();
  return module.convert != nullptr && module.convert(picturePath.c_str(), bitmapHostPath.c_str());
}
