// GIO first: its headers use the word Qt defines as a macro ("signals").
#include <gio/gio.h>

#include "platform/host/qt/geometry/qt_desktop_geometry.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/host/qt/geometry/x11_panels.h"

namespace host::qt {
namespace {

constexpr char kInterfaceSchema[] = "org.gnome.desktop.interface";
constexpr char kAnimationsKey[] = "enable-animations";

// QRect's corner constructor counts the bottom right point as inside, while ScreenRect's right and
// bottom lie just outside. So {0, 0, 100, 50} becomes corners (0, 0) and (99, 49), 100 wide and 50
// high.
QRect ToQRect(const ScreenRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

// GNOME's switch, read only when its schema is installed: opening a missing
// schema would abort the process.
std::optional<bool> GnomeAnimationSetting() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return std::nullopt;
  // TRUE searches the parent schema sources too. The lookup returns a reference of our own,
  // released below; the default source is only borrowed.
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, kInterfaceSchema, TRUE);
  if (schema == nullptr) return std::nullopt;
  std::optional<bool> enabled;
  // Reading a key that the schema lacks would abort as well, so an installed schema without it
  // leaves the result empty.
  if (g_settings_schema_has_key(schema, kAnimationsKey)) {
    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    enabled = g_settings_get_boolean(settings, kAnimationsKey) != FALSE;
    g_object_unref(settings);
  }
  g_settings_schema_unref(schema);
  return enabled;
}

}  // namespace

QtDesktopGeometry::QtDesktopGeometry(DesktopEvents& events) : m_events(events) {}
QtDesktopGeometry::~QtDesktopGeometry() = default;

ScreenRect QtDesktopGeometry::WorkArea() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  const QRect area = screen->availableGeometry();
  // Left plus width, because QRect::right() is one less than the outer edge that ScreenRect wants.
  return {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

std::optional<PanelPlacement> QtDesktopGeometry::TaskbarPanel() {
  // A Wayland session often has an X server for older programs too, whose struts would not
  // describe the real desktop's panels.
  if (QGuiApplication::platformName() != "xcb") return std::nullopt;
  return X11TaskbarPanel();
}

// Animations count as on where GNOME's setting cannot be read.
bool QtDesktopGeometry::AnimationsEnabled() { return GnomeAnimationSetting().value_or(true); }

void QtDesktopGeometry::DrawZoomOutline(const ScreenRect& from, const ScreenRect& to) {
  if (!m_outline) m_outline = std::make_unique<ZoomOutline>();
  m_outline->Run(ToQRect(from), ToQRect(to));
}

void QtDesktopGeometry::ShowWindow(const TopLevelWindow& window) {
  // A first show adds an empty entry, filled just below. The rectangle is applied only then, so a
  // window shown again keeps the place the user gave it, while its title is refreshed every time.
  auto& real = m_windows[window.window];
  if (!real) {
    real = std::make_unique<FrameWindow>(window.window, m_events);
    real->setGeometry(ToQRect(window.rect));
  }
  real->setWindowTitle(QString::fromLocal8Bit(window.title.c_str()));
  real->show();
}

void QtDesktopGeometry::HideWindow(std::uintptr_t window) {
  if (QWidget* real = RealWindowOf(window)) real->hide();
}

void QtDesktopGeometry::ActivateWindow(std::uintptr_t window) {
  QWidget* real = RealWindowOf(window);
  if (real == nullptr || !real->isVisible()) return;
  real->raise();
  real->activateWindow();
}

// Destroys the real window, which the map owns. Showing the same frame later makes a new one,
// placed by its rectangle again.
void QtDesktopGeometry::ForgetWindow(std::uintptr_t window) { m_windows.erase(window); }

QWidget* QtDesktopGeometry::RealWindowOf(std::uintptr_t window) const {
  auto found = m_windows.find(window);
  return found == m_windows.end() ? nullptr : found->second.get();
}

}  // namespace host::qt
