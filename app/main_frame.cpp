/*
 * Carries out the tray menu's commands on the frame's one tray icon, and enables entries by what
 * the icon or the window currently shows. The icon is made while the window is being created, so
 * its failure fails the window too, and it leaves the tray before the window closes. Sending the
 * frame to the tray and bringing it back also change the menu's default entry to the opposite
 * command.
 */
#include "app/main_frame.h"

#include "res/resource.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_COMMAND(IDM_TRAY_ANIMATE, OnTrayAnimate)
  ON_COMMAND(IDM_TRAY_SHOW, OnTrayShow)
  ON_COMMAND(IDM_TRAY_HIDE, OnTrayHide)
  ON_COMMAND(IDM_TRAY_READD, OnTrayReadd)
  ON_COMMAND(IDM_TRAY_NOTHING, OnTrayNothing)
  ON_COMMAND(IDM_TRAY_FOCUS, OnTrayFocus)
  ON_COMMAND(IDM_RESTORE_FROM_TRAY, OnRestoreFromTray)
  ON_COMMAND(IDM_SEND_TO_TRAY, OnSendToTray)
  ON_UPDATE_COMMAND_UI(IDM_TRAY_SHOW, OnUpdateTrayShow)
  ON_UPDATE_COMMAND_UI(IDM_TRAY_HIDE, OnUpdateWhileIconShown)
  ON_UPDATE_COMMAND_UI(IDM_TRAY_READD, OnUpdateWhileIconShown)
  ON_UPDATE_COMMAND_UI(IDM_TRAY_NOTHING, OnUpdateWhileIconShown)
  ON_UPDATE_COMMAND_UI(IDM_TRAY_FOCUS, OnUpdateWhileIconShown)
  ON_UPDATE_COMMAND_UI(IDM_RESTORE_FROM_TRAY, OnUpdateRestoreFromTray)
  ON_UPDATE_COMMAND_UI(IDM_SEND_TO_TRAY, OnUpdateSendToTray)
END_MESSAGE_MAP()

namespace {
// The default entry at creation: "Settings...", so a double click opens the
// settings and the pop-up shows that entry in bold.
constexpr UINT kSettingsPosition = 2;
}  // namespace

int CMainFrame::OnCreate(LPCREATESTRUCTA create) {
  if (CFrameWnd::OnCreate(create) == -1) return -1;
  HICON icon = LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_TRAY_ICON));
  // -1 from this handler makes Create fail, and InitInstance then ends the start with FALSE.
  if (!m_trayIcon.CreateTrayIcon(icon)) return -1;
  // TRUE says the first argument is a position; the later calls pass FALSE with a command's
  // identifier.
  m_trayIcon.SetDefaultEntry(kSettingsPosition, TRUE);
  return 0;
}

void CMainFrame::OnClose() {
  m_trayIcon.TakeIconFromTray();
  CFrameWnd::OnClose();
}

void CMainFrame::OnTrayAnimate() {
  m_trayIcon.LoadAnimationIcons();
  m_trayIcon.BeginIconCycle();
}

void CMainFrame::OnTrayShow() { m_trayIcon.RevealIcon(); }
void CMainFrame::OnTrayHide() { m_trayIcon.ConcealIcon(); }

void CMainFrame::OnTrayReadd() {
  // Removal comes first, so that the icon is added anew.
  m_trayIcon.TakeIconFromTray();
  m_trayIcon.PutIconInTray();
}

void CMainFrame::OnTrayNothing() {}
void CMainFrame::OnTrayFocus() { m_trayIcon.FocusIcon(); }

void CMainFrame::OnUpdateTrayShow(CCmdUI* state) { state->Enable(m_trayIcon.IsIconHidden()); }

void CMainFrame::OnUpdateWhileIconShown(CCmdUI* state) {
  state->Enable(!m_trayIcon.IsIconHidden());
}

void CMainFrame::OnRestoreFromTray() {
  CSystemTray::BringWindowFromTray(this);
  m_trayIcon.SetDefaultEntry(IDM_SEND_TO_TRAY, FALSE);
}

void CMainFrame::OnSendToTray() {
  CSystemTray::SendWindowToTray(this);
  m_trayIcon.SetDefaultEntry(IDM_RESTORE_FROM_TRAY, FALSE);
}

void CMainFrame::OnUpdateRestoreFromTray(CCmdUI* state) {
  state->Enable(!IsIconic() && !IsWindowVisible());
}

void CMainFrame::OnUpdateSendToTray(CCmdUI* state) {
  // Both tests are needed, as a minimised window still counts as visible on Windows.
  state->Enable(IsWindowVisible() && !IsIconic());
}
