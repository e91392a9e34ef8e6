// The About command of the application object.
#include "app/brelo_app.h"
#include "dialogs/about_dialog.h"
#include "dialogs/single_dialog.h"

namespace {
CSingleDialog g_aboutBox;
}  // namespace

void CBreloApp::OnAbout() {
  if (g_aboutBox.RaiseIfOpen()) return;
  CAboutBrelo dialog;
  g_aboutBox.Run(dialog);
}
