#include "dialogs/settings_dialog.h"

#include "app/settings.h"
#include "platform/afx/data_exchange.h"
#include "platform/afx/paint_dc.h"
#include "platform/afx/win_app.h"
#include "platform/winapi/icon.h"
#include "platform/winapi/msgbox.h"
#include "res/resource.h"
#include "rotation/shared_settings.h"

BEGIN_MESSAGE_MAP(CBreloDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_BN_CLICKED(IDC_BROWSE, OnBrowseClicked)
END_MESSAGE_MAP()

CBreloDlg::CBreloDlg()
    : CDialog(IDD_SETTINGS, nullptr),
      m_appIcon(LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_APP_ICON))) {}

CBreloDlg::~CBreloDlg() = default;

void CBreloDlg::DoDataExchange(CDataExchange* exchange) {
  DDX_Text(exchange, IDC_IMAGE_DIR, m_directoryText);
  DDX_Text(exchange, IDC_ROTATE_MINUTES, m_minutesText);
  // A blank or mistyped field must not make the worker change pictures
  // without pause, nor never again: it is refused while the dialog is open.
  DDV_MinMaxInt(exchange, m_minutesText, kMinRotateMinutes, kMaxRotateMinutes);
}

BOOL CBreloDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_appIcon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_appIcon));
  m_directoryText = g_imageDirectory.Get();
  m_minutesText.Format("%d", static_cast<int>(g_rotateMinutes.load()));
  UpdateData(FALSE);
  return TRUE;  // the focus goes to the first tab stop, OK
}

void CBreloDlg::OnBrowseClicked() {
  if (m_folderBrowser.RunBrowser() != IDOK) return;
  m_directoryText = m_folderBrowser.ChosenFolder();
  // Only the directory field is refreshed: minutes typed before "..." are kept.
  SetDlgItemTextA(m_hWnd, IDC_IMAGE_DIR, m_directoryText);
}

void CBreloDlg::OnPaint() {
  if (!IsIconic()) {
    CDialog::OnPaint();
    return;
  }
  CPaintDC context(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(context.GetSafeHdc()), 0);
  const int iconWidth = GetSystemMetrics(SM_CXICON);
  const int iconHeight = GetSystemMetrics(SM_CYICON);
  RECT client;
  GetClientRect(m_hWnd, &client);
  const int x = (client.right - client.left - iconWidth + 1) / 2;
  const int y = (client.bottom - client.top - iconHeight + 1) / 2;
  context.DrawIcon(x, y, m_appIcon);
}

HCURSOR CBreloDlg::OnQueryDragIcon() { return m_appIcon; }
