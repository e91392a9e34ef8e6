/*
 * Creates the hidden main frame, whose creation adds the tray icon, and only then loads the
 * settings and starts the rotation worker.
 */
#include "app/brelo_app.h"

#include "app/main_frame.h"
#include "app/settings.h"
#include "res/resource.h"

CBreloApp theApp;

BEGIN_MESSAGE_MAP(CBreloApp, CWinApp)
  ON_COMMAND(IDM_ABOUT, OnAbout)
  ON_COMMAND(IDM_SETTINGS, OnSettings)
END_MESSAGE_MAP()

BOOL CBreloApp::InitInstance() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  CWinApp::InitInstance();

  auto* frame = new CMainFrame;
  // A frame whose window could not be made has already deleted itself.
  if (!frame->Create(nullptr, "Brelo", WS_OVERLAPPEDWINDOW & ~WS_VISIBLE, CFrameWnd::rectDefault,
                     nullptr, nullptr, 0, nullptr)) {
    // m_pMainWnd stays null, which main checks before it reports a missing notification area.
    return FALSE;
  }
  m_pMainWnd = frame;
  LoadSettings();
  return TRUE;
}
