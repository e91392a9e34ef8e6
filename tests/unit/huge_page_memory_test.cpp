#include "rotation/pictures/huge_page_memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "rotation/pictures/helper_threads.h"

namespace {

// The library's C code calls them: nothing may be thrown through it.
static_assert(noexcept(AcquireImageBuffer(1, 64)));
static_assert(noexcept(ReleaseImageBuffer(nullptr)));

struct BufferCase {
  std::size_t size;
  std::size_t alignment;
};

bool IsAlignedTo(const void* buffer, std::size_t alignment) {
  return reinterpret_cast<std::uintptr_t>(buffer) % alignment == 0;
}

// Every byte can be written, and the ends keep what was written there.
void ExpectWholeBufferUsable(void* buffer, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::memset(bytes, 0xA5, size);
  EXPECT_EQ(bytes[0], 0xA5);
  EXPECT_EQ(bytes[size - 1], 0xA5);
}

class ImageBufferTest : public ::testing::TestWithParam<BufferCase> {};

TEST_P(ImageBufferTest, IsAlignedUsableAndReleased) {
  const BufferCase c = GetParam();
  void* buffer = AcquireImageBuffer(c.size, c.alignment);
  ASSERT_NE(buffer, nullptr);
  EXPECT_TRUE(IsAlignedTo(buffer, c.alignment));
  ExpectWholeBufferUsable(buffer, c.size);
  ReleaseImageBuffer(buffer);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ImageBufferTest,
                         ::testing::Values(BufferCase{1, 64}, BufferCase{18000, 64},
                                           BufferCase{kHugePageBufferBytes - 1, 64},
                                           BufferCase{kHugePageBufferBytes, 64},
                                           BufferCase{192'000'001, 64}, BufferCase{4096, 4096}));

TEST(ImageBufferTest, BigBuffersStartOnHugePageBoundary) {
  void* buffer = AcquireImageBuffer(kHugePageBufferBytes * 3, 64);
  ASSERT_NE(buffer, nullptr);
  EXPECT_TRUE(IsAlignedTo(buffer, std::size_t{2} << 20));
  ReleaseImageBuffer(buffer);
}

// The library may free buffers it got before the handlers were installed, and
// more big buffers may live at once than there are mapping slots.
TEST(ImageBufferTest, ReleasesForeignAndOverflowBuffers) {
  void* foreign = nullptr;
  ASSERT_EQ(posix_memalign(&foreign, 64, 1 << 20), 0);
  ReleaseImageBuffer(foreign);
  ReleaseImageBuffer(nullptr);

  std::vector<void*> live;
  for (int i = 0; i < 40; ++i) {
    live.push_back(AcquireImageBuffer(kHugePageBufferBytes, 64));
    ASSERT_NE(live.back(), nullptr);
    ExpectWholeBufferUsable(live.back(), 4096);
  }
  for (void* buffer : live) {
    ReleaseImageBuffer(buffer);
  }
}

// Sizes no address space holds get null, as posix_memalign gives them,
// never a buffer shorter than asked for.
TEST(ImageBufferTest, ImpossibleSizesGetNull) {
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  for (std::size_t size : {SIZE_MAX, SIZE_MAX - 1, SIZE_MAX - kHugePage + 1, SIZE_MAX - kHugePage,
                           SIZE_MAX / 2 + 1}) {
    void* buffer = AcquireImageBuffer(size, 64);
    EXPECT_EQ(buffer, nullptr) << size;
    ReleaseImageBuffer(buffer);
  }
}

std::size_t ResidentPages(void* buffer, std::size_t size) {
  const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> resident((size + page - 1) / page);
  if (mincore(buffer, size, resident.data()) != 0) return 0;
  std::size_t count = 0;
  for (unsigned char r : resident) count += r & 1u;
  return count;
}

// A big buffer's pages come in before anyone touches them, so the decoder
// that fills it does not wait for each first touch.
TEST(ImageBufferTest, BigBufferIsFaultedInAheadOfUse) {
  constexpr std::size_t kSize = std::size_t{64} << 20;
  void* buffer = AcquireImageBuffer(kSize, 64);
  ASSERT_NE(buffer, nullptr);
  const std::size_t pages = kSize / std::size_t(sysconf(_SC_PAGESIZE));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ResidentPages(buffer, kSize) < pages && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  EXPECT_EQ(ResidentPages(buffer, kSize), pages);
  ReleaseImageBuffer(buffer);
}

// Without a thread to fault its pages in, a big buffer is a plain aligned
// allocation (not on a huge-page boundary), as whole and as freeable.
TEST(ImageBufferTest, BigBufferWithoutAWarmingThreadIsAPlainAllocation) {
  const HelperThreadsRefused refused;
  void* buffer = AcquireImageBuffer(kHugePageBufferBytes * 2, 64);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(refused.Refusals(), 1) << "the warmer's start";
  EXPECT_TRUE(IsAlignedTo(buffer, 64));
  EXPECT_FALSE(IsAlignedTo(buffer, std::size_t{2} << 20));
  ExpectWholeBufferUsable(buffer, kHugePageBufferBytes * 2);
  ReleaseImageBuffer(buffer);
}

// Buffers given back at once, while their pages are still coming in.
TEST(ImageBufferTest, BuffersReleasedWhileFaultingInAreGone) {
  for (int i = 0; i < 50; ++i) {
    void* buffer = AcquireImageBuffer(std::size_t{32} << 20, 64);
    ASSERT_NE(buffer, nullptr);
    ReleaseImageBuffer(buffer);
  }
}

}  // namespace
