// A watch finds the picture's buffer among those the library's handlers hand
// out: the one buffer of its size that the decoding thread holds when the
// first row is decoded. The library cannot take that buffer back while it is
// leased.
#include "rotation/pictures/image_buffer_watch.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "rotation/pictures/huge_page_memory.h"

namespace {

constexpr std::size_t kPictureBytes = 640 * 480 * 8;

// One step before (or at) the decoder's first row.
struct Step {
  enum Kind { Acquire, AcquireElsewhere, Release, FirstRow } kind;
  std::string name;                     // the buffer's, for the steps that have one
  std::size_t bytes = kPictureBytes;    // for the acquiring steps
};

struct WatchCase {
  const char* what;
  std::vector<Step> steps;
  const char* found;  // the buffer the watch gives, or null for none
};

void PrintTo(const WatchCase& c, std::ostream* out) { *out << c.what; }

Step Acquire(std::string name, std::size_t bytes = kPictureBytes) {
  return {Step::Acquire, std::move(name), bytes};
}
Step AcquireElsewhere(std::string name) { return {Step::AcquireElsewhere, std::move(name)}; }
Step Release(std::string name) { return {Step::Release, std::move(name)}; }
Step FirstRow() { return {Step::FirstRow, ""}; }

class ImageBufferWatchTest : public testing::TestWithParam<WatchCase> {};

TEST_P(ImageBufferWatchTest, FindsThePicturesBufferOrNone) {
  const WatchCase& c = GetParam();
  ImageBufferWatch watch(kPictureBytes);
  std::map<std::string, void*> buffers;
  for (const Step& step : c.steps) {
    switch (step.kind) {
      case Step::Acquire: buffers[step.name] = AcquireImageBuffer(step.bytes, 64); break;
      case Step::AcquireElsewhere:
        buffers[step.name] = std::async(std::launch::async, [] {
                               return AcquireImageBuffer(kPictureBytes, 64);
                             }).get();
        break;
      case Step::Release:
        ReleaseImageBuffer(buffers[step.name]);
        buffers.erase(step.name);
        break;
      case Step::FirstRow: {
        const void* early = watch.Lease();
        if (early != nullptr) watch.Unlease();
        EXPECT_EQ(early, nullptr) << "nothing before the first row";
        watch.FirstRowDecoded();
        break;
      }
    }
  }
  const void* expected = c.found != nullptr ? buffers.at(c.found) : nullptr;
  const void* leased = watch.Lease();
  if (leased != nullptr) watch.Unlease();  // else the releases below would wait for it
  EXPECT_EQ(leased, expected);
  EXPECT_EQ(watch.Held(), expected);
  for (const auto& [name, buffer] : buffers) ReleaseImageBuffer(buffer);
  EXPECT_EQ(watch.Held(), nullptr) << "the library took it back";
}

// The library's records around a picture's pixels, on the decoding thread: the
// new image's table of two pointers a thread before them, the record of the
// decoder's row memory after them; either can have the picture's size.
INSTANTIATE_TEST_SUITE_P(
    Steps, ImageBufferWatchTest,
    testing::Values(
        WatchCase{"the picture alone", {Acquire("picture"), FirstRow()}, "picture"},
        WatchCase{"other sizes around it",
                  {Acquire("before", kPictureBytes + 8), Acquire("picture"),
                   Acquire("after", kPictureBytes - 8), FirstRow()},
                  "picture"},
        WatchCase{"another thread's picture of the size, then the picture",
                  {AcquireElsewhere("other"), Acquire("picture"), FirstRow()}, "picture"},
        WatchCase{"another thread's picture of the size alone",
                  {AcquireElsewhere("other"), FirstRow()}, nullptr},
        WatchCase{"a record of the size given back before the picture",
                  {Acquire("record"), Release("record"), Acquire("picture"), FirstRow()},
                  "picture"},
        WatchCase{"a table of the size still held",
                  {Acquire("table"), Acquire("picture"), FirstRow()}, nullptr},
        WatchCase{"a record of the size asked for after the picture",
                  {Acquire("picture"), Acquire("record"), FirstRow()}, nullptr},
        WatchCase{"buffers of the size after the first row",
                  {Acquire("picture"), FirstRow(), Acquire("later"), Acquire("later still")},
                  "picture"},
        WatchCase{"many of the size, all but one given back",
                  {Acquire("a"), Acquire("b"), Acquire("c"), Acquire("d"), Release("a"),
                   Release("b"), Release("c"), FirstRow()},
                  "d"},
        WatchCase{"nothing of the size", {Acquire("small", 64), FirstRow()}, nullptr},
        WatchCase{"no first row", {Acquire("picture")}, nullptr}),
    [](const auto& testCase) {
      std::string name;
      for (const char* c = testCase.param.what; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      }
      return name;
    });

TEST(ImageBufferWatchLeaseTest, ReleaseWaitsForTheLeaseToEnd) {
  ImageBufferWatch watch(kPictureBytes);
  void* picture = AcquireImageBuffer(kPictureBytes, 64);
  watch.FirstRowDecoded();
  ASSERT_EQ(watch.Lease(), picture);
  std::future<void> release =
      std::async(std::launch::async, [picture] { ReleaseImageBuffer(picture); });
  EXPECT_EQ(release.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  watch.Unlease();
  EXPECT_EQ(release.wait_for(std::chrono::seconds(30)), std::future_status::ready);
}

TEST(ImageBufferWatchLeaseTest, OnlyOneWatchAtATime) {
  ImageBufferWatch first(kPictureBytes);
  ImageBufferWatch second(kPictureBytes);
  void* picture = AcquireImageBuffer(kPictureBytes, 64);
  second.FirstRowDecoded();
  EXPECT_EQ(second.Lease(), nullptr);
  first.FirstRowDecoded();
  EXPECT_EQ(first.Lease(), picture);
  first.Unlease();
  ReleaseImageBuffer(picture);
}

}  // namespace
