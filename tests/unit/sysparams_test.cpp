// Setting the desktop wallpaper through the desktop settings call.
#include "platform/winapi/sysparams.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/host/scripted/scripted_host.h"
#include "platform/winapi/desktop_events.h"
#include "platform/winapi/paths.h"
#include "platform/winapi/registry.h"
#include "tests/support/temp_tree.h"

namespace {

using testing_support::ScopedEnvironment;
using testing_support::TempTree;

constexpr char kDesktopKey[] = "Control Panel\\Desktop";

// Members are built before the constructor body runs, so the host goes in once both data folders
// point into the temporary tree. The destructor body runs before the members go, so the host is
// uninstalled while it still exists.
class DeskWallpaperTest : public ::testing::Test {
 protected:
  DeskWallpaperTest() { host::Install(&m_host); }
  ~DeskWallpaperTest() override { host::Install(nullptr); }

  static void StoreWallpaperValue(const std::string& text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kDesktopKey, &key), ERROR_SUCCESS);
    // REG_SZ data counts its terminating null, hence size() + 1.
    RegSetValueExA(key, "Wallpaper", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
  }
  // A missing value, one of another type and one too long for the 512-byte buffer all come back as
  // "", the same as a stored empty string.
  static std::string StoredWallpaperValue() {
    HKEY key = nullptr;
    char text[512] = {};
    DWORD size = sizeof text;
    DWORD type = REG_NONE;
    RegCreateKeyA(HKEY_CURRENT_USER, kDesktopKey, &key);
    LONG result = RegQueryValueExA(key, "Wallpaper", nullptr, &type, reinterpret_cast<BYTE*>(text),
                                   &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_SZ ? text : "";
  }

  static BOOL SetWallpaper(UINT flags) {
    // The call takes a non-const pointer, so the path sits in a writable array.
    char path[] = "c:/windows/zidovarer.bmp";
    return SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, path, flags);
  }

  // Must stay first: the next two members take their paths from it.
  TempTree m_tree;
  ScopedEnvironment m_dataHome{"XDG_DATA_HOME", m_tree.Path("data")};
  ScopedEnvironment m_configHome{"XDG_CONFIG_HOME", m_tree.Path("config")};
  host::ScriptedHost m_host{winapi::PlatformDesktopEvents()};
};

TEST_F(DeskWallpaperTest, TakenWallpaperReturnsOneAndIsRecordedInTheProfile) {
  StoreWallpaperValue("before");

  EXPECT_EQ(SetWallpaper(SPIF_UPDATEINIFILE | SPIF_SENDCHANGE), 1);

  // The host receives the real path, with c: mapped to drive_c below the data folder, while the
  // profile keeps the caller's text.
  EXPECT_EQ(m_host.Wallpapers(),
            std::vector<std::string>{m_tree.Path("data/brelo/drive_c/windows/zidovarer.bmp")});
  EXPECT_EQ(StoredWallpaperValue(), "c:/windows/zidovarer.bmp");
}

TEST_F(DeskWallpaperTest, RefusedWallpaperReturnsZeroAndRecordsNothing) {
  StoreWallpaperValue("before");
  m_host.answerSetWallpaper = [](const std::string&) { return false; };

  EXPECT_EQ(SetWallpaper(SPIF_UPDATEINIFILE | SPIF_SENDCHANGE), 0);

  // The host was asked once, so the zero is its refusal and not a skipped call.
  EXPECT_EQ(m_host.Wallpapers().size(), 1u);
  EXPECT_EQ(StoredWallpaperValue(), "before");
}

TEST_F(DeskWallpaperTest, WithoutUpdateFlagTheProfileStaysAsItWas) {
  StoreWallpaperValue("before");

  EXPECT_EQ(SetWallpaper(0), 1);

  EXPECT_EQ(StoredWallpaperValue(), "before");
}

}  // namespace
