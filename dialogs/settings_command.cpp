// The Settings command of the application object.
#include "app/brelo_app.h"
#include "app/settings.h"
#include "dialogs/minutes_text.h"
#include "dialogs/settings_dialog.h"
#include "dialogs/single_dialog.h"
#include "platform/winapi/msgbox.h"
#include "platform/winapi/sync.h"
#include "rotation/shared_settings.h"

namespace {
CSingleDialog g_settingsDialog;
}  // namespace

void CBreloApp::OnSettings() {
  if (g_settingsDialog.RaiseIfOpen()) return;
  CBreloDlg dialog;
  if (g_settingsDialog.Run(dialog) != IDOK) return;
  // Minutes first, then the directory: the worker may read either at any moment.
  g_rotateMinutes = MinutesFromText(dialog.m_minutesText);
  g_imageDirectory.Set(dialog.m_directoryText.Str());
  SetEvent(g_settingsChanged);
  // The new values stay in effect for this run whether or not they were saved.
  if (!SaveSettings()) ReportSaveFailure();
  ReportSetAsideSettingsFile();
}
