// A watch finds the buffer of its size among those the library's handlers
// hand out, and the library cannot take that buffer back while it is leased.
#include "rotation/pictures/image_buffer_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "rotation/pictures/huge_page_memory.h"

namespace {

constexpr std::size_t kPictureBytes = 3000 * 2000 * 8;

TEST(ImageBufferWatchTest, FindsOnlyTheFirstBufferOfItsSize) {
  ImageBufferWatch watch(kPictureBytes);
  void* other = AcquireImageBuffer(kPictureBytes + 8, 64);
  EXPECT_EQ(watch.Lease(), nullptr);
  void* picture = AcquireImageBuffer(kPictureBytes, 64);
  void* later = AcquireImageBuffer(kPictureBytes, 64);
  EXPECT_EQ(watch.Lease(), picture);
  watch.Unlease();
  EXPECT_EQ(watch.Held(), picture);
  ReleaseImageBuffer(later);
  EXPECT_EQ(watch.Held(), picture);
  ReleaseImageBuffer(picture);
  EXPECT_EQ(watch.Held(), nullptr);
  EXPECT_EQ(watch.Lease(), nullptr);
  ReleaseImageBuffer(other);
}

TEST(ImageBufferWatchTest, ReleaseWaitsForTheLeaseToEnd) {
  ImageBufferWatch watch(kPictureBytes);
  void* picture = AcquireImageBuffer(kPictureBytes, 64);
  ASSERT_EQ(watch.Lease(), picture);
  std::future<void> release =
      std::async(std::launch::async, [picture] { ReleaseImageBuffer(picture); });
  EXPECT_EQ(release.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  watch.Unlease();
  EXPECT_EQ(release.wait_for(std::chrono::seconds(30)), std::future_status::ready);
}

TEST(ImageBufferWatchTest, OnlyOneWatchAtATime) {
  ImageBufferWatch first(kPictureBytes);
  ImageBufferWatch second(kPictureBytes);
  void* picture = AcquireImageBuffer(kPictureBytes, 64);
  EXPECT_EQ(second.Lease(), nullptr);
  EXPECT_EQ(first.Lease(), picture);
  first.Unlease();
  ReleaseImageBuffer(picture);
}

}  // namespace
