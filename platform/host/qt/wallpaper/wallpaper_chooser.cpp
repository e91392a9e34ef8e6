#include "platform/host/qt/wallpaper/wallpaper_chooser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace host::qt {
namespace {

enum class Needs { SettingsSchema, BusService };

struct DesktopRule {
  std::string_view token;  // an entry of XDG_CURRENT_DESKTOP, compared without case
  WallpaperMethod method;
  Needs needs;
  std::string_view name;  // the schema or bus name that must be present
};

constexpr std::array kRules{
    DesktopRule{"GNOME", WallpaperMethod::GnomeSettings, Needs::SettingsSchema,
                "org.gnome.desktop.background"},
    DesktopRule{"ubuntu", WallpaperMethod::GnomeSettings, Needs::SettingsSchema,
                "org.gnome.desktop.background"},
    DesktopRule{"Budgie", WallpaperMethod::GnomeSettings, Needs::SettingsSchema,
                "org.gnome.desktop.background"},
    DesktopRule{"X-Cinnamon", WallpaperMethod::CinnamonSettings, Needs::SettingsSchema,
                "org.cinnamon.desktop.background"},
    DesktopRule{"Cinnamon", WallpaperMethod::CinnamonSettings, Needs::SettingsSchema,
                "org.cinnamon.desktop.background"},
    DesktopRule{"MATE", WallpaperMethod::MateSettings, Needs::SettingsSchema,
                "org.mate.background"},
    DesktopRule{"KDE", WallpaperMethod::Plasma, Needs::BusService, "org.kde.plasmashell"},
    DesktopRule{"XFCE", WallpaperMethod::Xfconf, Needs::BusService, "org.xfce.Xfconf"},
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

bool IsPresent(const DesktopRule& rule, const DesktopSession& session) {
  const std::string name(rule.name);
  const auto& probe =
      rule.needs == Needs::BusService ? session.serviceAvailable : session.schemaInstalled;
  return probe && probe(name);
}

WallpaperMethod MethodForToken(std::string_view token, const DesktopSession& session) {
  for (const DesktopRule& rule : kRules) {
    if (SameIgnoringCase(rule.token, token) && IsPresent(rule, session)) return rule.method;
  }
  return WallpaperMethod::None;
}

}  // namespace

WallpaperMethod ChooseWallpaperMethod(const DesktopSession& session) {
  std::string_view rest = session.currentDesktop;
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view token = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    if (token.empty()) continue;
    if (const WallpaperMethod method = MethodForToken(token, session);
        method != WallpaperMethod::None) {
      return method;
    }
  }
  return session.hasX11Desktop ? WallpaperMethod::X11Root : WallpaperMethod::None;
}

}  // namespace host::qt
