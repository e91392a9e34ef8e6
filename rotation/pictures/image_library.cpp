#include "rotation/pictures/image_library.h"

#include <malloc.h>

#include <Magick++.h>

#include "rotation/pictures/huge_page_memory.h"

namespace {

// Brelo's own limits, the values of Debian 12's system policy: pictures far
// beyond any screen still pass, and what one decode may hold in memory, in
// mapped files and on disk stays bounded. They are the most Brelo allows
// whatever the system's policy: Debian 13's allows twice as much in every
// respect, and a picture must be taken or refused alike on both.
constexpr MagickCore::MagickSizeType kSideLimit = 16000;
constexpr MagickCore::MagickSizeType kAreaLimit = 128'000'000;
constexpr MagickCore::MagickSizeType kMiB = 1024 * 1024;
constexpr MagickCore::MagickSizeType kMemoryLimit = 256 * kMiB;
constexpr MagickCore::MagickSizeType kMapLimit = 512 * kMiB;
constexpr MagickCore::MagickSizeType kDiskLimit = 1024 * kMiB;

// The worker and the library's decoding threads each get an allocator arena
// by default, and each arena keeps freed memory for itself; two serve as well.
constexpr int kAllocatorArenas = 2;

// A stricter system policy stays in force.
void LimitTo(MagickCore::MagickSizeType (*get)(), void (*set)(MagickCore::MagickSizeType),
             MagickCore::MagickSizeType most) {
  if (get() > most) set(most);
}

void ApplyBrelosLimits() {
  using Magick::ResourceLimits;
  LimitTo(ResourceLimits::width, ResourceLimits::width, kSideLimit);
  LimitTo(ResourceLimits::height, ResourceLimits::height, kSideLimit);
  LimitTo(ResourceLimits::area, ResourceLimits::area, kAreaLimit);
  LimitTo(ResourceLimits::memory, ResourceLimits::memory, kMemoryLimit);
  LimitTo(ResourceLimits::map, ResourceLimits::map, kMapLimit);
  LimitTo(ResourceLimits::disk, ResourceLimits::disk, kDiskLimit);
}

// The library's temporary files go to the process's own folder, never to the
// system's shared one, where nothing would remove them after a logout cut a
// conversion short.
void UseTemporaryFolder(const std::string& folder) {
  MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
  MagickCore::SetImageRegistry(MagickCore::StringRegistryType, "temporary-path", folder.c_str(),
                               exception);
  MagickCore::DestroyExceptionInfo(exception);
}

}  // namespace

void InitializeImageLibrary(const char* argv0, const std::string& temporaryFolder) {
  mallopt(M_ARENA_MAX, kAllocatorArenas);
  UseHugePagesForImageBuffers();
  Magick::InitializeMagick(argv0);
  // (The library's time limit is left alone: it counts from the first picture
  // of the process, not of the decode, and ends the whole process when hit.)
  ApplyBrelosLimits();
  UseTemporaryFolder(temporaryFolder);
}
