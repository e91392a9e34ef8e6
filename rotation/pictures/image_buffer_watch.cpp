#include "rotation/pictures/image_buffer_watch.h"

#include <condition_variable>
#include <mutex>

namespace {

struct WatchState {
  std::mutex mutex;
  std::condition_variable leaseReturned;
  const ImageBufferWatch* owner = nullptr;
  std::size_t bytes = 0;
  void* buffer = nullptr;
  bool released = false;
  int leases = 0;
};

WatchState& State() {
  // Never destroyed: the library may release buffers from its exit handlers.
  static WatchState* const state = new WatchState;
  return *state;
}

}  // namespace

ImageBufferWatch::ImageBufferWatch(std::size_t bytes) {
  WatchState& state = State();
  std::lock_guard lock(state.mutex);
  if (state.owner == nullptr) {
    state.owner = this;
    state.bytes = bytes;
    state.buffer = nullptr;
    state.released = false;
    state.leases = 0;
  }
}

ImageBufferWatch::~ImageBufferWatch() {
  WatchState& state = State();
  std::lock_guard lock(state.mutex);
  if (state.owner == this) {
    state.owner = nullptr;
    state.buffer = nullptr;
  }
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
  state.leaseReturned.notify_all();
}

const void* ImageBufferWatch::Held() const {
  WatchState& state = State();
  std::lock_guard lock(state.mutex);
  return state.owner == this && !state.released ? state.buffer : nullptr;
}

void ImageBufferWatch::NoteAcquired(void* buffer, std::size_t bytes) {
  WatchState& state = State();
  std::lock_guard lock(state.mutex);
  if (state.owner != nullptr && state.buffer == nullptr && bytes == state.bytes) {
    state.buffer = buffer;
  }
}

void ImageBufferWatch::NoteReleasing(void* buffer) {
  WatchState& state = State();
  std::unique_lock lock(state.mutex);
  if (state.owner == nullptr || state.buffer != buffer || buffer == nullptr) {
    return;
  }
  state.released = true;
  state.leaseReturned.wait(lock, [&] { return state.leases == 0; });
}
