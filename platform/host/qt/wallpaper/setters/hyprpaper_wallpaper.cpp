/*
 * Sets the wallpaper by running hyprctl once per request, in order, and stops at the first that
 * fails. The picture is preloaded before it is shown, and unused ones are unloaded last, once the
 * old picture has been replaced.
 */
#include "platform/host/qt/wallpaper/setters/hyprpaper_wallpaper.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include "platform/host/qt/wallpaper/setters/plain_path.h"

namespace host::qt {
namespace {

// hyprpaper answers at once; a picture to load takes it a moment more.
constexpr int kRequestTimeoutMs = 15000;

bool RunHyprctl(const std::vector<std::string>& arguments) {
  QStringList list;
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  QProcess request;
  request.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  request.start(QStringLiteral("hyprctl"), list);
  // Also false when hyprctl could not be started. After a timeout the process is killed and waited
  // for, so that it has ended before its QProcess goes.
  if (!request.waitForFinished(kRequestTimeoutMs)) {
    request.kill();
    request.waitForFinished();
    return false;
  }
  // The exit code alone does not decide: the printed answer must be "ok" as well.
  return request.exitStatus() == QProcess::NormalExit && request.exitCode() == 0 &&
         QString::fromUtf8(request.readAllStandardOutput()).trimmed() == QStringLiteral("ok");
}

}  // namespace

std::optional<std::vector<std::vector<std::string>>> HyprpaperRequests(const std::string& path) {
  if (!IsPlainAbsolutePath(path)) return std::nullopt;
  return std::vector<std::vector<std::string>>{
      {"hyprpaper", "preload", path},
      {"hyprpaper", "wallpaper", "," + path},  // no monitor named: every monitor
      {"hyprpaper", "unload", "unused"},
  };
}

bool SetHyprpaperWallpaper(const std::string& path) {
  const auto requests = HyprpaperRequests(path);
  if (!requests) return false;
  for (const auto& request : *requests) {
    if (!RunHyprctl(request)) return false;
  }
  return true;
}

}  // namespace host::qt
