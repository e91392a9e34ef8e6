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

// Whether a desktop only named in XDG_CURRENT_DESKTOP, not seen running, is
// tried: its settings may still be read by a shell the signs do not cover, but
// pcmanfm's desktop and swaybg's compositor must be there to be asked.
enum class ByName { Try, Never, OnWayland };

// One desktop: the signs that it runs, the names XDG_CURRENT_DESKTOP gives it
// (colon-separated, compared without case) and how its wallpaper is set. An
// empty sign is never looked for. Running desktops are found compositors
// first, then desktop windows, then bus names, each in this table's order.
struct Desktop {
  std::string_view name;           // as the user knows it
  std::string_view tokens;         // its XDG_CURRENT_DESKTOP entries
  std::string_view compositor;     // the wlroots compositor behind WAYLAND_DISPLAY
  std::string_view desktopWindow;  // WM_CLASS of the X11 window drawing its desktop
  std::string_view shellBusName;   // the bus name its shell owns
  const Setter* setter;
  ByName byName;
};

constexpr auto kDesktops = std::to_array<Desktop>({
    // name        XDG_CURRENT_DESKTOP    compositor  desktop window  shell bus name         setter       by name only
    {"KDE Plasma", "KDE",                 "",         "",             "org.kde.plasmashell", &kPlasma,    ByName::Try},
    {"Xfce",       "XFCE",                "",         "xfdesktop",    "org.xfce.xfdesktop",  &kXfconf,    ByName::Try},
    {"LXDE",       "LXDE",                "",         "pcmanfm",      "",                    &kPcmanfm,   ByName::Never},
    {"LXQt",       "LXQt",                "",         "pcmanfm-qt",   "",                    &kPcmanfmQt, ByName::Never},
    {"MATE",       "MATE",                "",         "caja",         "",                    &kMate,      ByName::Try},
    {"GNOME",      "GNOME:ubuntu:Budgie", "",         "",             "org.gnome.Shell",     &kGnome,     ByName::Try},
    {"Cinnamon",   "X-Cinnamon:Cinnamon", "",         "nemo-desktop", "org.Cinnamon",        &kCinnamon,  ByName::Try},
    {"sway",       "sway",                "sway",     "",             "",                    &kSwaybg,    ByName::OnWayland},
    {"labwc",      "labwc",               "labwc",    "",             "",                    &kSwaybg,    ByName::OnWayland},
    {"river",      "river",               "river",    "",             "",                    &kSwaybg,    ByName::OnWayland},
    {"Hyprland",   "Hyprland",            "Hyprland", "",             "",                    &kSwaybg,    ByName::OnWayland},
    {"wlroots",    "wlroots",             "",         "",             "",                    &kSwaybg,    ByName::OnWayland},
});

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

const Desktop* DesktopForToken(std::string_view token) {
  const auto* entry = std::ranges::find_if(kDesktops, [&](const Desktop& desktop) {
    return std::ranges::any_of(Tokens(desktop.tokens),
                               [&](std::string_view name) { return SameIgnoringCase(name, token); });
  });
  return entry == kDesktops.end() ? nullptr : entry;
}

// Adds, in table order, the desktops whose `sign` is not empty and was seen.
void AddMatching(std::string_view Desktop::*sign, const std::function<bool(std::string_view)>& seen,
                 std::vector<Found>& found) {
  for (const Desktop& desktop : kDesktops) {
    const std::string_view what = desktop.*sign;
    if (!what.empty() && seen(what)) found.push_back({std::string(desktop.name), desktop.setter});
  }
}

std::vector<Found> RunningDesktops(const DesktopSession& session) {
  std::vector<Found> found;
  if (session.hasWaylandDisplay) {
    AddMatching(&Desktop::compositor,
                [&](std::string_view name) { return SameIgnoringCase(name, session.waylandCompositor); },
                found);
  }
  if (session.hasX11Desktop && session.desktopWindowClasses) {
    const std::vector<std::string> classes = session.desktopWindowClasses();
    AddMatching(&Desktop::desktopWindow, [&](std::string_view name) {
      return std::ranges::any_of(classes, [&](const std::string& c) { return SameIgnoringCase(c, name); });
    }, found);
  }
  AddMatching(&Desktop::shellBusName,
              [&](std::string_view name) { return Ask(session.serviceRunning, name); }, found);
  return found;
}

// Of the desktops running, the one XDG_CURRENT_DESKTOP names first, else the first found.
const Found& PreferNamed(const std::vector<Found>& found, const std::vector<std::string_view>& tokens) {
  for (std::string_view token : tokens) {
    const Desktop* named = DesktopForToken(token);
    if (named == nullptr) continue;
    const auto match =
        std::ranges::find_if(found, [&](const Found& f) { return f.setter == named->setter; });
    if (match != found.end()) return *match;
  }
  return found.front();
}

WallpaperChoice UseOrExplain(const std::string& desktop, const Setter& setter,
                             const DesktopSession& session) {
  if (IsPresent(setter, session)) return {setter.method, {}, {}};
  return {WallpaperMethod::None, desktop, std::string(setter.lacking)};
}

bool CanTryByName(const Desktop& desktop, const DesktopSession& session) {
  switch (desktop.byName) {
    case ByName::Try:
      return true;
    case ByName::Never:
      return false;
    case ByName::OnWayland:
      return session.hasWaylandDisplay;
  }
  return false;
}

std::string CompositorName(const DesktopSession& session) {
  return session.waylandCompositor.empty() ? "a Wayland compositor" : session.waylandCompositor;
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
    const Desktop* desktop = DesktopForToken(token);
    if (desktop == nullptr || !CanTryByName(*desktop, session)) continue;
    WallpaperChoice choice = UseOrExplain(std::string(token), *desktop->setter, session);
    if (choice.method != WallpaperMethod::None) return choice;
    if (!firstLacking) firstLacking = choice;
  }
  if (session.hasX11Desktop) return {WallpaperMethod::X11Root, {}, {}};
  // Any compositor that can hold a layer-shell background takes swaybg's, as
  // the wlroots ones known by name do.
  if (session.hasWaylandDisplay && session.offersLayerShell && session.offersLayerShell()) {
    return UseOrExplain(CompositorName(session), kSwaybg, session);
  }
  if (firstLacking) return *firstLacking;
  if (session.hasWaylandDisplay) {
    return {WallpaperMethod::None, CompositorName(session),
            std::string(Identity().displayName) + " knows no way to set its wallpaper"};
  }
  return {};
}

std::string DescribeMissingSetter(const WallpaperChoice& choice) {
  if (choice.method != WallpaperMethod::None || choice.desktop.empty()) return {};
  return choice.desktop + " found, but " + choice.lacking + "; the wallpaper cannot be set";
}

}  // namespace host::qt
