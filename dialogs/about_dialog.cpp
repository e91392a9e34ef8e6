/*
 * Shows the About box from its dialog template and gives its static control the application icon
 * as the dialog initialises.
 */
#include "dialogs/about_dialog.h"

#include "platform/afx/data_exchange.h"
#include "platform/afx/win_app.h"
#include "platform/winapi/icon.h"
#include "res/resource.h"

IMPLEMENT_DYNAMIC(CAboutBrelo, CDialog)

BEGIN_MESSAGE_MAP(CAboutBrelo, CDialog)
END_MESSAGE_MAP()

CAboutBrelo::CAboutBrelo() : CDialog(IDD_ABOUTBOX, nullptr) {}

CAboutBrelo::~CAboutBrelo() = default;

void CAboutBrelo::DoDataExchange(CDataExchange* exchange) {
  DDX_Control(exchange, IDC_ABOUT_ICON, m_iconControl);
}

BOOL CAboutBrelo::OnInitDialog() {
  // Must come first: its UpdateData(FALSE) binds m_iconControl, and the STM_SETICON message below
  // needs that window.
  CDialog::OnInitDialog();
  HICON icon = LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDI_APP_ICON));
  m_iconControl.SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  return TRUE;  // the focus goes to OK, the only tab stop
}
