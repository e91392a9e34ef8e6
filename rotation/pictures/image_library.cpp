#include "rotation/pictures/image_library.h"

#include <malloc.h>

#include <Magick++.h>

#include "rotation/pictures/huge_page_memory.h"

namespace {

// Debian's policy values: pictures far beyond any screen still pass, and what
// one decode may hold in memory, in mapped files and on disk stays bounded.
constexpr MagickCore::MagickSizeType kDefaultSideLimit = 16000;
constexpr MagickCore::MagickSizeType kDefaultAreaLimit = 128'000'000;
constexpr MagickCore::MagickSizeType kMiB = 1024 * 1024;
constexpr MagickCore::MagickSizeType kDefaultMemoryLimit = 256 * kMiB;
constexpr MagickCore::MagickSizeType kDefaultMapLimit = 512 * kMiB;
constexpr MagickCore::MagickSizeType kDefaultDiskLimit = 1024 * kMiB;
// Without a policy the library allows sides of about 2^60 pixels and a disk
// cache without end.
constexpr MagickCore::MagickSizeType kNoPolicySide = MagickCore::MagickSizeType{1} << 40;
constexpr MagickCore::MagickSizeType kNoPolicyDisk = MagickCore::MagickSizeType{1} << 50;

// The worker and the library's decoding threads each get an allocator arena
// by default, and each arena keeps freed memory for itself; two serve as well.
constexpr int kAllocatorArenas = 2;

void FillInMissingPolicy() {
  if (Magick::ResourceLimits::width() >= kNoPolicySide ||
      Magick::ResourceLimits::height() >= kNoPolicySide) {
    Magick::ResourceLimits::width(kDefaultSideLimit);
    Magick::ResourceLimits::height(kDefaultSideLimit);
    Magick::ResourceLimits::area(kDefaultAreaLimit);
  }
  if (Magick::ResourceLimits::disk() >= kNoPolicyDisk) {
    Magick::ResourceLimits::memory(kDefaultMemoryLimit);
    Magick::ResourceLimits::map(kDefaultMapLimit);
    Magick::ResourceLimits::disk(kDefaultDiskLimit);
  }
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
  // A system policy stays in force as it is; only its absence is filled in.
  // (The library's time limit is left alone: it counts from the first picture
  // of the process, not of the decode, and ends the whole process when hit.)
  FillInMissingPolicy();
  UseTemporaryFolder(temporaryFolder);
}
