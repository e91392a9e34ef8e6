// The About command of the application object.
#include "app/brelo_app.h"
#include "dialogs/about_dialog.h"

void CBreloApp::OnAbout() {
  CAboutBrelo dialog;
  dialog.DoModal();
}
