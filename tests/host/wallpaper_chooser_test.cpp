// Which way of setting the wallpaper is chosen for which session.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/host/qt/wallpaper/wallpaper_chooser.h"

namespace host::qt {
namespace {

struct ChooserCase {
  const char* name;
  std::string currentDesktop;
  bool hasX11Desktop;
  std::set<std::string> present;  // bus services and settings schemas that answer
  WallpaperMethod expected;
};

const std::set<std::string> kAll{"org.gnome.desktop.background", "org.cinnamon.desktop.background",
                                 "org.mate.background", "org.kde.plasmashell", "org.xfce.Xfconf"};

const std::vector<ChooserCase> kCases{
    {"Gnome", "GNOME", true, kAll, WallpaperMethod::GnomeSettings},
    {"UbuntuList", "ubuntu:GNOME", true, kAll, WallpaperMethod::GnomeSettings},
    {"Budgie", "Budgie:GNOME", false, kAll, WallpaperMethod::GnomeSettings},
    {"TokensIgnoreCase", "gnome", false, kAll, WallpaperMethod::GnomeSettings},
    {"Cinnamon", "X-Cinnamon", true, kAll, WallpaperMethod::CinnamonSettings},
    {"Mate", "MATE", true, kAll, WallpaperMethod::MateSettings},
    {"Plasma", "KDE", true, kAll, WallpaperMethod::Plasma},
    {"Xfce", "XFCE", true, kAll, WallpaperMethod::Xfconf},
    {"FirstKnownTokenWins", "Unknown:KDE:GNOME", false, kAll, WallpaperMethod::Plasma},
    {"EmptyTokensSkipped", "::XFCE:", false, kAll, WallpaperMethod::Xfconf},
    {"ShellNotRunningFallsToNextToken", "KDE:GNOME", false,
     {"org.gnome.desktop.background"}, WallpaperMethod::GnomeSettings},
    {"ShellNotRunningFallsToRootWindow", "KDE", true, {}, WallpaperMethod::X11Root},
    {"SchemaMissingFallsToRootWindow", "GNOME", true, {}, WallpaperMethod::X11Root},
    {"XfconfMissingNoDisplay", "XFCE", false, {}, WallpaperMethod::None},
    {"OtherX11Desktop", "i3", true, kAll, WallpaperMethod::X11Root},
    {"NoDesktopNamed", "", true, kAll, WallpaperMethod::X11Root},
    {"ServiceWithoutItsDesktopIsNotUsed", "", false, kAll, WallpaperMethod::None},
    {"WaylandOnlyUnknown", "sway", false, kAll, WallpaperMethod::None},
};

void PrintTo(const ChooserCase& c, std::ostream* out) { *out << c.name; }

class ChooserTest : public testing::TestWithParam<ChooserCase> {};

TEST_P(ChooserTest, ChoosesMethod) {
  const ChooserCase& c = GetParam();
  std::vector<std::string> asked;
  DesktopSession session;
  session.currentDesktop = c.currentDesktop;
  session.hasX11Desktop = c.hasX11Desktop;
  session.serviceAvailable = [&](const std::string& name) {
    asked.push_back(name);
    return c.present.contains(name);
  };
  session.schemaInstalled = session.serviceAvailable;

  EXPECT_EQ(ChooseWallpaperMethod(session), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Sessions, ChooserTest, testing::ValuesIn(kCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ChooserProbes, AsksOnlyForDesktopsTheSessionNames) {
  std::vector<std::string> asked;
  DesktopSession session;
  session.currentDesktop = "XFCE";
  session.serviceAvailable = [&](const std::string& name) {
    asked.push_back(name);
    return true;
  };
  session.schemaInstalled = session.serviceAvailable;

  ChooseWallpaperMethod(session);

  EXPECT_EQ(asked, std::vector<std::string>{"org.xfce.Xfconf"});
}

}  // namespace
}  // namespace host::qt
