/*
 * Moves one process-wide record, guarded by its mutex, through two phases. Until the first row,
 * the handlers' notes keep a list of candidate buffers; FirstRowDecoded then settles on one or
 * none, and Lease and Unlease count its readers. From there NoteReleasing blocks for that buffer
 * until the count is zero, so a lease that is not returned holds up the releasing thread.
 */
#include "rotation/pictures/image_buffer_watch.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Buffers of the picture's size held at once before the first row: the
// picture's and a record or two of the library's. More means none is taken.
constexpr std::size_t kMostCandidates = 4;

struct WatchState {
  std::mutex mutex;
  std::condition_variable leaseReturned;
  const ImageBufferWatch* owner = nullptr;
  std::thread::id decodingThread;
  std::size_t bytes = 0;
  // Until the first row: the buffers of the size the decoding thread holds.
  std::array<void*, kMostCandidates> candidates{};
  std::size_t candidateCount = 0;
  bool tooManyCandidates = false;
  bool firstRowDecoded = false;
  // From the first row on: the picture's buffer, if one was found.
  void* buffer = nullptr;
  bool released = false;
  int leases = 0;
};

WatchState& State() {
  // Never destroyed: the library may release buffers from its exit handlers.
  static WatchState* const state = new WatchState;
  return *state;
}

void AddCandidate(WatchState& state, void* buffer) {
  // A fifth buffer goes unlisted, and the flag stays set for the rest of the watch even when
  // others are released: the unlisted one may be the picture's, so a list back down to one entry
  // would prove nothing.
  if (state.candidateCount == state.candidates.size()) {
    state.tooManyCandidates = true;
    return;
  }
  state.candidates[state.candidateCount++] = buffer;
}

// Order does not matter, so the last entry fills the gap: taking A from A, B, C leaves C, B. A
// buffer that was not listed changes nothing.
void RemoveCandidate(WatchState& state, void* buffer) {
  const auto end = state.candidates.begin() + std::ptrdiff_t(state.candidateCount);
  const auto found = std::find(state.candidates.begin(), end, buffer);
  if (found == end) return;
  *found = *(end - 1);
  --state.candidateCount;
}

}  // namespace

ImageBufferWatch::ImageBufferWatch(std::size_t bytes) {
  WatchState& state = State();
  std::lock_guard lock(state.mutex);
  if (state.owner == nullptr) {
    state.owner = this;
    state.decodingThread = std::this_thread::get_id();
    state.bytes = bytes;
    state.candidateCount = 0;
    state.tooManyCandidates = false;
    state.firstRowDecoded = false;
    state.buffer = nullptr;
    state.released = false;
    state.leases = 0;
  }
}

ImageBufferWatch::~ImageBufferWatch() {
  WatchState& state = State();
  std::lock_guard lock(state.mutex);
  // A watch made while another lived never became the owner, so its end must leave the other's
  // state alone.
  if (state.owner == this) {
    state.owner = nullptr;
    state.buffer = nullptr;
    state.candidateCount = 0;
  }
}

void ImageBufferWatch::FirstRowDecoded() noexcept {
  WatchState& state = State();
  std::lock_guard lock(state.mutex);
  if (state.owner != this || state.firstRowDecoded) return;
  state.firstRowDecoded = true;
  const bool one = state.candidateCount == 1 && !state.tooManyCandidates;
  state.buffer = one ? state.candidates[0] : nullptr;
  state.candidateCount = 0;
}

const void* ImageBufferWatch::Lease() {
  WatchState& state = State();
  std::lock_guard lock(state.mutex);
  if (state.owner != this || state.buffer == nullptr || state.released) {
    return nullptr;
  }
  ++state.leases;
  return state.buffer;
}

void ImageBufferWatch::Unlease() {
  WatchState& state = State();
  {
    std::lock_guard lock(state.mutex);
    if (state.owner != this || state.leases == 0) return;
    --state.leases;
  }
  // Notified after the mutex is free, so the woken release can take it at once.
  state.leaseReturned.notify_all();
}

const void* ImageBufferWatch::Held() const {
  WatchState& state = State();
  std::lock_guard lock(state.mutex);
  return state.owner == this && !state.released ? state.buffer : nullptr;
}

void ImageBufferWatch::NoteAcquired(void* buffer, std::size_t bytes) noexcept {
  WatchState& state = State();
  std::lock_guard lock(state.mutex);
  if (state.owner == nullptr || state.firstRowDecoded || bytes != state.bytes ||
      std::this_thread::get_id() != state.decodingThread) {
    return;
  }
  AddCandidate(state, buffer);
}

void ImageBufferWatch::NoteReleasing(void* buffer) noexcept {
  WatchState& state = State();
  std::unique_lock lock(state.mutex);
  if (state.owner == nullptr || buffer == nullptr) return;
  if (!state.firstRowDecoded) {
    RemoveCandidate(state, buffer);
    return;
  }
  if (state.buffer != buffer) return;
  // Set before the wait, which gives up the mutex while it sleeps: Unlease can then get in to
  // lower the count, but Lease already answers null, so no new reader can prolong the wait.
  state.released = true;
  state.leaseReturned.wait(lock, [&] { return state.leases == 0; });
}
