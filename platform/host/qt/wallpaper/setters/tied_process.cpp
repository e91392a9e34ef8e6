#include "platform/host/qt/wallpaper/setters/tied_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include <QStandardPaths>
#include <QString>

namespace host::qt {
namespace {

constexpr std::chrono::milliseconds kTermGrace{3000};

// Runs tasks on one detached thread that is never ended.
class SpawnThread {
 public:
  static SpawnThread& Instance() {
    static SpawnThread* instance = new SpawnThread;  // never freed: the thread outlives statics
    return *instance;
  }

  std::optional<pid_t> Run(std::function<std::optional<pid_t>()> spawn) {
    std::packaged_task<std::optional<pid_t>()> task(std::move(spawn));
    std::future<std::optional<pid_t>> result = task.get_future();
    {
      const std::lock_guard lock(m_mutex);
      m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
    return result.get();
  }

 private:
  SpawnThread() { std::thread([this] { Loop(); }).detach(); }

  void Loop() {
    for (;;) {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [this] { return !m_tasks.empty(); });
      auto task = std::move(m_tasks.front());
      m_tasks.pop_front();
      lock.unlock();
      task();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::packaged_task<std::optional<pid_t>()>> m_tasks;
};

// Descriptors a child may keep: standard input, output and error. Anything
// else the program has open (its X and bus connections, the lock file, the bitmap)
// is not the child's, and would keep those alive for as long as it runs.
constexpr int kFirstUnsharedDescriptor = 3;

// The highest descriptor number to close where close_range() is missing,
// read before fork: sysconf() is not safe between fork and exec.
int DescriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 65536;
  return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 20));
}

// Closes every descriptor from 3 on but `keep`, which is close-on-exec.
void CloseUnsharedDescriptors(int keep, int limit) {
  const bool below = keep == kFirstUnsharedDescriptor ||
                     ::syscall(SYS_close_range, kFirstUnsharedDescriptor, keep - 1, 0) == 0;
  if (below && ::syscall(SYS_close_range, keep + 1, ~0U, 0) == 0) return;
  for (int fd = kFirstUnsharedDescriptor; fd < limit; ++fd) {
    if (fd != keep) ::close(fd);
  }
}

// The program blocks the termination signals to take them with sigwait; a blocked
// or ignored signal passes through exec, and the child could not be ended by
// it, or would not end on a closed pipe.
void RestoreDefaultSignals() {
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  for (const int signal : {SIGPIPE, SIGHUP, SIGINT, SIGTERM, SIGQUIT}) ::signal(signal, SIG_DFL);
}

// Waits until the child has run its program, so it is in its own session
// and holds only its own descriptors by then, or has failed to: the child
// reports a failed exec through a close-on-exec pipe that a successful exec
// closes.
bool ExecSucceeded(pid_t child, int statusRead) {
  int error = 0;
  ssize_t got;
  do {
    got = ::read(statusRead, &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  ::close(statusRead);
  if (got != static_cast<ssize_t>(sizeof error)) return true;
  ::waitpid(child, nullptr, 0);
  return false;
}

// Only async-signal-safe calls between fork and exec: the parent has threads.
std::optional<pid_t> ForkAndExec(const std::string& executable, std::vector<char*>& argv,
                                 Lifetime lifetime) {
  const int descriptorLimit = DescriptorLimit();
  const pid_t parent = ::getpid();
  int status[2];
  if (::pipe2(status, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(status[0]);
    ::close(status[1]);
    return std::nullopt;
  }
  if (child == 0) {
    if (lifetime == Lifetime::TiedToProgram) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) ::_exit(127);  // the parent ended before prctl
    } else {
      ::setsid();  // out of the program's session and process group: a logout's hangup is not for it
    }
    RestoreDefaultSignals();
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
      ::dup2(null, STDIN_FILENO);
      ::dup2(null, STDOUT_FILENO);
    }
    CloseUnsharedDescriptors(status[1], descriptorLimit);
    ::execv(executable.c_str(), argv.data());
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(status[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(status[1]);
  if (!ExecSucceeded(child, status[0])) return std::nullopt;
  return child;
}

// Through syscall(): this C library's <sys/pidfd.h> cannot be used from C++.
int OpenProcessHandle(pid_t process) {
  return static_cast<int>(::syscall(SYS_pidfd_open, process, 0));
}

}  // namespace

std::optional<pid_t> StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                                  Lifetime lifetime) {
  const QString found = QStandardPaths::findExecutable(QString::fromStdString(program));
  if (found.isEmpty()) return std::nullopt;
  const std::string executable = found.toStdString();
  std::vector<std::string> strings{program};
  strings.insert(strings.end(), arguments.begin(), arguments.end());
  return SpawnThread::Instance().Run([&]() -> std::optional<pid_t> {
    std::vector<char*> argv;
    for (std::string& text : strings) argv.push_back(text.data());
    argv.push_back(nullptr);
    return ForkAndExec(executable, argv, lifetime);
  });
}

bool EndedWithin(pid_t process, std::chrono::milliseconds limit) {
  const int handle = OpenProcessHandle(process);
  if (handle >= 0) {
    pollfd ready{handle, POLLIN, 0};
    ::poll(&ready, 1, static_cast<int>(limit.count()));
    ::close(handle);
  }
  return ::waitpid(process, nullptr, WNOHANG) == process;
}

void StopTiedProcess(pid_t process) {
  ::kill(process, SIGTERM);
  if (EndedWithin(process, kTermGrace)) return;
  ::kill(process, SIGKILL);
  ::waitpid(process, nullptr, 0);
}

}  // namespace host::qt
