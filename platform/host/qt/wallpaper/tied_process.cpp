#include "platform/host/qt/wallpaper/tied_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Only async-signal-safe calls between fork and exec: the parent has threads.
std::optional<pid_t> ForkAndExec(const std::string& executable, std::vector<char*>& argv) {
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);  // the parent ended before prctl
    // The program blocks the termination signals to take them with sigwait; the
    // mask would pass through exec and the child could not be ended by them.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, STDIN_FILENO);
      ::dup2(null, STDOUT_FILENO);
    }
    ::execv(executable.c_str(), argv.data());
    ::_exit(127);
  }
  return child;
}

// Through syscall(): this C library's <sys/pidfd.h> cannot be used from C++.
int OpenProcessHandle(pid_t process) {
  return static_cast<int>(::syscall(SYS_pidfd_open, process, 0));
}

}  // namespace

std::optional<pid_t> StartTiedProcess(const std::string& program,
                                      const std::vector<std::string>& arguments) {
  const QString found = QStandardPaths::findExecutable(QString::fromStdString(program));
  if (found.isEmpty()) return std::nullopt;
  const std::string executable = found.toStdString();
  std::vector<std::string> strings{program};
  strings.insert(strings.end(), arguments.begin(), arguments.end());
  return SpawnThread::Instance().Run([&]() -> std::optional<pid_t> {
    std::vector<char*> argv;
    for (std::string& text : strings) argv.push_back(text.data());
    argv.push_back(nullptr);
    return ForkAndExec(executable, argv);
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
