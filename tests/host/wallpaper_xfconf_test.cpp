// The Xfce method against a real xfconfd on a session bus of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "platform/host/qt/wallpaper/desktop_wallpaper.h"
#include "platform/host/qt/wallpaper/wallpaper_copy.h"
#include "wallpaper_test_support.h"

namespace host::qt {
namespace {

using wallpaper_test::PrivateSessionBus;
using wallpaper_test::RunTool;
using wallpaper_test::ScopedEnvironment;
using wallpaper_test::TempDir;

// The two image properties differ in both monitor name and workspace number, so a change that
// reached only one monitor or one workspace would leave the other at its old value.
const QString kMonitor0 = QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image");
const QString kMonitor1 = QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace1/last-image");
const QString kStyle = QStringLiteral("/backdrop/screen0/monitor0/workspace0/image-style");

// Looks at the folder's own entries only, not below it. A set makes the comparison independent of
// listing order, and the paths keep the folder prefix they were listed with, so expected names are
// built from the same folder.
std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) paths.insert(entry.path());
  return paths;
}

class XfconfTest : public testing::Test {
 protected:
  // Static because the initializer of m_bus calls it while the fixture is still being constructed.
  // Pointing XDG_CONFIG_HOME at a temporary folder keeps the user's own Xfce settings out of the
  // test.
  static QProcessEnvironment ServiceEnvironment(const std::string& configHome) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(configHome));
    return environment;
  }

  void SetUp() override {
    wallpaper_test::EnsureQtApplication();
    ASSERT_FALSE(m_bus.address().isEmpty());
  }

  // With -n the property is created if it does not exist yet. A failed ASSERT here returns from
  // this helper only; the calling test goes on.
  void Create(const QString& property, const QString& type, const QString& value) {
    ASSERT_EQ(Query({QStringLiteral("-p"), property, QStringLiteral("-n"), QStringLiteral("-t"),
                     type, QStringLiteral("-s"), value})
                  .exitCode,
              0);
  }

  // The exit code is dropped, so a failed query shows up as text that differs from the expected
  // value. Trimming removes the line end that xfconf-query prints.
  std::string Read(const QString& property) {
    return Query({QStringLiteral("-p"), property}).output.trimmed().toStdString();
  }

  wallpaper_test::ToolResult Query(QStringList arguments) {
    // Prepending works backwards: the channel goes in first and -c lands ahead of it, giving "-c
    // xfce4-desktop -p ...".
    arguments.prepend(QStringLiteral("xfce4-desktop"));
    arguments.prepend(QStringLiteral("-c"));
    return RunTool(QStringLiteral("xfconf-query"), arguments, m_bus.ClientEnvironment());
  }

  bool SetInXfceSession(const std::string& bitmap) {
    const ScopedEnvironment session({{"XDG_CURRENT_DESKTOP", "XFCE"},
                                     {"DBUS_SESSION_BUS_ADDRESS", m_bus.address().toStdString()},
                                     {"DISPLAY", std::nullopt}});
    // get() blocks until the other thread is done, so the environment above and the bitmap
    // captured by reference both outlast the call.
    return std::async(std::launch::async, [&] { return SetDesktopWallpaper(bitmap); }).get();
  }

  TempDir m_config;
  TempDir m_data;
  // Must stay declared after m_config, whose path its initializer reads. Destruction runs in
  // reverse, so the bus goes before the folders.
  PrivateSessionBus m_bus{ServiceEnvironment(m_config.path())};
};

TEST_F(XfconfTest, SetsTheImageOfEveryMonitorAndWorkspace) {
  Create(kMonitor0, QStringLiteral("string"), QStringLiteral("/old/picture.jpg"));
  Create(kMonitor1, QStringLiteral("string"), QStringLiteral("/old/picture.jpg"));
  Create(kStyle, QStringLiteral("int"), QStringLiteral("5"));
  const std::string bitmap = m_data / "zidovarer.bmp";
  wallpaper_test::WriteBitmap(bitmap, 8, 8, Qt::yellow);

  // Each change names a file the desktop has never been handed, and the
  // folder keeps only the bitmap, the name on show, the one before and the
  // record of which is on show.
  std::set<std::string> handedOut;
  // Empty during the first change, when three files are expected; from the second change on the
  // previous name makes it four.
  std::string before;
  for (int change = 0; change < 50; ++change) {
    ASSERT_TRUE(SetInXfceSession(bitmap)) << change;
    const std::string shown = Read(kMonitor0);
    EXPECT_TRUE(handedOut.insert(shown).second) << shown << " handed out twice";
    EXPECT_EQ(Read(kMonitor1), shown);
    std::set<std::string> expected = {bitmap, shown, m_data / "zidovarer.on-show"};
    if (!before.empty()) expected.insert(before);
    EXPECT_EQ(FilesIn(m_data.path()), expected);
    before = shown;
  }
  EXPECT_EQ(Read(kStyle), "5");
}

TEST_F(XfconfTest, RefusedWithoutAMonitorToShowIt) {
  Create(kStyle, QStringLiteral("int"), QStringLiteral("5"));
  const std::string bitmap = m_data / "zidovarer.bmp";
  wallpaper_test::WriteBitmap(bitmap, 8, 8, Qt::yellow);

  EXPECT_FALSE(SetInXfceSession(bitmap));
  // A refused name stays until a change is taken, recorded as handed to this
  // display (another display's change keeps it); nothing else is written.
  const std::vector<std::string> names = WallpaperCopyNamesInFolder(bitmap);
  // Fatal, because names.front() below is undefined on an empty vector.
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(FilesIn(m_data.path()),
            (std::set<std::string>{bitmap, names.front(), m_data / "zidovarer.on-show"}));
}

}  // namespace
}  // namespace host::qt
