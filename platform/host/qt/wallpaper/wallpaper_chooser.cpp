#include "platform/host/qt/wallpaper/wallpaper_chooser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string_view>

#include "platform/host/program_identity.h"

namespace host::qt {
namespace {

enum class Needs { SettingsSchema, BusService, Program };

// One way of setting the wallpaper and what it needs to be there.
struct Setter {
  WallpaperMethod method;
  Needs needs;
  std::string_view name;     // the schema, bus name or program
  std::string_view lacking;  // what the user is told when it is not there
};

constexpr Setter kGnome{WallpaperMethod::GnomeSettings, Needs::SettingsSchema,
                        "org.gnome.desktop.background",
                        "the settings schema org.gnome.desktop.background is not installed"};
constexpr Setter kCinnamon{WallpaperMethod::CinnamonSettings, Needs::SettingsSchema,
                           "org.cinnamon.desktop.background",
                           "the settings schema org.cinnamon.desktop.background is not installed"};
constexpr Setter kMate{WallpaperMethod::MateSettings, Needs::SettingsSchema, "org.mate.background",
                       "the settings schema org.mate.background is not installed"};
constexpr Setter kPlasma{WallpaperMethod::Plasma, Needs::BusService, "org.kde.plasmashell",
                         "org.kde.plasmashell is not on the session bus"};
constexpr Setter kXfconf{WallpaperMethod::Xfconf, Needs::BusService, "org.xfce.Xfconf",
                         "its settings service org.xfce.Xfconf is not on the session bus"};
constexpr Setter kPcmanfm{WallpaperMethod::Pcmanfm, Needs::Program, "pcmanfm",
                          "the pcmanfm program is not in PATH"};
constexpr Setter kPcmanfmQt{WallpaperMethod::PcmanfmQt, Needs::Program, "pcmanfm-qt",
                            "the pcmanfm-qt program is not in PATH"};
constexpr Setter kSwaybg{WallpaperMethod::Swaybg, Needs::Program, "swaybg",
                         "swaybg is not installed"};

// The entries of XDG_CURRENT_DESKTOP, compared without case.
struct DesktopToken {
  std::string_view token;
  const Setter* setter;
};
constexpr std::array kTokens{
    DesktopToken{"GNOME", &kGnome},        DesktopToken{"ubuntu", &kGnome},
    DesktopToken{"Budgie", &kGnome},       DesktopToken{"X-Cinnamon", &kCinnamon},
    DesktopToken{"Cinnamon", &kCinnamon},  DesktopToken{"MATE", &kMate},
    DesktopToken{"KDE", &kPlasma},         DesktopToken{"XFCE", &kXfconf},
    DesktopToken{"LXDE", &kPcmanfm},       DesktopToken{"LXQt", &kPcmanfmQt},
    DesktopToken{"sway", &kSwaybg},        DesktopToken{"labwc", &kSwaybg},
    DesktopToken{"river", &kSwaybg},       DesktopToken{"Hyprland", &kSwaybg},
    DesktopToken{"wlroots", &kSwaybg},
};

// Signs that a desktop is running, with the name the user knows it by.
struct Sign {
  std::string_view what;  // a compositor, window class or bus name
  std::string_view desktop;
  const Setter* setter;
};
constexpr std::array kWlrootsCompositors{
    Sign{"sway", "sway", &kSwaybg},
    Sign{"labwc", "labwc", &kSwaybg},
    Sign{"river", "river", &kSwaybg},
    Sign{"Hyprland", "Hyprland", &kSwaybg},
};
constexpr std::array kDesktopWindows{
    Sign{"xfdesktop", "Xfce", &kXfconf},
    Sign{"pcmanfm", "LXDE", &kPcmanfm},
    Sign{"pcmanfm-qt", "LXQt", &kPcmanfmQt},
    Sign{"caja", "MATE", &kMate},
    Sign{"nemo-desktop", "Cinnamon", &kCinnamon},
};
constexpr std::array kShellBusNames{
    Sign{"org.kde.plasmashell", "KDE Plasma", &kPlasma},
    Sign{"org.xfce.xfdesktop", "Xfce", &kXfconf},
    Sign{"org.gnome.Shell", "GNOME", &kGnome},
    Sign{"org.Cinnamon", "Cinnamon", &kCinnamon},
};

struct Found {
  std::string desktop;
  const Setter* setter;
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

bool Ask(const std::function<bool(const std::string&)>& probe, std::string_view name) {
  return probe && probe(std::string(name));
}

bool IsPresent(const Setter& setter, const DesktopSession& session) {
  switch (setter.needs) {
    case Needs::SettingsSchema:
      return Ask(session.schemaInstalled, setter.name);
    case Needs::BusService:
      return Ask(session.serviceAvailable, setter.name);
    case Needs::Program:
      return Ask(session.programInstalled, setter.name);
  }
  return false;
}

std::vector<std::string_view> Tokens(std::string_view list) {
  std::vector<std::string_view> tokens;
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    if (colon != 0) tokens.push_back(list.substr(0, colon));
    list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
  }
  return tokens;
}

const Setter* SetterForToken(std::string_view token) {
  const auto* entry = std::ranges::find_if(
      kTokens, [&](const DesktopToken& t) { return SameIgnoringCase(t.token, token); });
  return entry == kTokens.end() ? nullptr : entry->setter;
}

template <std::size_t N>
void AddMatching(const std::array<Sign, N>& signs, const std::function<bool(std::string_view)>& seen,
                 std::vector<Found>& found) {
  for (const Sign& sign : signs) {
    if (seen(sign.what)) found.push_back({std::string(sign.desktop), sign.setter});
  }
}

std::vector<Found> RunningDesktops(const DesktopSession& session) {
  std::vector<Found> found;
  if (session.hasWaylandDisplay) {
    AddMatching(kWlrootsCompositors,
                [&](std::string_view name) { return SameIgnoringCase(name, session.waylandCompositor); },
                found);
  }
  if (session.hasX11Desktop && session.desktopWindowClasses) {
    const std::vector<std::string> classes = session.desktopWindowClasses();
    AddMatching(kDesktopWindows, [&](std::string_view name) {
      return std::ranges::any_of(classes, [&](const std::string& c) { return SameIgnoringCase(c, name); });
    }, found);
  }
  AddMatching(kShellBusNames, [&](std::string_view name) { return Ask(session.serviceRunning, name); },
              found);
  return found;
}

// Of the desktops running, the one XDG_CURRENT_DESKTOP names first, else the first found.
const Found& PreferNamed(const std::vector<Found>& found, const std::vector<std::string_view>& tokens) {
  for (std::string_view token : tokens) {
    const Setter* named = SetterForToken(token);
    const auto match = std::ranges::find_if(found, [&](const Found& f) { return f.setter == named; });
    if (named != nullptr && match != found.end()) return *match;
  }
  return found.front();
}

WallpaperChoice UseOrExplain(const std::string& desktop, const Setter& setter,
                             const DesktopSession& session) {
  if (IsPresent(setter, session)) return {setter.method, {}, {}};
  return {WallpaperMethod::None, desktop, std::string(setter.lacking)};
}

// A desktop only named, not seen running: its settings may still be read by
// a shell the signs do not cover. pcmanfm's desktop and swaybg's compositor
// must be there to be asked.
bool CanTryByName(const Setter& setter, const DesktopSession& session) {
  if (setter.method == WallpaperMethod::Pcmanfm || setter.method == WallpaperMethod::PcmanfmQt) {
    return false;
  }
  return setter.method != WallpaperMethod::Swaybg || session.hasWaylandDisplay;
}

}  // namespace

WallpaperChoice ChooseWallpaper(const DesktopSession& session) {
  const std::vector<std::string_view> tokens = Tokens(session.currentDesktop);
  if (const std::vector<Found> running = RunningDesktops(session); !running.empty()) {
    const Found& chosen = PreferNamed(running, tokens);
    return UseOrExplain(chosen.desktop, *chosen.setter, session);
  }

  std::optional<WallpaperChoice> firstLacking;
  for (std::string_view token : tokens) {
    const Setter* setter = SetterForToken(token);
    if (setter == nullptr || !CanTryByName(*setter, session)) continue;
    WallpaperChoice choice = UseOrExplain(std::string(token), *setter, session);
    if (choice.method != WallpaperMethod::None) return choice;
    if (!firstLacking) firstLacking = choice;
  }
  if (session.hasX11Desktop) return {WallpaperMethod::X11Root, {}, {}};
  if (firstLacking) return *firstLacking;
  if (session.hasWaylandDisplay) {
    const std::string compositor =
        session.waylandCompositor.empty() ? "a Wayland compositor" : session.waylandCompositor;
    return {WallpaperMethod::None, compositor,
            std::string(Identity().displayName) + " knows no way to set its wallpaper"};
  }
  return {};
}

std::string DescribeMissingSetter(const WallpaperChoice& choice) {
  if (choice.method != WallpaperMethod::None || choice.desktop.empty()) return {};
  return choice.desktop + " found, but " + choice.lacking + "; the wallpaper cannot be set";
}

}  // namespace host::qt
