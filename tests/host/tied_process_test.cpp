// Child processes that live as long as Brelo and no longer.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <poll.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include "platform/host/qt/wallpaper/setters/tied_process.h"
#include "tests/host/wallpaper_test_support.h"

namespace host::qt {
namespace {

using wallpaper_test::IsRunning;
using wallpaper_test::RunsExecutable;

using namespace std::chrono_literals;

constexpr auto kDeadline = 20s;

std::string Sleep() {
  return std::filesystem::canonical(QStandardPaths::findExecutable(QStringLiteral("sleep")).toStdString());
}

// Until the other end of `readEnd` is closed everywhere.
bool HangsUpWithin(int readEnd, std::chrono::milliseconds limit) {
  pollfd end{readEnd, POLLIN, 0};
  return ::poll(&end, 1, static_cast<int>(limit.count())) == 1 && (end.revents & POLLHUP) != 0;
}

int HighestDescriptor(pid_t process) {
  int highest = -1;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/fd", error)) {
    highest = std::max(highest, std::stoi(entry.path().filename().string()));
  }
  return highest;
}

class EveryLifetime : public ::testing::TestWithParam<Lifetime> {};

TEST_P(EveryLifetime, KeepsNoDescriptorOfBrelosButTheStandardOnes) {
  // A descriptor opened without close-on-exec, as libraries still do.
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const std::optional<pid_t> sleeper = StartProcess("sleep", {"infinity"}, GetParam());
  ASSERT_TRUE(sleeper);
  ::close(pipeEnds[1]);
  // The pipe hangs up once no process holds its writing end.
  EXPECT_TRUE(HangsUpWithin(pipeEnds[0], kDeadline)) << "the started program kept Brelo's pipe";
  ASSERT_TRUE(RunsExecutable(*sleeper, Sleep()));
  // The program itself may open a file for a moment as it starts (its
  // locale); one of Brelo's would stay.
  EXPECT_TRUE(wallpaper_test::WaitUntil([&] { return HighestDescriptor(*sleeper) <= STDERR_FILENO; }, kDeadline))
      << "the started program keeps descriptor " << HighestDescriptor(*sleeper);
  ::close(pipeEnds[0]);
  StopTiedProcess(*sleeper);
}

TEST_P(EveryLifetime, TakesSignalsAsAProgramStartedAfresh) {
  // Brelo ignores SIGPIPE and blocks the termination signals on its threads.
  const auto previous = ::signal(SIGPIPE, SIG_IGN);
  sigset_t termination;
  ::sigemptyset(&termination);
  ::sigaddset(&termination, SIGTERM);
  ::pthread_sigmask(SIG_BLOCK, &termination, nullptr);
  const Lifetime lifetime = GetParam();
  const std::optional<pid_t> sleeper =
      std::async(std::launch::async, [lifetime] { return StartProcess("sleep", {"infinity"}, lifetime); })
          .get();
  ::pthread_sigmask(SIG_UNBLOCK, &termination, nullptr);
  ::signal(SIGPIPE, previous);
  ASSERT_TRUE(sleeper);
  ASSERT_TRUE(RunsExecutable(*sleeper, Sleep()));
  EXPECT_EQ(wallpaper_test::ProcessStatusField(*sleeper, "SigIgn"), "0000000000000000");
  EXPECT_EQ(wallpaper_test::ProcessStatusField(*sleeper, "SigBlk"), "0000000000000000");
  StopTiedProcess(*sleeper);
}

INSTANTIATE_TEST_SUITE_P(TiedProcess, EveryLifetime,
                         ::testing::Values(Lifetime::TiedToProgram, Lifetime::OwnSession));

TEST(TiedProcess, OutlivesTheThreadThatAskedAndStopsWhenTold) {
  // The worker thread that sets a wallpaper may end; what it started must not.
  const std::optional<pid_t> sleeper =
      std::async(std::launch::async, [] { return StartProcess("sleep", {"infinity"}, Lifetime::TiedToProgram); }).get();
  ASSERT_TRUE(sleeper);
  EXPECT_FALSE(EndedWithin(*sleeper, 300ms));
  EXPECT_TRUE(IsRunning(*sleeper));

  StopTiedProcess(*sleeper);
  EXPECT_FALSE(IsRunning(*sleeper));
}

TEST(TiedProcess, TellsAProgramThatEndsAtOnce) {
  const std::optional<pid_t> quitter = StartProcess("false", {}, Lifetime::TiedToProgram);
  ASSERT_TRUE(quitter);
  EXPECT_TRUE(EndedWithin(*quitter, kDeadline));
}

TEST(TiedProcess, AProgramNotInPathIsNotStarted) {
  EXPECT_FALSE(StartProcess("brelo-no-such-program", {}, Lifetime::TiedToProgram));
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

TEST(TiedProcess, OneInItsOwnSessionRunsOnWhenItsStarterEnds) {
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  QProcess starter;
  starter.start(QStringLiteral(BRELO_START_TIED_PROCESS),
                {QStringLiteral("--own-session"), QStringLiteral("sleep"), QStringLiteral("60")});
  ASSERT_TRUE(starter.waitForFinished(20000));
  const pid_t sleeper = QString::fromUtf8(starter.readAllStandardOutput()).trimmed().toInt();
  ASSERT_GT(sleeper, 0);

  // A signal sent on the starter's end would be pending or have ended it by now.
  EXPECT_TRUE(IsRunning(sleeper));
  EXPECT_EQ(wallpaper_test::ProcessStatusField(sleeper, "ShdPnd"), "0000000000000000");
  EXPECT_EQ(wallpaper_test::ProcessStatusField(sleeper, "SigPnd"), "0000000000000000");
  EXPECT_EQ(::getsid(sleeper), sleeper) << "not the leader of a session of its own";
  EXPECT_NE(::getpgid(sleeper), ::getpgrp());
  ::kill(sleeper, SIGKILL);
  ::waitpid(sleeper, nullptr, 0);
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
}  // namespace host::qt
