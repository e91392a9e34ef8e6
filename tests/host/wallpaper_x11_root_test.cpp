// The root window method against a real X server (Xvfb), read back by pixels.
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QRect>

#include "bitmap_fixture.h"
#include "platform/host/qt/wallpaper/desktop_wallpaper.h"
#include "platform/host/qt/wallpaper/x11_root/x11_shared_image.h"
#include "wallpaper_test_support.h"

namespace host::qt {
namespace {

using wallpaper_test::ReadyProcess;
using wallpaper_test::ScopedEnvironment;
using wallpaper_test::TempDir;

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

bool SetOnWorker(const std::string& path) {
  return std::async(std::launch::async, [&] { return SetDesktopWallpaper(path); }).get();
}

// An X server of the given depth, and a connection of the test's own to it.
class XServer {
 public:
  explicit XServer(int depth, int width = kScreenWidth, int height = kScreenHeight,
                   bool sharedMemory = true)
      : XServer(QStringLiteral("Xvfb"), Arguments(depth, width, height, sharedMemory)) {}
  // Any server that tells its display number on -displayfd 1.
  XServer(const QString& program, const QStringList& arguments,
          const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
      : m_server(program, arguments, environment),
        m_display(":" + m_server.readyLine().toStdString()),
        m_connection(xcb_connect(m_display.c_str(), nullptr)) {}
  ~XServer() { xcb_disconnect(m_connection); }

  static QStringList Arguments(int depth, int width, int height, bool sharedMemory) {
    QStringList arguments = {
        QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
        QStringLiteral("0"), QStringLiteral("%1x%2x%3").arg(width).arg(height).arg(depth),
        QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")};
    // As a server on another machine: no MIT-SHM, every pixel over the connection.
    if (!sharedMemory) arguments << QStringLiteral("-extension") << QStringLiteral("MIT-SHM");
    return arguments;
  }

  const std::string& display() const { return m_display; }
  qint64 pid() const { return m_server.processId(); }
  int width() const { return screen()->width_in_pixels; }
  int height() const { return screen()->height_in_pixels; }
  xcb_connection_t* connection() const { return m_connection; }
  xcb_screen_t* screen() const { return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data; }
  xcb_window_t root() const { return screen()->root; }

  QColor RootPixel(int x, int y) const {
    ReplyPtr<xcb_get_image_reply_t> image(xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root(), std::int16_t(x),
                      std::int16_t(y), 1, 1, ~0u),
        nullptr));
    if (!image) return {};
    const std::uint8_t* bytes = xcb_get_image_data(image.get());
    const int length = xcb_get_image_data_length(image.get());
    std::uint32_t value = 0;
    for (int i = 0; i < length && i < 4; ++i) value |= std::uint32_t(bytes[i]) << (8 * i);
    const xcb_visualtype_t* visual = RootVisual();
    return QColor(Channel(value, visual->red_mask), Channel(value, visual->green_mask),
                  Channel(value, visual->blue_mask));
  }

  std::optional<xcb_pixmap_t> PixmapProperty(const char* name) const {
    ReplyPtr<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 1, std::uint16_t(std::strlen(name)), name),
        nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) return std::nullopt;
    ReplyPtr<xcb_get_property_reply_t> property(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, root(), atom->atom, XCB_ATOM_PIXMAP, 0, 1), nullptr));
    if (!property || xcb_get_property_value_length(property.get()) != 4) return std::nullopt;
    return *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(property.get()));
  }

  void SetPixmapProperty(const char* name, xcb_pixmap_t pixmap) const {
    ReplyPtr<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(name)), name),
        nullptr));
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, root(), atom->atom, XCB_ATOM_PIXMAP,
                        32, 1, &pixmap);
    Sync();
  }

  // Width and height of a live drawable, or nothing when it has been freed.
  std::optional<std::pair<int, int>> DrawableSize(xcb_drawable_t drawable) const {
    ReplyPtr<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(
        m_connection, xcb_get_geometry(m_connection, drawable), nullptr));
    if (!geometry) return std::nullopt;
    return std::pair<int, int>(geometry->width, geometry->height);
  }

 private:
  void Sync() const {
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
  }

  const xcb_visualtype_t* RootVisual() const {
    const xcb_screen_t* s = screen();
    for (auto d = xcb_screen_allowed_depths_iterator(s); d.rem > 0; xcb_depth_next(&d)) {
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
        if (v.data->visual_id == s->root_visual) return v.data;
      }
    }
    return nullptr;
  }

  static int Channel(std::uint32_t value, std::uint32_t mask) {
    const int shift = std::countr_zero(mask);
    const std::uint32_t maximum = mask >> shift;
    return int(((value & mask) >> shift) * 255 / maximum);
  }

  ReadyProcess m_server;
  std::string m_display;
  xcb_connection_t* m_connection;
};

void ExpectNear(const QColor& actual, const QColor& expected, const std::string& where) {
  constexpr int kTolerance = 9;  // a 16-bit screen keeps 5 or 6 bits a channel
  EXPECT_NEAR(actual.red(), expected.red(), kTolerance) << where;
  EXPECT_NEAR(actual.green(), expected.green(), kTolerance) << where;
  EXPECT_NEAR(actual.blue(), expected.blue(), kTolerance) << where;
}

// The whole screen shows `colour`: the corners (inside the scaling's blend) and the middle.
void ExpectScreenShows(const XServer& server, const QColor& colour) {
  constexpr int kInset = 3;
  const int right = server.width() - 1 - kInset;
  const int bottom = server.height() - 1 - kInset;
  const int points[][2] = {{kInset, kInset},
                           {right, kInset},
                           {kInset, bottom},
                           {right, bottom},
                           {server.width() / 2, server.height() / 2}};
  for (const auto& point : points) {
    ExpectNear(server.RootPixel(point[0], point[1]), colour,
               "at " + std::to_string(point[0]) + "," + std::to_string(point[1]));
  }
}

// How many mappings of Brelo's shared picture memory the process `pid` holds:
// in the X server, one for each pixmap made of it.
int SharedPictureMappings(qint64 pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  const std::string name = "/memfd:" + SharedPictureName();
  int count = 0;
  for (std::string line; std::getline(maps, line);) {
    if (line.find(name) != std::string::npos) ++count;
  }
  return count;
}

ScopedEnvironment X11OnlySession(const std::string& display) {
  return ScopedEnvironment({{"DISPLAY", display},
                            {"XDG_CURRENT_DESKTOP", std::nullopt},
                            {"WAYLAND_DISPLAY", std::nullopt},
                            {"XDG_SESSION_TYPE", std::nullopt}});
}

struct PictureCase {
  const char* name;
  int depth;          // of the X server's screen
  int width, height;  // of the picture; bands across its long side
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

class RootPictureTest : public testing::TestWithParam<PictureCase> {};

TEST_P(RootPictureTest, CoversTheScreenWithThePicturesMiddle) {
  const PictureCase& c = GetParam();
  XServer server(c.depth);
  ASSERT_FALSE(xcb_connection_has_error(server.connection()));
  TempDir dir;
  const std::string bitmap = dir / "zidovarer.bmp";
  const QColor middle(40, 200, 120);
  wallpaper_test::WriteBandedBitmap(bitmap, c.width, c.height, Qt::red, middle, Qt::blue);
  const auto environment = X11OnlySession(server.display());

  ASSERT_TRUE(SetOnWorker(bitmap));

  ExpectScreenShows(server, middle);
  const auto rootPixmap = server.PixmapProperty("_XROOTPMAP_ID");
  ASSERT_TRUE(rootPixmap);
  EXPECT_EQ(server.PixmapProperty("ESETROOT_PMAP_ID"), rootPixmap);
  EXPECT_EQ(server.DrawableSize(*rootPixmap), std::make_pair(kScreenWidth, kScreenHeight));
}

// A picture three screens wide (or high) at scale 1 or 2 shows exactly its
// middle band; a small one is scaled up.
INSTANTIATE_TEST_SUITE_P(
    Pictures, RootPictureTest,
    testing::Values(PictureCase{"WideDepth24", 24, 3 * kScreenWidth, kScreenHeight},
                    PictureCase{"TallHalfSizeDepth24", 24, kScreenWidth / 2, 3 * kScreenHeight / 2},
                    PictureCase{"WideDepth16", 16, 3 * kScreenWidth, kScreenHeight},
                    PictureCase{"TallDepth30", 30, kScreenWidth, 3 * kScreenHeight},
                    PictureCase{"SmallWideDepth24", 24, 48, 8}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(RootWallpaper, SecondChangeFreesTheFirstPixmap) {
  XServer server(24);
  TempDir dir;
  const std::string bitmap = dir / "zidovarer.bmp";
  const auto environment = X11OnlySession(server.display());

  wallpaper_test::WriteBitmap(bitmap, 64, 48, QColor(200, 30, 30));
  ASSERT_TRUE(SetOnWorker(bitmap));
  const auto first = server.PixmapProperty("_XROOTPMAP_ID");
  ASSERT_TRUE(first);
  wallpaper_test::WriteBitmap(bitmap, 64, 48, QColor(30, 30, 200));
  ASSERT_TRUE(SetOnWorker(bitmap));

  ExpectScreenShows(server, QColor(30, 30, 200));
  const auto second = server.PixmapProperty("_XROOTPMAP_ID");
  ASSERT_TRUE(second);
  EXPECT_NE(*second, *first);
  EXPECT_EQ(server.DrawableSize(*first), std::nullopt);
  EXPECT_TRUE(server.DrawableSize(*second));
}

// 4000 × 3000 × 4 bytes is more than the largest request BIG-REQUESTS allows.
TEST(RootWallpaper, SendsALargeScreenInPiecesWithoutSharedMemory) {
  XServer server(24, 4000, 3000, /*sharedMemory=*/false);
  TempDir dir;
  const std::string bitmap = dir / "zidovarer.bmp";
  wallpaper_test::WriteBitmap(bitmap, 400, 300, QColor(250, 200, 10));
  const auto environment = X11OnlySession(server.display());

  ASSERT_TRUE(SetOnWorker(bitmap));

  ExpectScreenShows(server, QColor(250, 200, 10));
}

// Where the server offers pixmaps over shared memory, the wallpaper's pixmap
// is that memory, scaled into once and never sent; a server without MIT-SHM
// gets the pixels over the connection. Either way the second change frees
// the first picture's memory, and Brelo keeps none of it.
TEST(RootWallpaper, PixmapIsSharedMemoryWhereTheServerOffersIt) {
  struct PathCase {
    const char* name;
    bool sharedMemory;    // the server offers MIT-SHM
    int serverMappings;   // of the shared picture, while it is the wallpaper
  } const cases[] = {
      {"MIT-SHM with shared pixmaps", true, 1},
      {"no MIT-SHM", false, 0},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    XServer server(24, kScreenWidth, kScreenHeight, c.sharedMemory);
    ASSERT_FALSE(xcb_connection_has_error(server.connection()));
    TempDir dir;
    const std::string bitmap = dir / "zidovarer.bmp";
    const auto environment = X11OnlySession(server.display());

    for (const QColor& colour : {QColor(200, 30, 30), QColor(30, 30, 200)}) {
      wallpaper_test::WriteBitmap(bitmap, 64, 48, colour);
      ASSERT_TRUE(SetOnWorker(bitmap));

      ExpectScreenShows(server, colour);
      EXPECT_EQ(SharedPictureMappings(server.pid()), c.serverMappings);
      EXPECT_EQ(SharedPictureMappings(getpid()), 0);
    }
  }
}

// How earlier setters leave their pixmap, and whether the change may free it.
TEST(RootWallpaper, FreesARetainedPixmapAndLeavesALiveOneAlone) {
  enum class Esetroot { Same, Absent, Other };
  struct SetterCase {
    const char* name;
    Esetroot esetroot;  // what ESETROOT_PMAP_ID names
    bool retained;      // the setter has gone, leaving its pixmap behind
    bool freed;
  } const cases[] = {
      {"a setter of both properties", Esetroot::Same, true, true},
      {"a setter of _XROOTPMAP_ID alone", Esetroot::Absent, true, true},
      {"a live program the properties disagree on", Esetroot::Other, false, false},
  };
  for (const SetterCase& c : cases) {
    SCOPED_TRACE(c.name);
    XServer server(24);
    TempDir dir;
    const std::string bitmap = dir / "zidovarer.bmp";
    wallpaper_test::WriteBitmap(bitmap, 64, 48, Qt::green);
    xcb_connection_t* setter =
        c.retained ? xcb_connect(server.display().c_str(), nullptr) : server.connection();
    const xcb_pixmap_t pixmap = xcb_generate_id(setter);
    xcb_create_pixmap(setter, server.screen()->root_depth, pixmap, server.root(), 8, 8);
    if (c.retained) {
      for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
        if (c.esetroot != Esetroot::Same && std::string(name) == "ESETROOT_PMAP_ID") continue;
        ReplyPtr<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
            setter, xcb_intern_atom(setter, 0, std::uint16_t(std::strlen(name)), name), nullptr));
        xcb_change_property(setter, XCB_PROP_MODE_REPLACE, server.root(), atom->atom,
                            XCB_ATOM_PIXMAP, 32, 1, &pixmap);
      }
      xcb_set_close_down_mode(setter, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
      std::free(xcb_get_input_focus_reply(setter, xcb_get_input_focus(setter), nullptr));
      xcb_disconnect(setter);
    } else {
      server.SetPixmapProperty("_XROOTPMAP_ID", pixmap);
    }
    if (c.esetroot == Esetroot::Other) server.SetPixmapProperty("ESETROOT_PMAP_ID", pixmap + 1);
    ASSERT_TRUE(server.DrawableSize(pixmap));
    const auto environment = X11OnlySession(server.display());

    ASSERT_TRUE(SetOnWorker(bitmap));

    EXPECT_EQ(!server.DrawableSize(pixmap), c.freed);
    EXPECT_FALSE(xcb_connection_has_error(server.connection()));
    EXPECT_NE(server.PixmapProperty("_XROOTPMAP_ID"), pixmap);
    ExpectScreenShows(server, Qt::green);
  }
}

// Photos far beyond Qt's own image size limit, at a common screen size: the
// bands across the whole width show where they lie in the picture.
TEST(RootWallpaper, ShowsPhotosOfManyMegapixels) {
  struct PhotoCase {
    const char* name;
    int width, height;
  } const cases[] = {
      {"48 MP", 8000, 6000},
      {"100 MP", 12500, 8000},
  };
  const QColor bands[] = {QColor(200, 40, 40), QColor(40, 200, 120), QColor(40, 60, 220)};
  XServer server(24, 1920, 1080);
  ASSERT_FALSE(xcb_connection_has_error(server.connection()));
  const auto environment = X11OnlySession(server.display());
  for (const PhotoCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string bitmap = dir / "zidovarer.bmp";
    ASSERT_TRUE(bitmap_fixture::WriteColumnBands(bitmap, c.width, c.height,
                                                 {bands[0], bands[1], bands[2]}));

    ASSERT_TRUE(SetOnWorker(bitmap));

    const int w = server.width();
    const int h = server.height();
    for (const int y : {2, h / 2, h - 3}) {
      ExpectNear(server.RootPixel(2, y), bands[0], "left");
      ExpectNear(server.RootPixel(w / 6, y), bands[0], "left third");
      ExpectNear(server.RootPixel(w / 2, y), bands[1], "middle");
      ExpectNear(server.RootPixel(5 * w / 6, y), bands[2], "right third");
      ExpectNear(server.RootPixel(w - 3, y), bands[2], "right");
    }
    // The root window keeps pixels, not a name: no second file for it.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      ++files;
    }
    EXPECT_EQ(files, 1);
  }
}

TEST(RootWallpaper, RefusesWhatItCannotShow) {
  XServer server(24);
  TempDir dir;
  wallpaper_test::WriteBitmap(dir / "good.bmp", 64, 48, Qt::green);
  QFile notAPicture(QString::fromStdString(dir / "garbage.bmp"));
  ASSERT_TRUE(notAPicture.open(QIODevice::WriteOnly));
  notAPicture.write("BM this is not a bitmap");
  notAPicture.close();

  struct FailureCase {
    const char* name;
    std::string display;
    std::string bitmap;
  } const cases[] = {
      {"not a picture", server.display(), dir / "garbage.bmp"},
      {"no bitmap", server.display(), dir / "missing.bmp"},
      {"no X server", ":9999", dir / "good.bmp"},
  };
  for (const FailureCase& c : cases) {
    const auto environment = X11OnlySession(c.display);
    EXPECT_FALSE(SetOnWorker(c.bitmap)) << c.name;
  }
  EXPECT_EQ(server.PixmapProperty("_XROOTPMAP_ID"), std::nullopt);
}

// ---- Several monitors ------------------------------------------------------

// Column bands of a 4:3 picture, which covers a 4:3 monitor exactly: a
// quarter across a monitor lies in the left band, its middle in the middle
// band, three quarters across in the right band.
const QColor kBands[] = {QColor(200, 40, 40), QColor(40, 200, 120), QColor(40, 60, 220)};

bool WriteBandedPicture(const std::string& path) {
  return bitmap_fixture::WriteColumnBands(path, 400, 300, {kBands[0], kBands[1], kBands[2]});
}

void ExpectMonitorShowsWholePicture(const XServer& server, const QRect& monitor) {
  const std::string where = "on the monitor at " + std::to_string(monitor.x()) + "," +
                            std::to_string(monitor.y());
  const int y = monitor.y() + monitor.height() / 2;
  const int quarter = monitor.width() / 4;
  ExpectNear(server.RootPixel(monitor.x() + quarter, y), kBands[0], "a quarter across " + where);
  ExpectNear(server.RootPixel(monitor.x() + 2 * quarter, y), kBands[1], "the middle " + where);
  ExpectNear(server.RootPixel(monitor.x() + 3 * quarter, y), kBands[2],
             "three quarters across " + where);
}

// Sets the server's RandR monitors as a user does; a monitor without an
// output of its own takes none.
void SetMonitors(const XServer& server, const std::vector<QRect>& monitors) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(server.display()));
  const auto xrandr = [&](const QStringList& arguments) {
    const auto result = wallpaper_test::RunTool(QStringLiteral("xrandr"), arguments, environment);
    ASSERT_EQ(result.exitCode, 0) << arguments.join(' ').toStdString();
  };
  const QString names[] = {QStringLiteral("left"), QStringLiteral("right")};
  ASSERT_LE(monitors.size(), std::size(names));
  for (const QString& name : names) {
    // Gone already the first time: its absence is what is wanted.
    wallpaper_test::RunTool(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), name},
                            environment);
  }
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const QRect& m = monitors[i];
    const QString geometry = QStringLiteral("%1/100x%2/100+%3+%4")
                                 .arg(m.width()).arg(m.height()).arg(m.x()).arg(m.y());
    // The first takes the screen's only output, which otherwise stays a
    // monitor of its own spanning the whole root window.
    xrandr({QStringLiteral("--setmonitor"), names[i], geometry,
            i == 0 ? QStringLiteral("screen") : QStringLiteral("none")});
  }
}

struct MonitorCase {
  const char* name;
  std::vector<QRect> monitors;  // on a 640 × 240 root window
  bool sharedMemory;
  bool decodedWhole;  // a file the mapped reader does not know (PNG bytes)
};

void PrintTo(const MonitorCase& c, std::ostream* out) { *out << c.name; }

class MonitorsTest : public testing::TestWithParam<MonitorCase> {};

TEST_P(MonitorsTest, CoverEachMonitorWithTheWholePicture) {
  const MonitorCase& c = GetParam();
  XServer server(24, 640, 240, c.sharedMemory);
  ASSERT_FALSE(xcb_connection_has_error(server.connection()));
  SetMonitors(server, c.monitors);
  TempDir dir;
  const std::string bitmap = dir / "zidovarer.bmp";
  ASSERT_TRUE(WriteBandedPicture(bitmap));
  if (c.decodedWhole) {
    const QString file = QString::fromStdString(bitmap);
    ASSERT_TRUE(QImage(file).save(file, "PNG"));
  }
  const auto environment = X11OnlySession(server.display());

  ASSERT_TRUE(SetOnWorker(bitmap));

  for (const QRect& monitor : c.monitors) ExpectMonitorShowsWholePicture(server, monitor);
  if (c.monitors.size() == 2 && c.monitors[1].x() > c.monitors[0].right() + 1) {
    ExpectNear(server.RootPixel(c.monitors[0].right() + 2, 5), Qt::black, "between the monitors");
  }
}

const QRect kLeftHalf(0, 0, 320, 240);
const QRect kRightHalf(320, 0, 320, 240);
// A smaller monitor, with root window no one sees on each side of it.
const QRect kSmallRight(400, 60, 160, 120);

INSTANTIATE_TEST_SUITE_P(
    Layouts, MonitorsTest,
    testing::Values(
        MonitorCase{"SideBySide", {kLeftHalf, kRightHalf}, true, false},
        MonitorCase{"SideBySideOverTheConnection", {kLeftHalf, kRightHalf}, false, false},
        MonitorCase{"SideBySideDecodedWhole", {kLeftHalf, kRightHalf}, true, true},
        MonitorCase{"OfDifferentSizesApart", {kLeftHalf, kSmallRight}, true, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Monitors are asked afresh at each change: one added or removed since the
// last change is covered at the next.
TEST(RootWallpaper, FollowsMonitorsAddedAndRemoved) {
  XServer server(24, 640, 240);
  TempDir dir;
  const std::string bitmap = dir / "zidovarer.bmp";
  ASSERT_TRUE(WriteBandedPicture(bitmap));
  const auto environment = X11OnlySession(server.display());
  const QRect wholeRoot(0, 0, 640, 240);
  const std::vector<QRect> steps[] = {{}, {kLeftHalf, kRightHalf}, {}};
  for (const std::vector<QRect>& monitors : steps) {
    SCOPED_TRACE(std::to_string(monitors.size()) + " monitors set");
    SetMonitors(server, monitors);

    ASSERT_TRUE(SetOnWorker(bitmap));

    if (monitors.empty()) {
      // One monitor: the picture covers the root window as a whole, so the
      // middle of the left half shows the picture's left band.
      ExpectNear(server.RootPixel(160, 120), kBands[0], "the middle of the left half");
      ExpectNear(server.RootPixel(320, 120), kBands[1], "the middle of the root window");
    }
    for (const QRect& monitor : monitors) ExpectMonitorShowsWholePicture(server, monitor);
  }
}

// Two screens joined by Xinerama in a nested server, whose RandR knows a
// single monitor: Xinerama's screens are the monitors there.
TEST(RootWallpaper, CoversEachScreenXineramaJoins) {
  XServer host(24, 640, 240);
  QProcessEnvironment onHost = QProcessEnvironment::systemEnvironment();
  onHost.insert(QStringLiteral("DISPLAY"), QString::fromStdString(host.display()));
  XServer server(QStringLiteral("Xephyr"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("+xinerama"),
                  QStringLiteral("-screen"), QStringLiteral("320x240x24"),
                  QStringLiteral("-screen"), QStringLiteral("320x240x24"),
                  QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")},
                 onHost);
  ASSERT_FALSE(xcb_connection_has_error(server.connection()));
  ASSERT_EQ(server.width(), 640);
  QProcessEnvironment onNested = QProcessEnvironment::systemEnvironment();
  onNested.insert(QStringLiteral("DISPLAY"), QString::fromStdString(server.display()));
  const auto listed = wallpaper_test::RunTool(QStringLiteral("xrandr"),
                                              {QStringLiteral("--listmonitors")}, onNested);
  ASSERT_TRUE(listed.output.startsWith(QStringLiteral("Monitors: 1\n")))
      << listed.output.toStdString();
  TempDir dir;
  const std::string bitmap = dir / "zidovarer.bmp";
  ASSERT_TRUE(WriteBandedPicture(bitmap));
  const auto environment = X11OnlySession(server.display());

  ASSERT_TRUE(SetOnWorker(bitmap));

  ExpectMonitorShowsWholePicture(server, kLeftHalf);
  ExpectMonitorShowsWholePicture(server, kRightHalf);
}

}  // namespace
}  // namespace host::qt
