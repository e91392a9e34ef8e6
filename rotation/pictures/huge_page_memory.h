// Puts the image library's big pixel buffers on transparent huge pages.
//
// A 24-megapixel photograph fills about 200 MB of pixel cache, and with
// ordinary pages the decode spends much of its time taking the first-touch
// fault of every 4 KiB page and missing the TLB; 2 MiB pages make both rare.
// Small buffers keep the library's own allocation. A big buffer's pages are
// also faulted in ahead of use on a thread of their own.
//
// Threading: install before the library's first use; the handlers themselves
// serve any thread.
#pragma once

#include <cstddef>

// Hands the library the aligned-memory handlers below. Safe to call again.
void UseHugePagesForImageBuffers();

// The handlers, exposed for tests: blocks of at least kHugePageBufferBytes are
// mapped, advised for huge pages and faulted in on another thread; smaller
// ones come from posix_memalign, and so does a big one whose warming thread
// cannot start. Both tell ImageBufferWatch what they do. ReleaseImageBuffer
// also frees blocks that posix_memalign gave before the handlers were
// installed. They throw nothing: the library's C code calls them.
inline constexpr std::size_t kHugePageBufferBytes = std::size_t{8} << 20;
void* AcquireImageBuffer(std::size_t size, std::size_t alignment) noexcept;
void ReleaseImageBuffer(void* buffer) noexcept;
