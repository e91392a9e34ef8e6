// Keeps the files the process writes from growing past a size during one
// scope, as a full quota would: a write past it fails with EFBIG instead of
// ending the process (SIGXFSZ is ignored meanwhile). Both are put back after.
//
// The limit is the process's: while one lives, no other thread may write
// files that need to grow past it.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

namespace testing_support {

class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    EXPECT_EQ(sigaction(SIGXFSZ, &ignore, &m_oldAction), 0);
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &m_oldLimit), 0);
    // Only the soft limit: the process can always raise it again.
    const rlimit limit{bytes, m_oldLimit.rlim_max};
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  ~ScopedFileSizeLimit() {
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &m_oldLimit), 0);
    EXPECT_EQ(sigaction(SIGXFSZ, &m_oldAction, nullptr), 0);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  struct sigaction m_oldAction {};
  rlimit m_oldLimit{};
};

}  // namespace testing_support
