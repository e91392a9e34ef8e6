// One Brelo per user and display: the session key, the lock's life with the
// process that holds it, and a later start's request over a real session bus.
#include "platform/host/qt/single_instance/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QRegularExpression>
#include <chrono>
#include <fstream>
#include <future>
#include <optional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/host/qt/single_instance/instance_key.h"
#include "platform/host/qt/single_instance/instance_lock.h"
#include "platform/host/qt/single_instance/started_again_request.h"
#include "platform/host/qt/single_instance/started_again_service.h"
#include "tests/host/wallpaper_test_support.h"

// Checks the session key and the file lock on their own first, then the bus request, and last the
// two joined through SingleInstance, where Claim comes before ServeLaterStarts. The key is read
// from environment variables, so those tests set them for their own scope. The lock tests use real
// files and child processes, because what matters is when the kernel lets a lock go. The bus tests
// share a fixture with a private bus. The running side answers from this thread's Qt events, so a
// request that needs its answer goes out on another thread while this one keeps processing events.
extern char** environ;

namespace {

using host::qt::InstanceKey;
using host::qt::InstanceLock;
using host::qt::SingleInstance;
using wallpaper_test::PrivateSessionBus;
using wallpaper_test::ScopedEnvironment;
using wallpaper_test::TempDir;

TEST(InstanceKeyTest, OneKeyPerDisplayWhateverItsScreen) {
  struct Case {
    std::optional<std::string> wayland;
    std::optional<std::string> x11;
    std::string display;
  };
  // Only a screen number after the display number is cut: "localhost:10.0" gives "localhost:10",
  // while the dots in "org.xquartz:0" stay. A Wayland display wins over DISPLAY and gets a
  // "wayland:" prefix, and an empty WAYLAND_DISPLAY counts as none.
  const Case cases[] = {
      {std::nullopt, ":0", ":0"},
      {std::nullopt, ":0.0", ":0"},
      {std::nullopt, ":0.1", ":0"},
      {std::nullopt, "localhost:10.0", "localhost:10"},
      {std::nullopt, "/tmp/launch-x/org.xquartz:0", "/tmp/launch-x/org.xquartz:0"},
      {"wayland-0", ":0", "wayland:wayland-0"},  // Xwayland beside a Wayland session
      {"", ":1", ":1"},
  };
  for (const Case& c : cases) {
    ScopedEnvironment environment({{"WAYLAND_DISPLAY", c.wayland}, {"DISPLAY", c.x11}});
    EXPECT_EQ(host::qt::DisplayOfThisSession(), c.display) << c.x11.value_or("-");
  }
}

TEST(InstanceKeyTest, UsersAndDisplaysGetTheirOwnLockAndBusName) {
  const std::string displays[] = {":0", ":1", "localhost:10", "wayland:wayland-0",
                                  "wayland:/run/user/1000/wayland-1", ""};
  // Sets drop duplicates, so two keys that collide show up as a smaller size. Six displays and two
  // users must give 12 lock names, but only 6 bus names, since the bus name does not carry the
  // user.
  std::set<std::string> lockNames;
  std::set<std::string> busNames;
  // At least two elements joined by dots, none starting with a digit. Colons, slashes and hyphens
  // from a display must therefore be replaced.
  const QRegularExpression validBusName(
      QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)+$"));
  for (const std::string& display : displays) {
    for (const uid_t user : {uid_t{0}, uid_t{1000}}) {
      const std::string lockName = host::qt::LockFileName(user, display);
      // A slash would turn the name into a path through other folders, as the display
      // "wayland:/run/user/1000/wayland-1" would if it were copied unchanged.
      EXPECT_EQ(lockName.find('/'), std::string::npos) << lockName;
      lockNames.insert(lockName);
    }
    const std::string busName = host::qt::InstanceBusName(display);
    EXPECT_TRUE(validBusName.match(QString::fromStdString(busName)).hasMatch()) << busName;
    busNames.insert(busName);
  }
  EXPECT_EQ(lockNames.size(), std::size(displays) * 2);
  EXPECT_EQ(busNames.size(), std::size(displays));
}

// What other starts and the desktop know the running program by.
TEST(InstanceKeyTest, NamesAreTheProgramsOwn) {
  EXPECT_EQ(host::qt::LockFileName(1000, ":0"), "brelo-1000-:0.lock");
  // The bus name turns both the colon and the hyphen into underscores, while the lock file name
  // above keeps its colon.
  EXPECT_EQ(host::qt::InstanceBusName("wayland:wayland-0"),
            "com.quorvane.Brelo.Display_wayland_wayland_0");
  EXPECT_EQ(host::qt::InstanceObjectPath(), "/com/quorvane/Brelo");
  EXPECT_EQ(host::qt::InstanceInterface(), "com.quorvane.Brelo.Instance");
}

TEST(InstanceKeyTest, LockLivesInTheUsersRuntimeFolder) {
  TempDir runtime;
  ::chmod(runtime.path().c_str(), 0700);
  // WAYLAND_DISPLAY is cleared because a value from the desktop running the tests would win over
  // DISPLAY. With ":7.0", both the lock path and the bus name must be built from ":7".
  ScopedEnvironment environment({{"XDG_RUNTIME_DIR", runtime.path()},
                                 {"WAYLAND_DISPLAY", std::nullopt},
                                 {"DISPLAY", ":7.0"}});
  const InstanceKey key = host::qt::InstanceKeyOfThisSession();
  EXPECT_EQ(key.lockPath, runtime / host::qt::LockFileName(::getuid(), ":7"));
  EXPECT_EQ(key.busName, host::qt::InstanceBusName(":7"));
}

TEST(InstanceLockTest, OneHolderAtATimeAndALeftoverFileBlocksNothing) {
  TempDir folder;
  const std::string path = folder / "brelo.lock";
  // The file exists before anyone locks it, so Held below shows that the lock decides and not the
  // file's presence.
  std::ofstream(path) << "left by a run that crashed\n";
  {
    InstanceLock first(path);
    EXPECT_EQ(first.state(), InstanceLock::State::Held);
    // Refused even within one process, so the lock has to belong to the open file, as with flock;
    // fcntl record locks would not conflict here.
    InstanceLock second(path);
    EXPECT_EQ(second.state(), InstanceLock::State::HeldElsewhere);
    // Moving hands the lock over without a gap: the new object reports Held and a further attempt
    // is still refused.
    InstanceLock moved(std::move(first));
    EXPECT_EQ(moved.state(), InstanceLock::State::Held);
    EXPECT_EQ(InstanceLock(path).state(), InstanceLock::State::HeldElsewhere);
  }
  EXPECT_EQ(InstanceLock(path).state(), InstanceLock::State::Held);
}

// Unavailable is kept apart from HeldElsewhere: it does not say that another instance runs, so a
// start may go on and let the bus name decide.
TEST(InstanceLockTest, AFolderThatCannotHoldTheFileLeavesTheQuestionOpen) {
  EXPECT_EQ(InstanceLock("/nonexistent-folder/brelo.lock").state(),
            InstanceLock::State::Unavailable);
}

pid_t Spawn(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  // The pointers borrow the strings of `arguments`, which outlive the call. The cast only fits the
  // signature; the strings are not modified.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  EXPECT_EQ(::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  return pid;
}

// SIGKILL leaves the process no chance to clean up. Waiting for it matters as well: once waitpid
// returns, its descriptors are closed, so a lock check that follows does not race with its end.
void KillAndReap(pid_t pid) {
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

// The number a child writes on the pipe's `readEnd`, or 0 when none comes
// within `limitMs`.
pid_t ReadNumberWithin(int readEnd, int limitMs) {
  std::string text;
  // Fixed once, so a writer that sends its digits in pieces cannot stretch the limit.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (text.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{readEnd, POLLIN, 0};
    char chunk[32];
    // The time left is checked before poll, because a negative timeout would make poll wait
    // without end.
    if (left.count() <= 0 || ::poll(&ready, 1, int(left.count())) <= 0) return 0;
    const ssize_t got = ::read(readEnd, chunk, sizeof chunk);
    // Zero means that all writing ends were closed before a whole line came.
    if (got <= 0) return 0;
    text.append(chunk, std::size_t(got));
  }
  return pid_t(std::stol(text));
}

TEST(InstanceLockTest, AKilledHolderLetsGo) {
  TempDir folder;
  const std::string path = folder / "brelo.lock";
  int pipeEnds[2];
  // Both ends start as close-on-exec and only the writing end is opened up again, so the child
  // does not inherit the reading end.
  ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
  ::fcntl(pipeEnds[1], F_SETFD, 0);  // the holder's command tells its number through it
  // The child inherits the descriptor under the same number, so it can be written into the shell
  // text: with 7, the command is "echo $$ >&7; exec sleep infinity 7>&-". The exec keeps the
  // shell's process number, so the number sent is also that of the sleep.
  const std::string writeEnd = std::to_string(pipeEnds[1]);
  // flock(1) holds the lock the way a running Brelo does (its command does
  // not share it), then dies without cleaning up.
  const pid_t holder = Spawn({"flock", "--exclusive", "--close", path, "sh", "-c",
                              "echo $$ >&" + writeEnd + "; exec sleep infinity " + writeEnd + ">&-"});
  ::close(pipeEnds[1]);
  // flock runs its command only after it has the lock, so a number arriving here also means the
  // lock is taken. This process closed its own writing end first; otherwise a flock that fails
  // would not end the read early.
  const pid_t command = ReadNumberWithin(pipeEnds[0], 20000);
  ::close(pipeEnds[0]);
  ASSERT_GT(command, 0) << "flock did not start its command";
  EXPECT_EQ(InstanceLock(path).state(), InstanceLock::State::HeldElsewhere);
  // Only flock is killed. Its command still runs, but --close kept the lock's descriptor from it.
  KillAndReap(holder);
  EXPECT_EQ(InstanceLock(path).state(), InstanceLock::State::Held);
  ::kill(command, SIGKILL);
}

TEST(InstanceLockTest, ProgramsStartedByTheHolderDoNotKeepTheLock) {
  TempDir folder;
  const std::string path = folder / "brelo.lock";
  // Optional, so the lock can be released while the child is still running.
  std::optional<InstanceLock> lock(std::in_place, path);
  ASSERT_EQ(lock->state(), InstanceLock::State::Held);
  const pid_t child = Spawn({"sleep", "infinity"});  // as a wallpaper helper would be
  lock.reset();
  // An inherited descriptor would keep the lock alive in the child, and this would then be
  // HeldElsewhere.
  EXPECT_EQ(InstanceLock(path).state(), InstanceLock::State::Held);
  KillAndReap(child);
}

// Counts the program's openings again; no other event is expected here.
// The introspection data of `path` at `busName`, asked on a connection of its
// own as a desktop tool would; empty when nothing answered.
std::string Introspect(const std::string& busAddress, const std::string& busName,
                       const std::string& path) {
  const QString connectionName = QStringLiteral("introspecting");
  std::string xml;
  {
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(busAddress),
                                                        connectionName);
    // Blocks its thread for up to 30 seconds, so it must not run on the thread that serves the
    // object.
    const QDBusMessage reply = bus.call(
        QDBusMessage::createMethodCall(QString::fromStdString(busName),
                                       QString::fromStdString(path),
                                       QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                       QStringLiteral("Introspect")),
        QDBus::Block, 30000);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
      xml = reply.arguments().first().toString().toStdString();
    }
  }
  // Qt keeps connections by name. The block above ends first so that `bus` no longer refers to the
  // connection when it is dropped.
  QDBusConnection::disconnectFromBus(connectionName);
  return xml;
}

// Counts OpenedAgain and lets RunPendingWork pass; the other events each fail the test without
// stopping it.
class OpenedAgainCounter : public host::DesktopEvents {
 public:
  int openedAgain = 0;

  void TrayIconUsed(const host::TrayIconKey&, host::TrayGesture) override { Unexpected(); }
  void TrayMenuWanted(const host::TrayIconKey&) override { Unexpected(); }
  void MenuEntryChosen(std::uintptr_t, unsigned) override { Unexpected(); }
  void NotificationAreaAppeared() override { Unexpected(); }
  void WorkAreaChanged() override { Unexpected(); }
  void CloseRequested(std::uintptr_t) override { Unexpected(); }
  void OpenedAgain() override { ++openedAgain; }
  void SessionEnding() override { Unexpected(); }
  void RunPendingWork() override {}

 private:
  static void Unexpected() { ADD_FAILURE() << "an event other than OpenedAgain"; }
};

// A session bus of its own, named in this process's environment.
class StartedAgainTest : public testing::Test {
 protected:
  StartedAgainTest() { wallpaper_test::EnsureQtApplication(); }

  // Sends the request on another thread while this one runs Qt's events, as
  // the running Brelo's GUI thread does.
  bool SendWhileServing(const std::string& busName) {
    // The call waits for its reply. Made on this thread, it would hold up the very events that
    // produce the answer.
    auto reply = std::async(std::launch::async, [this, busName] {
      return host::qt::TellRunningInstanceItWasStartedAgain(m_address, busName);
    });
    while (reply.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
      QCoreApplication::processEvents();
    }
    return reply.get();
  }

  // The order of these members matters: the address is read from the bus and the environment is
  // set from the address. Destruction runs backwards, so the environment is restored before the
  // bus goes.
  PrivateSessionBus m_bus;
  std::string m_address = m_bus.address().toStdString();
  ScopedEnvironment m_environment{{{"DBUS_SESSION_BUS_ADDRESS", m_address}}};
};

TEST_F(StartedAgainTest, ALaterStartReachesTheRunningOne) {
  ASSERT_FALSE(m_address.empty()) << "no private session bus";
  int requests = 0;
  host::qt::StartedAgainService service(QString::fromStdString(m_address),
                                        QStringLiteral("com.quorvane.Brelo.Display_test"),
                                        [&requests] { ++requests; });
  ASSERT_TRUE(service.IsServing());
  EXPECT_TRUE(SendWhileServing("com.quorvane.Brelo.Display_test"));
  EXPECT_TRUE(SendWhileServing("com.quorvane.Brelo.Display_test"));
  EXPECT_EQ(requests, 2);
  // Another display's name is nobody's: the request goes nowhere.
  EXPECT_FALSE(SendWhileServing("com.quorvane.Brelo.Display_other"));
  EXPECT_EQ(requests, 2);
}

TEST_F(StartedAgainTest, IntrospectionShowsTheInterfaceAndItsMethod) {
  ASSERT_FALSE(m_address.empty()) << "no private session bus";
  const std::string busName = "com.quorvane.Brelo.Display_look";
  host::qt::StartedAgainService service(QString::fromStdString(m_address),
                                        QString::fromStdString(busName), [] {});
  ASSERT_TRUE(service.IsServing());
  auto xml = std::async(std::launch::async, [this, busName] {
    return Introspect(m_address, busName, "/com/quorvane/Brelo");
  });
  while (xml.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    QCoreApplication::processEvents();
  }
  const std::string text = xml.get();
  // Matched as plain text. The method's tag is left open in the search so that further attributes
  // may follow its name.
  EXPECT_NE(text.find("<interface name=\"com.quorvane.Brelo.Instance\">"), std::string::npos)
      << text;
  EXPECT_NE(text.find("<method name=\"StartedAgain\""), std::string::npos) << text;
}

TEST_F(StartedAgainTest, ASecondClaimOnTheSameDisplayIsRefusedAndTellsTheFirst) {
  ASSERT_FALSE(m_address.empty()) << "no private session bus";
  TempDir runtime;
  const InstanceKey key{runtime / "brelo.lock", "com.quorvane.Brelo.Display_claims"};
  std::optional<SingleInstance> first = SingleInstance::Claim(key);
  ASSERT_TRUE(first.has_value());
  OpenedAgainCounter events;
  // Claim alone does not answer anyone. The first instance has to serve before the second claims,
  // or the request would find no receiver.
  first->ServeLaterStarts(events);
  ASSERT_TRUE(first->ServesLaterStarts());

  // The second Claim both finds the lock taken and tells the first, so it needs this thread to
  // keep processing events.
  auto second = std::async(std::launch::async, [&key] { return SingleInstance::Claim(key); });
  while (second.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    QCoreApplication::processEvents();
  }
  EXPECT_FALSE(second.get().has_value());
  EXPECT_EQ(events.openedAgain, 1);

  const InstanceKey otherDisplay{runtime / "brelo-other.lock", "com.quorvane.Brelo.Display_x"};
  EXPECT_TRUE(SingleInstance::Claim(otherDisplay).has_value());

  first.reset();
  // Nobody is left to answer, so this claim can run on this thread.
  EXPECT_TRUE(SingleInstance::Claim(key).has_value()) << "the lock outlived its holder";
}

TEST_F(StartedAgainTest, WithoutALockTheBusNameDecidesAndTheSecondStartTellsTheFirst) {
  ASSERT_FALSE(m_address.empty()) << "no private session bus";
  // A runtime folder where no file can be made: neither start gets the lock.
  const InstanceKey key{"/proc/brelo-no-such-folder/brelo.lock",
                        "com.quorvane.Brelo.Display_nolock"};
  std::optional<SingleInstance> first = SingleInstance::Claim(key);
  // Without a lock, Claim still gives an instance; the result of ServeLaterStarts then tells
  // whether this start may run.
  ASSERT_TRUE(first.has_value());
  OpenedAgainCounter events;
  ASSERT_TRUE(first->ServeLaterStarts(events)) << "the first start runs";
  ASSERT_TRUE(first->ServesLaterStarts());

  // The second start, on a thread of its own while this one answers requests
  // as the running Brelo's GUI thread does.
  auto second = std::async(std::launch::async, [&key] {
    OpenedAgainCounter itsEvents;
    std::optional<SingleInstance> claimed = SingleInstance::Claim(key);
    // False if either step turns the second start away, so the test does not depend on which one
    // does.
    return claimed.has_value() && claimed->ServeLaterStarts(itsEvents);
  });
  while (second.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    QCoreApplication::processEvents();
  }
  EXPECT_FALSE(second.get()) << "the second start must end";
  EXPECT_EQ(events.openedAgain, 1);

  // Once the first is gone, the name is free again and a new start runs.
  first.reset();
  std::optional<SingleInstance> next = SingleInstance::Claim(key);
  ASSERT_TRUE(next.has_value());
  EXPECT_TRUE(next->ServeLaterStarts(events));
}

TEST(StartedAgainWithoutBusTest, ALaterStartWithoutASessionBusStillEnds) {
  TempDir runtime;
  // XDG_RUNTIME_DIR points to an empty folder too, so no bus socket can be found there in place of
  // the missing address.
  ScopedEnvironment environment(
      {{"DBUS_SESSION_BUS_ADDRESS", std::nullopt}, {"XDG_RUNTIME_DIR", runtime.path()}});
  const InstanceKey key{runtime / "brelo.lock", "com.quorvane.Brelo.Display_nobus"};
  std::optional<SingleInstance> first = SingleInstance::Claim(key);
  ASSERT_TRUE(first.has_value());
  OpenedAgainCounter events;
  first->ServeLaterStarts(events);
  EXPECT_FALSE(first->ServesLaterStarts());
  // The lock alone refuses the second start, even though the first cannot be told about it.
  EXPECT_FALSE(SingleInstance::Claim(key).has_value());
}

}  // namespace
