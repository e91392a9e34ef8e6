// How the background of a wlroots compositor is set: the compositor's own way
// where it has one, else a swaybg of Brelo's; and what hyprctl is asked.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/host/qt/wallpaper/setters/hyprpaper_wallpaper.h"
#include "platform/host/qt/wallpaper/setters/wlroots_background.h"

namespace host::qt {
namespace {

struct WayCase {
  const char* compositor;
  bool swayOfSession;
  bool hyprpaperRunning;
  WlrootsBackground expected;
};

class WlrootsWay : public ::testing::TestWithParam<WayCase> {};

TEST_P(WlrootsWay, TheCompositorsOwnWayWhereItHasOne) {
  const WayCase& c = GetParam();
  EXPECT_EQ(ChooseWlrootsBackground(c.compositor, c.swayOfSession, c.hyprpaperRunning), c.expected)
      << c.compositor << " sway " << c.swayOfSession << " hyprpaper " << c.hyprpaperRunning;
}

INSTANTIATE_TEST_SUITE_P(
    WlrootsBackground, WlrootsWay,
    ::testing::Values(WayCase{"sway", true, false, WlrootsBackground::SwayIpc},
                      // No SWAYSOCK, a stale one, or another session's sway.
                      WayCase{"sway", false, false, WlrootsBackground::OwnSwaybg},
                      WayCase{"Hyprland", false, true, WlrootsBackground::Hyprpaper},
                      WayCase{"Hyprland", false, false, WlrootsBackground::OwnSwaybg},
                      WayCase{"labwc", false, false, WlrootsBackground::OwnSwaybg},
                      WayCase{"river", false, false, WlrootsBackground::OwnSwaybg},
                      // A sway socket or a hyprpaper of no use to this compositor.
                      WayCase{"labwc", true, true, WlrootsBackground::OwnSwaybg}));

TEST(Hyprpaper, LoadsShowsEverywhereAndLetsTheOldPictureGo) {
  const std::string path = "/home/ana/.local/share/brelo/zidovarer-b.bmp";
  const std::vector<std::vector<std::string>> expected{
      {"hyprpaper", "preload", path},
      {"hyprpaper", "wallpaper", "," + path},
      {"hyprpaper", "unload", "unused"},
  };
  EXPECT_EQ(HyprpaperRequests(path), expected);
}

TEST(Hyprpaper, LeavesAPathWithSeparatorsToSwaybg) {
  for (const char* path : {"/home/a b/z.bmp", "/home/a,b/z.bmp", "/home/a\nwallpaper ,/x/z.bmp", "z.bmp"}) {
    EXPECT_FALSE(HyprpaperRequests(path)) << path;
  }
}

}  // namespace
}  // namespace host::qt
