#include "rotation/pictures/huge_page_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>

#include <Magick++.h>

#include "rotation/pictures/helper_threads.h"
#include "rotation/pictures/image_buffer_watch.h"

namespace {

constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// Faults a new buffer's pages in on a thread of its own, from the start, as
// the decoder fills it: the first touch of fresh memory (the kernel zeroing
// it and, in a virtual machine, the host's own fault, which varies a lot) is
// then mostly off the decoding thread. The kernel only maps the pages; it
// never writes what the decoder may already have put there.
class PageWarmer {
 public:
  // Throws when its thread cannot start.
  PageWarmer(void* buffer, std::size_t size)
      : m_thread(StartHelperThread(
            [this, buffer, size] { Warm(static_cast<char*>(buffer), size); })) {}
  ~PageWarmer() {
    m_stop = true;
    m_thread.join();
  }
  PageWarmer(const PageWarmer&) = delete;
  PageWarmer& operator=(const PageWarmer&) = delete;

 private:
  void Warm(char* buffer, std::size_t size) {
    for (std::size_t done = 0; done < size && !m_stop; done += kHugePageBytes) {
      // Kernels before 5.14 refuse the advice: the decoder then takes the faults.
      if (madvise(buffer + done, std::min(kHugePageBytes, size - done), MADV_POPULATE_WRITE) != 0) {
        return;
      }
    }
  }

  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

struct Mapping {
  void* buffer = nullptr;  // what the library was given
  void* start = nullptr;   // what mmap returned
  std::size_t length = 0;
  PageWarmer* warmer = nullptr;
};

// Only a few big buffers live at once (the pixel cache, a clone, the encoder's
// scratch); when every slot is taken, a buffer falls back to posix_memalign.
class MappingTable {
 public:
  bool Add(const Mapping& mapping) {
    std::lock_guard lock(m_mutex);
    for (Mapping& slot : m_slots) {
      if (slot.buffer == nullptr) {
        slot = mapping;
        return true;
      }
    }
    return false;
  }

  // Removes and returns the mapping that gave `buffer`, if it is one of ours.
  Mapping Take(void* buffer) {
    std::lock_guard lock(m_mutex);
    for (Mapping& slot : m_slots) {
      if (slot.buffer == buffer) {
        Mapping found = slot;
        slot = Mapping{};
        return found;
      }
    }
    return Mapping{};
  }

 private:
  std::mutex m_mutex;
  std::array<Mapping, 16> m_slots{};
};

MappingTable& Mappings() {
  // Never destroyed: the library may release buffers from its own exit handlers.
  static MappingTable* const table = new MappingTable;
  return *table;
}

// A warmer for the buffer; null when there is no thread or memory for one.
PageWarmer* StartWarmer(void* buffer, std::size_t size) noexcept {
  try {
    return new PageWarmer(buffer, size);
  } catch (const std::exception&) {
    return nullptr;
  }
}

void* AcquireFromAllocator(std::size_t size, std::size_t alignment) noexcept {
  void* buffer = nullptr;
  const std::size_t safeAlignment = alignment < sizeof(void*) ? sizeof(void*) : alignment;
  return posix_memalign(&buffer, safeAlignment, size == 0 ? 1 : size) == 0 ? buffer : nullptr;
}

// Maps `size` bytes starting on a huge-page boundary, so that every 2 MiB of
// the buffer can be one page.
// Null when `size` and the room to align it do not fit in an address, or no
// warmer can start for it: an unwarmed mapping would leave every first touch
// to the decoder, as a plain allocation does.
void* AcquireMapped(std::size_t size) noexcept {
  if (size > SIZE_MAX - kHugePageBytes) {
    return nullptr;
  }
  const std::size_t length = size + kHugePageBytes;
  void* start = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) {
    return nullptr;
  }
  const auto address = reinterpret_cast<std::uintptr_t>(start);
  void* buffer = reinterpret_cast<void*>((address + kHugePageBytes - 1) & ~(kHugePageBytes - 1));
  madvise(buffer, size, MADV_HUGEPAGE);  // only advice: without it the pages are ordinary
  const Mapping mapping{buffer, start, length, StartWarmer(buffer, size)};
  if (mapping.warmer == nullptr || !Mappings().Add(mapping)) {
    delete mapping.warmer;
    munmap(start, length);
    return nullptr;
  }
  return buffer;
}

}  // namespace

void* AcquireImageBuffer(std::size_t size, std::size_t alignment) noexcept {
  void* buffer = nullptr;
  if (size >= kHugePageBufferBytes && alignment <= kHugePageBytes) {
    buffer = AcquireMapped(size);
  }
  if (buffer == nullptr) {
    buffer = AcquireFromAllocator(size, alignment);
  }
  if (buffer != nullptr) {
    ImageBufferWatch::NoteAcquired(buffer, size);
  }
  return buffer;
}

void ReleaseImageBuffer(void* buffer) noexcept {
  if (buffer == nullptr) {
    return;
  }
  ImageBufferWatch::NoteReleasing(buffer);
  const Mapping mapping = Mappings().Take(buffer);
  delete mapping.warmer;  // stops it before its pages go
  if (mapping.start != nullptr) {
    munmap(mapping.start, mapping.length);
  } else {
    std::free(buffer);
  }
}

void UseHugePagesForImageBuffers() {
  Mappings();  // made before the first buffer is handed out
  MagickCore::SetMagickAlignedMemoryMethods(AcquireImageBuffer, ReleaseImageBuffer);
}
