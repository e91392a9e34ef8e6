// GNOME, Ubuntu, Budgie, Cinnamon and MATE: the wallpaper through GSettings.
//
// Threading: any thread; needs no main loop.
#pragma once

#include <string>

using GSettingsSchemaSource = struct _GSettingsSchemaSource;
using GSettingsBackend = struct _GSettingsBackend;

namespace host::qt {

// Where one desktop keeps its wallpaper.
struct GSettingsWallpaperKeys {
  const char* schemaId;
  const char* key;
  const char* darkKey;  // also set when the schema has it; may be null
  bool takesUri;        // a file:// URI, else a plain path
};

extern const GSettingsWallpaperKeys kGnomeBackgroundKeys;
extern const GSettingsWallpaperKeys kCinnamonBackgroundKeys;
extern const GSettingsWallpaperKeys kMateBackgroundKeys;

// The schemas and the store the settings live in; null means the session's
// own (GSETTINGS_SCHEMA_DIR, GSETTINGS_BACKEND, dconf).
struct GSettingsStore {
  GSettingsSchemaSource* schemas = nullptr;
  GSettingsBackend* backend = nullptr;
};

// True when the schema is installed with a fixed path, so settings can be made for it.
bool GSettingsSchemaInstalled(const std::string& schemaId, const GSettingsStore& store = {});

// Sets the keys to `path` (as a URI or a path), both in one change, and waits
// until the store has written them. False when the schema or a key is missing,
// a key is locked, or the session would only keep the value in memory.
bool SetGSettingsWallpaper(const GSettingsWallpaperKeys& keys, const std::string& path,
                           const GSettingsStore& store = {});

}  // namespace host::qt
