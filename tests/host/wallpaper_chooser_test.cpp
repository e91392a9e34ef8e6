// Which way of setting the wallpaper is chosen for which session.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/host/qt/wallpaper/wallpaper_chooser.h"

namespace host::qt {
namespace {

// What a session shows: running names answer serviceRunning (and
// serviceAvailable); present names answer serviceAvailable, schemaInstalled
// and programInstalled.
struct Scene {
  // The tables below fill these fields with designated initializers, which C++20 accepts only in
  // declaration order, so moving a field here breaks them. A field left out keeps its default: an
  // empty string, set or list, or false.
  std::string currentDesktop{};
  bool hasX11Desktop = false;
  bool hasWaylandDisplay = false;
  // May stay empty while hasWaylandDisplay is true: a display can be there without a name for its
  // compositor, and UnnamedCompositorOfferingLayerShell covers that.
  std::string waylandCompositor{};
  bool offersLayerShell = false;
  std::set<std::string> running{};
  std::set<std::string> present{};
  // One flat list of names, in which a window may add two entries, such as "desktop_window" and
  // "Caja".
  std::vector<std::string> desktopWindows{};
};

// `layerShellAsks`, when given, counts the questions to the compositor.
DesktopSession SessionOf(const Scene& scene, int* layerShellAsks = nullptr) {
  DesktopSession session;
  session.currentDesktop = scene.currentDesktop;
  session.hasX11Desktop = scene.hasX11Desktop;
  session.hasWaylandDisplay = scene.hasWaylandDisplay;
  session.waylandCompositor = scene.waylandCompositor;
  // Each question is answered by a lambda holding its own copy of the scene's data, so the session
  // stays usable after a temporary scene is gone.
  session.serviceRunning = [running = scene.running](const std::string& name) {
    return running.contains(name);
  };
  // Needs both sets, so it copies the whole scene. With running = {"org.kde.plasmashell"} and
  // nothing present, that name is running and available, but it is not an installed schema or
  // program.
  session.serviceAvailable = [scene](const std::string& name) {
    return scene.running.contains(name) || scene.present.contains(name);
  };
  session.schemaInstalled = [present = scene.present](const std::string& name) {
    return present.contains(name);
  };
  // Programs and schemas are looked up in the same set, so a scene cannot say that a name is one
  // but not the other. The names in use do not overlap, so the cases do not need that.
  session.programInstalled = session.schemaInstalled;
  session.desktopWindowClasses = [windows = scene.desktopWindows] { return windows; };
  // The pointer is copied, not the counter, so the caller's int must outlive the session. The
  // count goes up on each call, whatever the answer, so a chooser that asks twice is noticed.
  session.offersLayerShell = [offers = scene.offersLayerShell, layerShellAsks] {
    if (layerShellAsks != nullptr) ++*layerShellAsks;
    return offers;
  };
  return session;
}

// Every setter at once: schema ids, bus names and programs. A case with kAll therefore tests the
// choice itself, not what is missing. It has to stay above kCases, which copies it while the
// file's globals are initialized in order of definition.
const std::set<std::string> kAll{"org.gnome.desktop.background", "org.cinnamon.desktop.background",
                                 "org.mate.background", "org.kde.plasmashell", "org.xfce.Xfconf",
                                 "pcmanfm", "pcmanfm-qt", "swaybg"};

// The name becomes the last part of the test's name, so it must be unique in its table and hold
// only letters, digits and underscores, as GoogleTest demands.
struct ChooserCase {
  const char* name;
  Scene scene;
  WallpaperMethod expected;
};

// Several rows differ from a neighbour in one point, to pin down the order of the rules.
// "KDE:GNOME" with only the GNOME schema present skips KDE, whose shell is not available, and
// gives GnomeSettings, while "Unknown:KDE:GNOME" with everything present stops at KDE and gives
// Plasma. LXDE with its pcmanfm window gives Pcmanfm, even with plasmashell running, but without
// that window it gives X11Root. When adding a rule, add the row where it wins and the row where it
// must give way.
const std::vector<ChooserCase> kCases{
    // XDG_CURRENT_DESKTOP alone, nothing seen running.
    {"Gnome", {.currentDesktop = "GNOME", .hasX11Desktop = true, .present = kAll},
     WallpaperMethod::GnomeSettings},
    {"UbuntuList", {.currentDesktop = "ubuntu:GNOME", .present = kAll}, WallpaperMethod::GnomeSettings},
    {"TokensIgnoreCase", {.currentDesktop = "gnome", .present = kAll}, WallpaperMethod::GnomeSettings},
    {"Cinnamon", {.currentDesktop = "X-Cinnamon", .present = kAll}, WallpaperMethod::CinnamonSettings},
    {"Mate", {.currentDesktop = "MATE", .present = kAll}, WallpaperMethod::MateSettings},
    {"Plasma", {.currentDesktop = "KDE", .present = kAll}, WallpaperMethod::Plasma},
    {"Xfce", {.currentDesktop = "XFCE", .present = kAll}, WallpaperMethod::Xfconf},
    {"FirstKnownTokenWins", {.currentDesktop = "Unknown:KDE:GNOME", .present = kAll},
     WallpaperMethod::Plasma},
    {"EmptyTokensSkipped", {.currentDesktop = "::XFCE:", .present = kAll}, WallpaperMethod::Xfconf},
    {"ShellMissingFallsToNextToken",
     {.currentDesktop = "KDE:GNOME", .present = {"org.gnome.desktop.background"}},
     WallpaperMethod::GnomeSettings},
    {"SchemaMissingFallsToRootWindow", {.currentDesktop = "GNOME", .hasX11Desktop = true},
     WallpaperMethod::X11Root},
    {"OtherX11Desktop", {.currentDesktop = "i3", .hasX11Desktop = true, .present = kAll},
     WallpaperMethod::X11Root},
    {"ServicesWithoutADesktopAreNotUsed", {.present = kAll}, WallpaperMethod::None},
    // pcmanfm and swaybg are asked only where their desktop runs.
    {"LxdeNamedWithoutItsDesktopWindow",
     {.currentDesktop = "LXDE", .hasX11Desktop = true, .present = kAll}, WallpaperMethod::X11Root},
    {"SwayNamedWithoutAWaylandDisplay", {.currentDesktop = "sway", .present = kAll},
     WallpaperMethod::None},
    {"SwayNamedOnAnUnnamedCompositor",
     {.currentDesktop = "sway", .hasWaylandDisplay = true, .present = kAll}, WallpaperMethod::Swaybg},
    // What runs decides, whatever XDG_CURRENT_DESKTOP says.
    {"XfdesktopWindowWithoutAName",
     {.hasX11Desktop = true, .present = kAll, .desktopWindows = {"xfdesktop", "Xfdesktop"}},
     WallpaperMethod::Xfconf},
    {"XfdesktopOnTheBus", {.hasX11Desktop = true, .running = {"org.xfce.xfdesktop"}, .present = kAll},
     WallpaperMethod::Xfconf},
    {"PcmanfmDesktopWindow",
     {.currentDesktop = "LXDE", .hasX11Desktop = true, .present = kAll,
      .desktopWindows = {"pcmanfm", "Pcmanfm"}},
     WallpaperMethod::Pcmanfm},
    {"PcmanfmQtDesktopWindow",
     {.hasX11Desktop = true, .present = kAll, .desktopWindows = {"pcmanfm-qt", "pcmanfm-qt"}},
     WallpaperMethod::PcmanfmQt},
    {"CajaDesktopWindow",
     {.currentDesktop = "i3", .hasX11Desktop = true, .present = kAll,
      .desktopWindows = {"desktop_window", "Caja"}},
     WallpaperMethod::MateSettings},
    {"PlasmaShellRunningUnderAnotherName",
     {.currentDesktop = "GNOME", .hasX11Desktop = true, .running = {"org.kde.plasmashell"},
      .present = kAll},
     WallpaperMethod::Plasma},
    {"GnomeShellOnWayland",
     {.hasWaylandDisplay = true, .waylandCompositor = "gnome-shell", .running = {"org.gnome.Shell"},
      .present = kAll},
     WallpaperMethod::GnomeSettings},
    {"SwayCompositor",
     {.hasWaylandDisplay = true, .waylandCompositor = "sway", .present = kAll},
     WallpaperMethod::Swaybg},
    {"HyprlandCompositor",
     {.currentDesktop = "Hyprland", .hasWaylandDisplay = true, .waylandCompositor = "Hyprland",
      .present = kAll},
     WallpaperMethod::Swaybg},
    {"NamedRunningDesktopWinsOverAnother",
     {.currentDesktop = "LXDE", .hasX11Desktop = true, .running = {"org.kde.plasmashell"},
      .present = kAll, .desktopWindows = {"pcmanfm", "Pcmanfm"}},
     WallpaperMethod::Pcmanfm},
    {"DesktopWindowsOfXwaylandAreNotAsked",
     {.hasWaylandDisplay = true, .waylandCompositor = "weston", .present = kAll,
      .desktopWindows = {"pcmanfm"}},
     WallpaperMethod::None},
    // A desktop seen running but lacking its setter is not painted over on the root window.
    {"XfdesktopWithoutXfconf",
     {.hasX11Desktop = true, .desktopWindows = {"xfdesktop"}}, WallpaperMethod::None},
    {"SwayWithoutSwaybg",
     {.hasWaylandDisplay = true, .waylandCompositor = "sway", .present = {"org.gnome.desktop.background"}},
     WallpaperMethod::None},
    // A compositor known by nothing but the layer-shell protocol it offers.
    {"UnknownCompositorOfferingLayerShell",
     {.hasWaylandDisplay = true, .waylandCompositor = "wayfire", .offersLayerShell = true, .present = kAll},
     WallpaperMethod::Swaybg},
    {"UnnamedCompositorOfferingLayerShell",
     {.hasWaylandDisplay = true, .offersLayerShell = true, .present = kAll}, WallpaperMethod::Swaybg},
    {"UnknownCompositorWithoutLayerShell",
     {.hasWaylandDisplay = true, .waylandCompositor = "weston", .present = kAll}, WallpaperMethod::None},
    {"UnknownCompositorOfferingLayerShellWithoutSwaybg",
     {.hasWaylandDisplay = true, .waylandCompositor = "wayfire", .offersLayerShell = true,
      .present = {"org.gnome.desktop.background"}},
     WallpaperMethod::None},
    {"NamedDesktopLackingItsSetterOnALayerShellCompositor",
     {.currentDesktop = "KDE", .hasWaylandDisplay = true, .waylandCompositor = "kwin_wayland",
      .offersLayerShell = true, .present = {"swaybg"}},
     WallpaperMethod::Swaybg},
    {"LayerShellWithoutAWaylandDisplay", {.offersLayerShell = true, .present = kAll},
     WallpaperMethod::None},
    // Known desktops that also offer it keep their own way.
    {"PlasmaOnWaylandOfferingLayerShell",
     {.currentDesktop = "KDE", .hasWaylandDisplay = true, .waylandCompositor = "kwin_wayland",
      .offersLayerShell = true, .running = {"org.kde.plasmashell"}, .present = kAll},
     WallpaperMethod::Plasma},
    {"XfceNamedOnALayerShellCompositor",
     {.currentDesktop = "XFCE", .hasWaylandDisplay = true, .waylandCompositor = "wayfire",
      .offersLayerShell = true, .present = kAll},
     WallpaperMethod::Xfconf},
    {"GnomeShellOfferingLayerShell",
     {.hasWaylandDisplay = true, .waylandCompositor = "gnome-shell", .offersLayerShell = true,
      .running = {"org.gnome.Shell"}, .present = kAll},
     WallpaperMethod::GnomeSettings},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ChooserCase. Without it a failure would print the case as raw bytes.
void PrintTo(const ChooserCase& c, std::ostream* out) { *out << c.name; }

// Holds no state of its own; it exists so that both tests below run over the same table.
class ChooserTest : public testing::TestWithParam<ChooserCase> {};

TEST_P(ChooserTest, ChoosesMethod) {
  // Compares the method alone. What else the choice carries is tested through the message made
  // from it, further down.
  EXPECT_EQ(ChooseWallpaper(SessionOf(GetParam().scene)).method, GetParam().expected);
}

// The compositor is asked once per change at most, and never when a desktop's
// own setter or the X11 root window decides.
TEST_P(ChooserTest, AsksTheCompositorOnlyWhenNothingElseDecides) {
  // Starts at zero for each case and is written through the pointer that the session holds, so it
  // has to live until ChooseWallpaper returns.
  int layerShellAsks = 0;
  const WallpaperMethod chosen = ChooseWallpaper(SessionOf(GetParam().scene, &layerShellAsks)).method;
  EXPECT_LE(layerShellAsks, 1);
  // None and Swaybg can both follow from the compositor's answer: an offer leads to Swaybg, while
  // a refusal, or an offer without swaybg installed, leads to None. For these two only the limit
  // of one question holds. Any other method must be reached without asking:
  // PlasmaOnWaylandOfferingLayerShell would get a yes, yet has to end with a count of 0.
  if (chosen != WallpaperMethod::None && chosen != WallpaperMethod::Swaybg) {
    EXPECT_EQ(layerShellAsks, 0);
  }
}

// Names each test after its case, as in Sessions/ChooserTest.ChoosesMethod/Gnome, so one row can
// be picked with a filter and moving rows does not rename tests.
INSTANTIATE_TEST_SUITE_P(Sessions, ChooserTest, testing::ValuesIn(kCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

struct MessageCase {
  const char* name;
  Scene scene;
  // Compared as a whole, so any change to the wording has to be made here too.
  std::string expected;  // empty: nothing to say
};

// The rows separate two reasons for failing. A setter is known but missing: sway, or wayfire
// offering layer shell, lacks swaybg, and Xfce lacks its settings service. Or no way is known at
// all: weston offers nothing to build on. A compositor is called by its own name, or "a Wayland
// compositor" when it has none. The last two rows stay silent for different reasons: with GNOME's
// schema missing, the X11 root window still serves, while the empty scene has no desktop to report
// on.
const std::vector<MessageCase> kMessages{
    {"SwayWithoutSwaybg",
     {.currentDesktop = "sway", .hasWaylandDisplay = true, .waylandCompositor = "sway"},
     "sway found, but swaybg is not installed; the wallpaper cannot be set"},
    {"SwayByNameOnly", {.currentDesktop = "sway", .hasWaylandDisplay = true},
     "sway found, but swaybg is not installed; the wallpaper cannot be set"},
    {"XfceWithoutXfconf", {.hasX11Desktop = true, .desktopWindows = {"xfdesktop"}},
     "Xfce found, but its settings service org.xfce.Xfconf is not on the session bus; "
     "the wallpaper cannot be set"},
    {"UnknownWaylandCompositor", {.hasWaylandDisplay = true, .waylandCompositor = "weston"},
     "weston found, but Brelo knows no way to set its wallpaper; the wallpaper cannot be set"},
    {"UnknownCompositorOfferingLayerShellWithoutSwaybg",
     {.hasWaylandDisplay = true, .waylandCompositor = "wayfire", .offersLayerShell = true},
     "wayfire found, but swaybg is not installed; the wallpaper cannot be set"},
    {"UnnamedCompositorWithoutLayerShell", {.hasWaylandDisplay = true},
     "a Wayland compositor found, but Brelo knows no way to set its wallpaper; the wallpaper cannot be set"},
    {"RootWindowNeedsNoWord", {.currentDesktop = "GNOME", .hasX11Desktop = true}, ""},
    {"NoDisplayNothingFound", {}, ""},
};

void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

class MissingSetterMessageTest : public testing::TestWithParam<MessageCase> {};

TEST_P(MissingSetterMessageTest, SaysWhatWasFoundAndWhatItLacks) {
  // Hands over the whole choice, not just its method, because the text also depends on what was
  // found: None alone could not tell weston from sway.
  EXPECT_EQ(DescribeMissingSetter(ChooseWallpaper(SessionOf(GetParam().scene))),
            GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Sessions, MissingSetterMessageTest, testing::ValuesIn(kMessages),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace host::qt
