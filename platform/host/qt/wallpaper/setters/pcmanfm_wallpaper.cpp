#include "platform/host/qt/wallpaper/setters/pcmanfm_wallpaper.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include "platform/host/qt/wallpaper/setters/unicode_path.h"

namespace host::qt {
namespace {

// The request only passes the path to the running desktop; a few seconds is plenty.
constexpr int kRequestTimeoutMs = 15000;

}  // namespace

bool SetPcmanfmWallpaper(const std::string& program, const std::string& path) {
  const std::optional<QString> unicodePath = PathAsUnicode(path);
  if (!unicodePath) return false;
  QProcess request;
  request.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  request.setStandardOutputFile(QProcess::nullDevice());
  // One argument with '=': the path can never be read as an option of its own.
  request.start(QString::fromStdString(program),
                {QStringLiteral("--set-wallpaper=") + *unicodePath});
  if (!request.waitForFinished(kRequestTimeoutMs)) {
    request.kill();
    request.waitForFinished();
    return false;
  }
  return request.exitStatus() == QProcess::NormalExit && request.exitCode() == 0;
}

}  // namespace host::qt
