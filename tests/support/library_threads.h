// Pins the number of threads the image library counts on, for the calling
// thread, during one scope. The library sizes each new image's table of
// per-thread pointers (two a thread, eight bytes each) by it, so a test that
// pins it knows which picture sizes that table shares.
#pragma once

#include <omp.h>

#include <Magick++.h>

namespace testing_support {

class ScopedLibraryThreads {
 public:
  explicit ScopedLibraryThreads(int threads)
      : m_openMpThreads(omp_get_max_threads()), m_limit(Magick::ResourceLimits::thread()) {
    // The library's limit cannot pass the OpenMP count: that goes first.
    omp_set_num_threads(threads);
    Magick::ResourceLimits::thread(MagickCore::MagickSizeType(threads));
  }
  ~ScopedLibraryThreads() {
    omp_set_num_threads(m_openMpThreads);
    Magick::ResourceLimits::thread(m_limit);
  }
  ScopedLibraryThreads(const ScopedLibraryThreads&) = delete;
  ScopedLibraryThreads& operator=(const ScopedLibraryThreads&) = delete;

 private:
  int m_openMpThreads;
  MagickCore::MagickSizeType m_limit;
};

}  // namespace testing_support
