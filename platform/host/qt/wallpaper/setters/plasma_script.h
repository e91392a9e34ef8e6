// The Plasma shell script that sets every desktop's wallpaper image.
//
// Threading: pure functions; any thread.
#pragma once

#include <QString>

namespace host::qt {

// `text` as a double-quoted JavaScript string literal that is also valid
// JSON: quotes, backslashes, control and all non-ASCII characters escaped, so
// the literal is printable ASCII and no text can end it early.
QString JavaScriptStringLiteral(const QString& text);

// A script for org.kde.PlasmaShell.evaluateScript that shows the image at
// `imageUrl` on every desktop through the org.kde.image wallpaper plugin.
QString PlasmaWallpaperScript(const QString& imageUrl);

}  // namespace host::qt
