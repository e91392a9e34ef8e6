/*
 * Writes a wallpaper path or URI into a desktop's GSettings keys. GLib aborts the process on an
 * unknown schema or key, so SetGSettingsWallpaper first looks up schema and keys, then checks that
 * the store lasts and the value is valid text, and only then makes the settings object. SetAll
 * writes the keys as one change. The macro must stand before the includes, as GIO's backend header
 * refuses to compile without it.
 */
#define G_SETTINGS_ENABLE_BACKEND
#include "platform/host/qt/wallpaper/setters/gsettings_wallpaper.h"

#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <cstring>
#include <memory>
#include <vector>

namespace host::qt {

const GSettingsWallpaperKeys kGnomeBackgroundKeys{"org.gnome.desktop.background",
                                                  "picture-uri", "picture-uri-dark", true};
const GSettingsWallpaperKeys kCinnamonBackgroundKeys{"org.cinnamon.desktop.background",
                                                     "picture-uri", nullptr, true};
// MATE's key holds a plain file name, hence no URI.
const GSettingsWallpaperKeys kMateBackgroundKeys{"org.mate.background", "picture-filename",
                                                 nullptr, false};

namespace {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct SchemaUnref {
  void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};
struct KeyUnref {
  void operator()(GSettingsSchemaKey* key) const { g_settings_schema_key_unref(key); }
};
struct GFree {
  void operator()(gchar* text) const { g_free(text); }
};
using SchemaPtr = std::unique_ptr<GSettingsSchema, SchemaUnref>;
using SettingsPtr = std::unique_ptr<GSettings, GObjectUnref>;
using TextPtr = std::unique_ptr<gchar, GFree>;

// Looked up first: g_settings_new on a missing schema aborts the process.
SchemaPtr LookUpSchema(const char* schemaId, const GSettingsStore& store) {
  GSettingsSchemaSource* source =
      store.schemas != nullptr ? store.schemas : g_settings_schema_source_get_default();
  if (source == nullptr) return nullptr;
  // TRUE searches the parent sources too. The lookup returns a reference of our own, unlike the
  // default source above, which is borrowed and must not be released.
  SchemaPtr schema(g_settings_schema_source_lookup(source, schemaId, TRUE));
  // A relocatable schema has no path of its own: the desktop reads no such settings.
  if (schema && g_settings_schema_get_path(schema.get()) == nullptr) return nullptr;
  return schema;
}

// The presence test has to come first, since fetching a missing key aborts. The type test keeps a
// string from being written to a key of another type.
bool HasStringKey(GSettingsSchema* schema, const char* key) {
  if (!g_settings_schema_has_key(schema, key)) return false;
  std::unique_ptr<GSettingsSchemaKey, KeyUnref> schemaKey(g_settings_schema_get_key(schema, key));
  return g_variant_type_equal(g_settings_schema_key_get_value_type(schemaKey.get()),
                              G_VARIANT_TYPE_STRING);
}

// GIO falls back to a memory store when dconf is missing; values set there are lost.
bool SessionKeepsSettings(const GSettingsStore& store) {
  // A store handed in by the caller is taken as it is, even one in memory.
  if (store.backend != nullptr) return true;
  GSettingsBackend* backend = g_settings_backend_get_default();
  const bool inMemory = std::strcmp(G_OBJECT_TYPE_NAME(backend), "GMemorySettingsBackend") == 0;
  // The default backend comes with a reference that the caller must drop.
  g_object_unref(backend);
  return !inMemory;
}

TextPtr SettingValue(const std::string& path, bool asUri) {
  if (!asUri) return TextPtr(g_strdup(path.c_str()));
  return TextPtr(g_filename_to_uri(path.c_str(), nullptr, nullptr));
}

bool SetAll(GSettings* settings, const std::vector<const char*>& keys, const gchar* value) {
  // All keys are tested before the first write, so one locked key leaves the others untouched.
  for (const char* key : keys) {
    if (!g_settings_is_writable(settings, key)) return false;
  }
  // Delayed, so the desktop sees the light and the dark picture change together.
  g_settings_delay(settings);
  bool allSet = true;
  // The call stands left of &&, so the remaining keys are still tried after a failure.
  for (const char* key : keys) allSet = g_settings_set_string(settings, key, value) && allSet;
  if (allSet) {
    g_settings_apply(settings);
  } else {
    g_settings_revert(settings);
  }
  // Applying only queues the write; this blocks until the default store has it.
  g_settings_sync();
  return allSet;
}

}  // namespace

bool GSettingsSchemaInstalled(const std::string& schemaId, const GSettingsStore& store) {
  return LookUpSchema(schemaId.c_str(), store) != nullptr;
}

bool SetGSettingsWallpaper(const GSettingsWallpaperKeys& keys, const std::string& path,
                           const GSettingsStore& store) {
  const SchemaPtr schema = LookUpSchema(keys.schemaId, store);
  if (!schema || !HasStringKey(schema.get(), keys.key)) return false;
  if (!SessionKeepsSettings(store)) return false;

  std::vector<const char*> keyNames{keys.key};
  // The dark key is optional: a schema without it still gets the main one.
  if (keys.darkKey != nullptr && HasStringKey(schema.get(), keys.darkKey)) {
    keyNames.push_back(keys.darkKey);
  }
  const TextPtr value = SettingValue(path, keys.takesUri);
  // Setting values must be UTF-8, while a Linux file name can be any bytes.
  if (!value || !g_utf8_validate(value.get(), -1, nullptr)) return false;

  // The null path means the schema's own, which LookUpSchema has made sure exists.
  const SettingsPtr settings(g_settings_new_full(schema.get(), store.backend, nullptr));
  return SetAll(settings.get(), keyNames, value.get());
}

}  // namespace host::qt
