// Child processes that live as long as Brelo and no longer.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <optional>
#include <string>

#include <QProcess>
#include <QString>

#include "platform/host/qt/wallpaper/tied_process.h"

namespace host::qt {
namespace {

using namespace std::chrono_literals;

constexpr auto kDeadline = 20s;

// Alive and not a zombie waiting to be reaped.
bool IsRunning(pid_t process) {
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  std::string pid, comm, state;
  if (!(stat >> pid >> comm >> state)) return false;
  return state != "Z" && state != "X";
}

TEST(TiedProcess, OutlivesTheThreadThatAskedAndStopsWhenTold) {
  // The worker thread that sets a wallpaper may end; what it started must not.
  const std::optional<pid_t> sleeper =
      std::async(std::launch::async, [] { return StartTiedProcess("sleep", {"infinity"}); }).get();
  ASSERT_TRUE(sleeper);
  EXPECT_FALSE(EndedWithin(*sleeper, 300ms));
  EXPECT_TRUE(IsRunning(*sleeper));

  StopTiedProcess(*sleeper);
  EXPECT_FALSE(IsRunning(*sleeper));
}

TEST(TiedProcess, TellsAProgramThatEndsAtOnce) {
  const std::optional<pid_t> quitter = StartTiedProcess("false", {});
  ASSERT_TRUE(quitter);
  EXPECT_TRUE(EndedWithin(*quitter, kDeadline));
}

TEST(TiedProcess, AProgramNotInPathIsNotStarted) {
  EXPECT_FALSE(StartTiedProcess("brelo-no-such-program", {}));
}

TEST(TiedProcess, EndsWhenItsStarterEnds) {
  // Orphans come to this process, so the test can see them end and reap them.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  QProcess starter;
  starter.start(QStringLiteral(BRELO_START_TIED_PROCESS), {QStringLiteral("sleep"), QStringLiteral("60")});
  ASSERT_TRUE(starter.waitForFinished(20000));
  const pid_t sleeper = QString::fromUtf8(starter.readAllStandardOutput()).trimmed().toInt();
  ASSERT_GT(sleeper, 0);

  // Reparented to this process when its starter ended, so it is reaped here.
  EXPECT_TRUE(EndedWithin(sleeper, kDeadline)) << "the started program outlived its starter";
  ::kill(sleeper, SIGKILL);
  ::waitpid(sleeper, nullptr, 0);
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
}  // namespace host::qt
