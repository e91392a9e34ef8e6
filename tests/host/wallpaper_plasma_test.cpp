// The Plasma method against a recording stand-in for plasmashell on a
// session bus of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include "platform/host/qt/wallpaper/desktop_wallpaper.h"
#include "platform/host/qt/wallpaper/setters/plasma_script.h"
#include "platform/host/qt/wallpaper/wallpaper_copy.h"
#include "wallpaper_test_support.h"

// Stands in for plasmashell's script service: records each script and runs
// none; refuses them on request, as the shell does with a script error.
class PlasmaShellStandIn : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.PlasmaShell")

 public:
  // Returns a copy taken under the lock, because the bus thread may append to the list while the
  // test reads it. Like setRefusing it is not a slot, so it is not exported on the bus.
  QStringList scripts() const {
    const std::lock_guard lock(m_mutex);
    return m_scripts;
  }
  void setRefusing(bool refusing) {
    const std::lock_guard lock(m_mutex);
    m_refusing = refusing;
  }

 public slots:
  QString evaluateScript(const QString& script) {
    const std::lock_guard lock(m_mutex);
    // Recorded before the refusal is looked at, so a refused script counts in scripts() too.
    m_scripts << script;
    if (m_refusing) {
      // An error reply sent this way replaces the normal one, so the empty string returned below
      // does not reach the caller.
      sendErrorReply(QStringLiteral("org.kde.PlasmaShell.Error"), QStringLiteral("refused"));
    }
    return {};
  }

 private:
  mutable std::mutex m_mutex;
  QStringList m_scripts;
  bool m_refusing = false;
};

namespace host::qt {
namespace {

using wallpaper_test::PrivateSessionBus;
using wallpaper_test::ScopedEnvironment;
using wallpaper_test::TempDir;

// The stand-in serves calls on a thread of its own, so the test's thread may block.
class PlasmaShellOnBus {
 public:
  explicit PlasmaShellOnBus(const QString& address)
      : m_connection(QDBusConnection::connectToBus(address, QStringLiteral("plasmashell-standin"))) {
    m_thread.start();
    m_shell.moveToThread(&m_thread);
    m_connection.registerObject(QStringLiteral("/PlasmaShell"), &m_shell,
                                QDBusConnection::ExportAllSlots);
    m_registered = m_connection.registerService(QStringLiteral("org.kde.plasmashell"));
  }
  // Calls are cut off first, then the thread is stopped and waited for, because destroying a
  // QThread that still runs ends the program. The shell member is destroyed only after that, when
  // nothing uses it any more.
  ~PlasmaShellOnBus() {
    m_connection.unregisterObject(QStringLiteral("/PlasmaShell"));
    QDBusConnection::disconnectFromBus(QStringLiteral("plasmashell-standin"));
    m_thread.quit();
    m_thread.wait();
  }
  // False when the bus could not be reached or the name was not granted. Without this check a test
  // would fail later for a reason that is hard to see.
  bool registered() const { return m_registered; }
  PlasmaShellStandIn& shell() { return m_shell; }

 private:
  QDBusConnection m_connection;
  QThread m_thread;
  PlasmaShellStandIn m_shell;
  bool m_registered = false;
};

// The script split into the URL its first line holds and the rest.
struct ParsedScript {
  bool ok = false;
  QString url;
  QString rest;
};

ParsedScript Parse(const QString& script) {
  static const QRegularExpression firstLine(QStringLiteral("^var imageUrl = (\"[^\\n]*\");\\n"));
  const QRegularExpressionMatch match = firstLine.match(script);
  if (!match.hasMatch()) return {};
  const QJsonDocument literal =
      QJsonDocument::fromJson("[" + match.captured(1).toUtf8() + "]");
  if (!literal.isArray() || literal.array().size() != 1) return {};
  return {true, literal.array().at(0).toString(), script.mid(match.capturedLength())};
}

bool IsPrintableAscii(const QString& text) {
  for (const QChar ch : text) {
    // Line breaks pass because a script has several lines; the literal test below rules them out
    // separately.
    if (ch != u'\n' && (ch.unicode() < 0x20 || ch.unicode() > 0x7e)) return false;
  }
  return true;
}

struct FolderCase {
  const char* name;
  const char* folder;  // UTF-8; the folder the bitmap lives in
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

// Also used by plain TEST_F tests, which have no parameter and so must not call GetParam.
class PlasmaTest : public testing::TestWithParam<FolderCase> {
 protected:
  void SetUp() override {
    wallpaper_test::EnsureQtApplication();
    ASSERT_FALSE(m_bus.address().isEmpty());
  }

  bool SetInPlasmaSession(const std::string& bitmap) {
    // Names KDE as the desktop, points to the test's own bus and takes the display away, so that
    // neither the tester's shell nor an X11 root window can answer instead.
    const ScopedEnvironment session({{"XDG_CURRENT_DESKTOP", "KDE"},
                                     {"DBUS_SESSION_BUS_ADDRESS", m_bus.address().toStdString()},
                                     {"DISPLAY", std::nullopt}});
    // Waiting in get() keeps the changed environment in place until the call is over; it ends with
    // this function.
    return std::async(std::launch::async, [&] { return SetDesktopWallpaper(bitmap); }).get();
  }

  std::string MakeBitmapIn(const std::string& folder) {
    const std::string dir = m_data / folder;
    // Creates nested folders, which ScriptInName needs: the slashes in its text split it into
    // several.
    std::filesystem::create_directories(dir);
    wallpaper_test::WriteBitmap(dir + "/zidovarer.bmp", 8, 8, Qt::magenta);
    return dir + "/zidovarer.bmp";
  }

  TempDir m_data;
  PrivateSessionBus m_bus;
};

// What the plain folder's script looks like after its URL.
QString PlainScriptRest() {
  // Serves as the reference for the part of the script that must not depend on the folder.
  return Parse(PlasmaWallpaperScript(QStringLiteral("file:///plain.bmp"))).rest;
}

TEST_P(PlasmaTest, ScriptNamesTheCopyAndNothingElse) {
  PlasmaShellOnBus plasma(m_bus.address());
  ASSERT_TRUE(plasma.registered());
  const std::string bitmap = MakeBitmapIn(GetParam().folder);

  ASSERT_TRUE(SetInPlasmaSession(bitmap));

  const QStringList scripts = plasma.shell().scripts();
  ASSERT_EQ(scripts.size(), 1);
  EXPECT_TRUE(IsPrintableAscii(scripts[0])) << scripts[0].toStdString();
  const ParsedScript parsed = Parse(scripts[0]);
  ASSERT_TRUE(parsed.ok) << scripts[0].toStdString();
  // Compares whole lists, so it shows two things at once: the URL decodes to the copy's path, and
  // that copy is the only one in the folder.
  EXPECT_EQ(std::vector<std::string>{QUrl(parsed.url).toLocalFile().toStdString()},
            WallpaperCopyNamesInFolder(bitmap));
  EXPECT_EQ(parsed.rest, PlainScriptRest()) << "the folder's name changed the script";
  EXPECT_TRUE(parsed.rest.contains(QStringLiteral("d.writeConfig(\"Image\", imageUrl);")));
}

// Each folder name is chosen to break one kind of careless quoting. ScriptInName closes the string
// and adds a statement of its own. NonAscii holds U+2028, which older JavaScript takes as a line
// end inside a string. In UrlCharacters an unescaped # or ? would cut the path short, and a bare %
// would read as the start of an escape.
INSTANTIATE_TEST_SUITE_P(
    Folders, PlasmaTest,
    testing::Values(FolderCase{"Plain", "pictures"}, FolderCase{"Quotes", "a\"b'c"},
                    FolderCase{"ScriptInName",
                               "x\"); d.writeConfig(\"Image\", \"file:///evil.bmp\"); (\""},
                    FolderCase{"BackslashAndControls", "back\\slash\nline\r\ttab\x7f"},
                    FolderCase{"NonAscii", "\xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80 \xe2\x80\xa8sep"},
                    FolderCase{"UrlCharacters", "100% #1 ?x=y"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Three changes: the first is shown, the second refused, the third shown. The folder must end with
// the first and third names, so the failed change has to take back its own copy without touching
// the one on show.
TEST_F(PlasmaTest, RefusedScriptLeavesThePictureOnShowAlone) {
  PlasmaShellOnBus plasma(m_bus.address());
  const std::string bitmap = MakeBitmapIn("pictures");
  ASSERT_TRUE(SetInPlasmaSession(bitmap));

  plasma.shell().setRefusing(true);
  EXPECT_FALSE(SetInPlasmaSession(bitmap));
  plasma.shell().setRefusing(false);
  ASSERT_TRUE(SetInPlasmaSession(bitmap));

  const QStringList scripts = plasma.shell().scripts();
  ASSERT_EQ(scripts.size(), 3);
  const auto nameIn = [](const QString& script) {
    return QUrl(Parse(script).url).toLocalFile().toStdString();
  };
  // The refused name is gone and never comes back; the shown one stays
  // beside the new one.
  EXPECT_NE(nameIn(scripts[2]), nameIn(scripts[1]));
  EXPECT_EQ(WallpaperCopyNamesInFolder(bitmap),
            (std::vector<std::string>{nameIn(scripts[0]), nameIn(scripts[2])}));
}

// KDE is named, but nothing owns the shell's name on this bus, and without a display there is no
// root window to paint, so the call has to report failure.
TEST_F(PlasmaTest, NoShellOnTheBusAndNoDisplay) {
  EXPECT_FALSE(SetInPlasmaSession(MakeBitmapIn("pictures")));
}

TEST(PlasmaScriptLiteral, IsPrintableAsciiAndReadsBackAsTheText) {
  const QString texts[] = {
      QString(),
      QStringLiteral("plain"),
      QStringLiteral("\"\\\"\\\\"),
      QStringLiteral("</script>\n\r\t\b\f\v"),
      QString::fromUtf8("\x01\x1f\x7f \xc2\x80 \xe2\x80\xa8\xe2\x80\xa9 \xf0\x9f\x98\x80"),
  };
  for (const QString& text : texts) {
    const QString literal = JavaScriptStringLiteral(text);
    EXPECT_TRUE(IsPrintableAscii(literal) && !literal.contains(u'\n')) << literal.toStdString();
    // Reading back as JSON is stricter than JavaScript: escapes such as \v or \x7f are valid only
    // in the latter, so the literal has to use forms that both know.
    const QJsonDocument parsed = QJsonDocument::fromJson("[" + literal.toUtf8() + "]");
    ASSERT_TRUE(parsed.isArray()) << literal.toStdString();
    EXPECT_EQ(parsed.array().at(0).toString(), text) << literal.toStdString();
  }
}

}  // namespace
}  // namespace host::qt

#include "wallpaper_plasma_test.moc"
