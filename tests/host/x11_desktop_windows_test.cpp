// Finding the window that draws the desktop, on a real X server (Xvfb).
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/qt/wallpaper/x11_desktop_windows.h"
#include "platform/host/qt/xcb_atom.h"
#include "tests/host/wallpaper_test_support.h"

namespace host::qt {
namespace {

using wallpaper_test::ReadyProcess;
using wallpaper_test::ScopedEnvironment;

class X11DesktopWindowsTest : public testing::Test {
 protected:
  // The initializers depend on each other in member order. With -displayfd 1 the server picks a
  // free display and prints its number on standard output, so a ready line of "99" becomes ":99".
  // DISPLAY is then set for the code under test, and the fixture opens its own connection to the
  // same server.
  X11DesktopWindowsTest()
      : m_server(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp"), QStringLiteral("-noreset")}),
        m_display(":" + m_server.readyLine().toStdString()),
        m_environment({{"DISPLAY", m_display}}),
        m_connection(xcb_connect(m_display.c_str(), nullptr)) {}
  // Runs before the members are destroyed, so the connection closes while the server object still
  // exists. xcb_connect never returns null, so there is always something to disconnect.
  ~X11DesktopWindowsTest() override { xcb_disconnect(m_connection); }

  // A mapped top-level window with WM_CLASS "instance\0class\0" and the given types.
  xcb_window_t MakeWindow(const std::string& instance, const std::string& windowClass,
                          const std::vector<std::string>& types) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    const xcb_window_t window = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 64, 64, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    // Both terminators belong to the value, so the length comes from the string and not from
    // strlen: "xterm" and "XTerm" make 12 bytes.
    const std::string wmClass = instance + '\0' + windowClass + '\0';
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(wmClass.size()),
                        wmClass.data());
    std::vector<xcb_atom_t> atoms;
    for (const std::string& type : types) atoms.push_back(InternAtom(m_connection, type));
    // The length counts 32-bit items, not bytes. With no types the property is still written,
    // holding an empty list.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window,
                        InternAtom(m_connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(atoms.size()), atoms.data());
    xcb_map_window(m_connection, window);
    // xcb buffers requests. Without this a query over another connection could run before the
    // window exists or has its properties.
    Sync();
    return window;
  }

  // A round trip: every request before it has reached the server.
  void Sync() {
    // This request has a reply, and the server handles one connection's requests in order, so
    // waiting for it is enough. The reply is allocated by xcb and must be freed; a null one is
    // harmless to free.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
  }

  // Keep this order: each of these members is initialized from the ones before it.
  ReadyProcess m_server;
  std::string m_display;
  ScopedEnvironment m_environment;
  xcb_connection_t* m_connection;
};

TEST_F(X11DesktopWindowsTest, NamesOnlyTheWindowsTypedAsDesktop) {
  EXPECT_TRUE(DesktopWindowClasses().empty()) << "a bare X server draws no desktop";

  MakeWindow("lxpanel", "Lxpanel", {"_NET_WM_WINDOW_TYPE_DOCK"});
  MakeWindow("xterm", "XTerm", {});
  // The desktop type comes second here, so a search that stopped at the first type would miss this
  // window.
  MakeWindow("pcmanfm", "Pcmanfm",
             {"_NET_WM_WINDOW_TYPE_SPLASH", "_NET_WM_WINDOW_TYPE_DESKTOP"});

  // One window yields both halves of its WM_CLASS, instance first. The dock and the window with an
  // empty type list add nothing.
  EXPECT_EQ(DesktopWindowClasses(), (std::vector<std::string>{"pcmanfm", "Pcmanfm"}));
}

// Uses no fixture, so no server is started for it.
TEST(X11DesktopWindows, NoDisplayNoWindows) {
  const ScopedEnvironment environment({{"DISPLAY", std::nullopt}});
  EXPECT_TRUE(DesktopWindowClasses().empty());
}

}  // namespace
}  // namespace host::qt
