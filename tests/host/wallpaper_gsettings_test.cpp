// The GSettings method with schemas the tests compile and the keyfile store.
#include <gio/gio.h>
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/host/qt/wallpaper/setters/gsettings_wallpaper.h"
#include "platform/host/qt/wallpaper/wallpaper_copy.h"
#include "wallpaper_test_support.h"

namespace host::qt {
namespace {

using wallpaper_test::TempDir;

// A schema reduced to what the tests vary. Its id also gives the settings path and the name of the
// file it is written to.
struct SchemaFile {
  const char* id;
  std::vector<std::pair<const char*, const char*>> keys;  // name, GVariant type
};

// The path is the id with dots turned into slashes: "org.mate.background" becomes
// "/org/mate/background/". The keyfile store uses the same path without its outer slashes as the
// group name, which is why the cases look under "org/mate/background".
std::string SchemaXml(const SchemaFile& schema) {
  std::string path = schema.id;
  for (char& c : path) c = c == '.' ? '/' : c;
  std::string xml = "<schemalist>\n  <schema id=\"" + std::string(schema.id) + "\" path=\"/" +
                    path + "/\">\n";
  for (const auto& [name, type] : schema.keys) {
    // The default must be GVariant text of the key's own type. Only "s" and "b" are provided for;
    // a key of another type needs a default of its own here.
    const std::string initial = std::string(type) == "s" ? "''" : "false";
    xml += "    <key name=\"" + std::string(name) + "\" type=\"" + type + "\"><default>" +
           initial + "</default></key>\n";
  }
  return xml + "  </schema>\n</schemalist>\n";
}

// This schema and the next two share one id, and CompileSchemas names files by id, so a case can
// install only one of them.
const SchemaFile kGnome{"org.gnome.desktop.background",
                        {{"picture-uri", "s"}, {"picture-uri-dark", "s"}}};
const SchemaFile kGnomeBeforeDarkStyle{"org.gnome.desktop.background", {{"picture-uri", "s"}}};
const SchemaFile kGnomeWrongType{"org.gnome.desktop.background", {{"picture-uri", "b"}}};
const SchemaFile kCinnamon{"org.cinnamon.desktop.background", {{"picture-uri", "s"}}};
const SchemaFile kMate{"org.mate.background", {{"picture-filename", "s"}}};

// Writes the schemas into `dir` and compiles them there.
void CompileSchemas(const std::string& dir, const std::vector<SchemaFile>& schemas) {
  for (const SchemaFile& schema : schemas) {
    // The compiler reads only files ending in .gschema.xml. The temporary stream is closed at the
    // end of this statement, so the text is on disk before the tool starts.
    std::ofstream(dir + "/" + schema.id + ".gschema.xml") << SchemaXml(schema);
  }
  const auto result = wallpaper_test::RunTool(QStringLiteral("glib-compile-schemas"),
                                              {QString::fromStdString(dir)});
  // A failed ASSERT leaves only this helper, and the caller runs on. StoresThePicture then stops
  // at its own check, as there is no compiled file to open.
  ASSERT_EQ(result.exitCode, 0);
}

// The keyfile store's value of `key` in the settings at `group`, or nothing.
std::optional<std::string> StoredString(const std::string& keyfile, const std::string& group,
                                        const std::string& key) {
  // Reads the file itself rather than asking GSettings, so it sees what was really stored and not
  // a schema default. A missing file, group or key, or a value that is not a string, gives
  // nothing.
  GKeyFile* file = g_key_file_new();
  std::optional<std::string> result;
  if (g_key_file_load_from_file(file, keyfile.c_str(), G_KEY_FILE_NONE, nullptr)) {
    if (gchar* text = g_key_file_get_value(file, group.c_str(), key.c_str(), nullptr)) {
      if (GVariant* value = g_variant_parse(G_VARIANT_TYPE_STRING, text, nullptr, nullptr, nullptr)) {
        // The returned pointer belongs to the variant, so the text is copied into the result
        // before the variant is released.
        result = g_variant_get_string(value, nullptr);
        g_variant_unref(value);
      }
      g_free(text);
    }
  }
  g_key_file_free(file);
  return result;
}

struct StoredValue {
  const char* group;
  const char* key;
  std::optional<std::string> value;  // nothing: the key must not be stored
};

struct GSettingsCase {
  const char* name;
  std::vector<SchemaFile> installed;
  const GSettingsWallpaperKeys* keys;
  // Handed straight to the setter. The test makes no such file, so an accepted case shows that the
  // name is stored without the picture being there.
  std::string path;
  bool accepted;
  // May be empty, as in KeyOfAnotherType; then only the return value is checked.
  std::vector<StoredValue> stored;
};

void PrintTo(const GSettingsCase& c, std::ostream* out) { *out << c.name; }

const std::string kGnomeGroup = "org/gnome/desktop/background";

// GIO treats a missing schema or key as a fatal error, so the cases lacking one also show that the
// setter looks before it writes: without picture-uri-dark it still succeeds, without the schema it
// returns false. In UriEscapesTheName the space, # and % become %20, %23 and %25, the two bytes of
// the accented letter become %C3%A9, and the apostrophe stays. PathNotUtf8 has to be refused
// because a GVariant string must be valid UTF-8.
const std::vector<GSettingsCase> kCases{
    {"GnomeSetsLightAndDark", {kGnome}, &kGnomeBackgroundKeys, "/pictures/zidovarer-a.bmp", true,
     {{"org/gnome/desktop/background", "picture-uri", "file:///pictures/zidovarer-a.bmp"},
      {"org/gnome/desktop/background", "picture-uri-dark", "file:///pictures/zidovarer-a.bmp"}}},
    {"GnomeWithoutDarkStyle", {kGnomeBeforeDarkStyle}, &kGnomeBackgroundKeys, "/p/w.bmp", true,
     {{"org/gnome/desktop/background", "picture-uri", "file:///p/w.bmp"},
      {"org/gnome/desktop/background", "picture-uri-dark", std::nullopt}}},
    {"UriEscapesTheName", {kGnome}, &kGnomeBackgroundKeys, "/p/a b#c%'\xc3\xa9.bmp", true,
     {{"org/gnome/desktop/background", "picture-uri", "file:///p/a%20b%23c%25'%C3%A9.bmp"}}},
    {"Cinnamon", {kCinnamon}, &kCinnamonBackgroundKeys, "/p/w.bmp", true,
     {{"org/cinnamon/desktop/background", "picture-uri", "file:///p/w.bmp"}}},
    {"MateTakesAPlainPath", {kMate}, &kMateBackgroundKeys, "/p/a b.bmp", true,
     {{"org/mate/background", "picture-filename", "/p/a b.bmp"}}},
    {"SchemaNotInstalled", {kMate}, &kGnomeBackgroundKeys, "/p/w.bmp", false,
     {{"org/gnome/desktop/background", "picture-uri", std::nullopt}}},
    {"KeyOfAnotherType", {kGnomeWrongType}, &kGnomeBackgroundKeys, "/p/w.bmp", false, {}},
    {"PathNotUtf8", {kMate}, &kMateBackgroundKeys, "/p/\xff.bmp", false,
     {{"org/mate/background", "picture-filename", std::nullopt}}},
};

class GSettingsWallpaperTest : public testing::TestWithParam<GSettingsCase> {};

TEST_P(GSettingsWallpaperTest, StoresThePicture) {
  const GSettingsCase& c = GetParam();
  TempDir dir;
  CompileSchemas(dir.path(), c.installed);
  // No parent source is given, so schemas installed on the machine are not found and
  // SchemaNotInstalled also holds on a GNOME desktop.
  GSettingsSchemaSource* schemas =
      g_settings_schema_source_new_from_directory(dir.path().c_str(), nullptr, TRUE, nullptr);
  ASSERT_NE(schemas, nullptr);
  const std::string keyfile = dir / "keyfile";
  // With "/" as root, all settings paths fall inside this store.
  GSettingsBackend* backend = g_keyfile_settings_backend_new(keyfile.c_str(), "/", nullptr);

  EXPECT_EQ(SetGSettingsWallpaper(*c.keys, c.path, {schemas, backend}), c.accepted);

  for (const StoredValue& expected : c.stored) {
    // An expected value of nothing matches only when the key was not stored, so these rows also
    // catch a write that should not have happened.
    EXPECT_EQ(StoredString(keyfile, expected.group, expected.key), expected.value) << expected.key;
  }
  g_object_unref(backend);
  g_settings_schema_source_unref(schemas);
}

INSTANTIATE_TEST_SUITE_P(Desktops, GSettingsWallpaperTest, testing::ValuesIn(kCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The whole call in a process of its own, as a GNOME-family session runs it:
// GIO reads GSETTINGS_BACKEND and GSETTINGS_SCHEMA_DIR once per process.
class GSettingsSessionTest : public testing::Test {
 protected:
  void SetUp() override {
    CompileSchemas(m_schemas.path(), {kGnome, kMate});
    wallpaper_test::WriteBitmap(m_data / "zidovarer.bmp", 8, 8, Qt::cyan);
  }

  // Returns the tool's exit code: 0 when the wallpaper was set, 1 when it was refused. The
  // environment starts as the tester's own, and the entries below replace what decides the desktop
  // and its store.
  int SetWallpaperInSession(const char* desktop, const char* backend) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QString::fromUtf8(desktop));
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QString::fromUtf8(backend));
    environment.insert(QStringLiteral("GSETTINGS_SCHEMA_DIR"),
                       QString::fromStdString(m_schemas.path()));
    // GIO's keyfile backend writes below this folder, where Stored reads it back, and the tester's
    // own settings stay untouched.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(m_config.path()));
    // Without a display there is no X11 root window to fall back on, so a refusal by the GSettings
    // method shows in the exit code.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return wallpaper_test::RunTool(QStringLiteral(BRELO_SET_WALLPAPER),
                                   {QString::fromStdString(m_data / "zidovarer.bmp")}, environment)
        .exitCode;
  }

  std::optional<std::string> Stored(const std::string& group, const std::string& key) const {
    return StoredString(m_config / "glib-2.0/settings/keyfile", group, key);
  }

  std::string Uri(const std::string& name) const { return "file://" + (m_data / name); }

  // These folders last for the whole test, so a later process finds the names and settings that an
  // earlier one left.
  TempDir m_schemas;
  TempDir m_config;
  TempDir m_data;
};

// Each change by a process of its own, as by Brelos started one after
// another: a name the desktop has never been handed, in both styles.
TEST_F(GSettingsSessionTest, EachChangeGoesOutUnderANameNeverUsedBefore) {
  std::set<std::string> handedOut;
  for (int change = 0; change < 5; ++change) {
    ASSERT_EQ(SetWallpaperInSession("ubuntu:GNOME", "keyfile"), 0);
    const std::optional<std::string> uri = Stored(kGnomeGroup, "picture-uri");
    ASSERT_TRUE(uri);
    EXPECT_TRUE(handedOut.insert(*uri).second) << *uri << " handed out twice";
    EXPECT_EQ(Stored(kGnomeGroup, "picture-uri-dark"), uri);
    EXPECT_EQ(WallpaperCopyNamesInFolder(m_data / "zidovarer.bmp").back(),
              uri->substr(std::string("file://").size()));
  }
}

TEST_F(GSettingsSessionTest, MateSession) {
  ASSERT_EQ(SetWallpaperInSession("MATE", "keyfile"), 0);
  EXPECT_EQ(Stored("org/mate/background", "picture-filename"),
            WallpaperCopyNamesInFolder(m_data / "zidovarer.bmp").back());
}

TEST_F(GSettingsSessionTest, RefusedWhenTheSessionKeepsSettingsOnlyInMemory) {
  // Settings kept in memory vanish with the process that made them, so reporting success here
  // would leave the desktop unchanged.
  EXPECT_EQ(SetWallpaperInSession("GNOME", "memory"), 1);
}

}  // namespace
}  // namespace host::qt
