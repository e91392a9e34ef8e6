/*
 * Keeps one NOTIFYICONDATAA block that is reused for the requests to the shell, with uFlags set
 * anew to say which members count. m_iconHidden and m_iconRemoved record where the icon stands and
 * decide which request comes next. CreateTrayIcon has to run first, since it fills the block and
 * ties it to the window. Mouse messages return through WindowProc to HandleTrayCallback, which
 * loads the menu afresh and sends commands to the thread's main window. The icon cycle runs on a
 * window timer: BeginIconCycle saves the icon, HandleTimer steps it and EndIconCycle restores it.
 */
#include "tray/system_tray.h"

#include <cstring>

#include "res/resource.h"

// Registered before the application object starts, so the message map can
// match the shell's broadcast from the first message on.
const UINT g_taskbarCreatedMessage = RegisterWindowMessageA("TaskbarCreated");

IMPLEMENT_DYNAMIC(CSystemTray, CWnd)

BEGIN_MESSAGE_MAP(CSystemTray, CWnd)
  ON_WM_TIMER_HANDLER(HandleTimer)
  ON_WM_SETTINGCHANGE_HANDLER(HandleSettingChange)
  ON_REGISTERED_MESSAGE(g_taskbarCreatedMessage, HandleTaskbarCreated)
END_MESSAGE_MAP()

namespace {

constexpr UINT kIconId = IDR_TRAY_MENU;  // the icon's identifier is the menu's number
constexpr DWORD kNotifyDataSize = NOTIFYICONDATAA_SIZE;
constexpr UINT kBalloonTimeoutMs = 20000;
constexpr UINT kFirstAnimationIcon = 130;
constexpr UINT kLastAnimationIcon = 133;
constexpr UINT_PTR kAnimationTimerId = 4567;
constexpr UINT kAnimationStepMs = 50;
constexpr UINT kAnimationSeconds = 2;
// Half a second in days: elapsed days round to the nearest whole second.
constexpr double kHalfSecondInDays = 1.0 / 172800.0;
constexpr double kSecondsPerDay = 86400.0;

// Copies at most size - 1 bytes and always ends the field.
template <std::size_t N>
void CopyText(CHAR (&field)[N], LPCSTR text) {
  std::strncpy(field, text, N - 1);
  field[N - 1] = '\0';
}

// Hiding by state and balloons need the shell of NT version 5 or later; a failed version query
// counts as an older shell.
bool ShellHasStates() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version)) return false;
  return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 5;
}

}  // namespace

CSystemTray::CSystemTray() { m_shellHasStates = ShellHasStates() ? TRUE : FALSE; }

CSystemTray::~CSystemTray() {
  // Goes first, while the window the icon is registered with still exists: the delete request
  // names the icon by that window and its number.
  TakeIconFromTray();
  m_iconList.RemoveAll();  // the icons are shared and stay
  DestroyWindow();         // its timer ends with it; the saved icon is not put back
}

BOOL CSystemTray::CreateTrayIcon(HICON icon) {
  // GetVersion holds the major version in its low byte.
  m_trayAvailable = LOBYTE(GetVersion()) >= 4 ? TRUE : FALSE;
  if (!m_trayAvailable) return FALSE;

  // Whether the window came to be is not looked at: the add goes out anyway.
  CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr);

  m_notifyData.cbSize = kNotifyDataSize;
  m_notifyData.hWnd = m_hWnd;
  m_notifyData.uID = kIconId;
  m_notifyData.hIcon = icon;
  m_notifyData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  m_notifyData.uCallbackMessage = WM_TRAY_NOTIFY;
  CopyText(m_notifyData.szTip, "Brelo");
  if (m_shellHasStates) {
    m_notifyData.uFlags |= NIF_INFO;
    CopyText(m_notifyData.szInfo, "");
    CopyText(m_notifyData.szInfoTitle, "");
    m_notifyData.uTimeout = kBalloonTimeoutMs;
    m_notifyData.dwInfoFlags = NIIF_WARNING;
  }
  // Kept apart because later requests overwrite uFlags, while ReAddAfterShellChange needs the
  // first add's set.
  m_addFlags = m_notifyData.uFlags;

  const BOOL added = Shell_NotifyIconA(NIM_ADD, &m_notifyData);
  // A refused add counts as removed, so a later RevealIcon tries the add again through
  // PutIconInTray.
  m_iconRemoved = m_iconHidden = added ? FALSE : TRUE;
  if (m_shellHasStates) m_notifyData.szInfo[0] = '\0';
  return added;
}

void CSystemTray::DeleteFromShell() {
  m_notifyData.uFlags = 0;
  // If the shell refuses, both flags stay as they were.
  if (Shell_NotifyIconA(NIM_DELETE, &m_notifyData)) m_iconHidden = m_iconRemoved = TRUE;
}

BOOL CSystemTray::TakeIconFromTray() {
  if (!m_trayAvailable || m_iconRemoved) return TRUE;
  DeleteFromShell();
  return m_iconRemoved;
}

BOOL CSystemTray::PutIconInTray() {
  if (!m_iconRemoved) {
    if (!m_trayAvailable) return TRUE;
    DeleteFromShell();
  }
  if (m_trayAvailable) {
    // A re-add never carries the balloon.
    m_notifyData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    if (Shell_NotifyIconA(NIM_ADD, &m_notifyData)) m_iconHidden = m_iconRemoved = FALSE;
  }
  return m_iconRemoved ? FALSE : TRUE;
}

BOOL CSystemTray::ConcealIcon() {
  if (!m_trayAvailable || m_iconRemoved || m_iconHidden) return TRUE;
  // A shell with states keeps the icon and only stops showing it; an older one has to lose it,
  // which sets both flags.
  if (m_shellHasStates) {
    m_notifyData.uFlags = NIF_STATE;
    m_notifyData.dwState = NIS_HIDDEN;
    m_notifyData.dwStateMask = NIS_HIDDEN;
    m_iconHidden = Shell_NotifyIconA(NIM_MODIFY, &m_notifyData) ? TRUE : FALSE;
  } else {
    TakeIconFromTray();
  }
  return m_iconHidden;
}

BOOL CSystemTray::RevealIcon() {
  if (m_iconRemoved) return PutIconInTray();
  if (!m_iconHidden) return TRUE;
  if (m_shellHasStates) {
    m_notifyData.uFlags = NIF_STATE;
    m_notifyData.dwState = 0;
    m_notifyData.dwStateMask = NIS_HIDDEN;
    Shell_NotifyIconA(NIM_MODIFY, &m_notifyData);
    m_iconHidden = FALSE;
    return TRUE;
  }
  // An older shell gets here with an icon marked hidden but not removed, as ReAddAfterShellChange
  // leaves it after two refusals.
  PutIconInTray();
  return m_iconHidden ? FALSE : TRUE;
}

BOOL CSystemTray::FocusIcon() { return Shell_NotifyIconA(NIM_SETFOCUS, &m_notifyData); }

BOOL CSystemTray::SetDefaultEntry(UINT entry, BOOL byPosition) {
  if (entry == m_defaultEntry && byPosition == m_defaultByPosition) return TRUE;
  // The pair is what lasts; the menu below is a temporary copy. The right-click pop-up and
  // DefaultCommand load copies of their own and use the stored pair.
  m_defaultEntry = entry;
  m_defaultByPosition = byPosition;

  CMenu menu;
  if (!menu.LoadMenu(m_notifyData.uID)) return FALSE;
  CMenu* popup = menu.GetSubMenu(0);
  if (popup == nullptr) return FALSE;  // the menu is destroyed with `menu`
  popup->SetDefaultItem(m_defaultEntry, m_defaultByPosition);
  return TRUE;
}

LRESULT CSystemTray::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == m_notifyData.uCallbackMessage) return HandleTrayCallback(wParam, lParam);
  return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CSystemTray::DefaultCommand(UINT* command) const {
  // A stored command identifier is the answer itself; only a position needs the menu to be looked
  // up.
  if (!m_defaultByPosition) {
    *command = m_defaultEntry;
    return TRUE;
  }
  CMenu menu;
  if (!menu.LoadMenu(m_notifyData.uID)) return FALSE;
  CMenu* popup = menu.GetSubMenu(0);
  if (popup == nullptr) return FALSE;
  *command = popup->GetMenuItemID(static_cast<int>(m_defaultEntry));
  return TRUE;
}

LRESULT CSystemTray::HandleTrayCallback(WPARAM iconId, LPARAM mouseMessage) {
  if (iconId != m_notifyData.uID) return 0;
  CWinThread* thread = AfxGetThread();
  CWnd* target = thread != nullptr ? thread->GetMainWnd() : nullptr;
  if (target == nullptr) return 0;

  switch (LOWORD(static_cast<UINT_PTR>(mouseMessage))) {
    case WM_RBUTTONUP: {
      CMenu menu;
      if (!menu.LoadMenu(m_notifyData.uID)) return 0;
      CMenu* popup = menu.GetSubMenu(0);
      if (popup == nullptr) return 0;
      popup->SetDefaultItem(m_defaultEntry, m_defaultByPosition);
      // Comes after the default entry is set, so an override may still change it.
      PrepareTrayMenu(popup);
      POINT cursor{};
      GetCursorPos(&cursor);
      // The owner must be in the foreground, or the pop-up would stay open when the user clicks
      // elsewhere. The empty message posted afterwards completes the switch, so the next pop-up
      // does not close at once.
      SetForegroundWindow(target->GetSafeHwnd());
      popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, cursor.x, cursor.y, target);
      target->PostMessage(WM_NULL, 0, 0);
      return 1;
    }
    case WM_LBUTTONDBLCLK: {
      SetForegroundWindow(target->GetSafeHwnd());
      UINT command = 0;
      if (!DefaultCommand(&command)) return 0;
      target->PostMessage(WM_COMMAND, command, 0);
      return 1;
    }
    default:
      return 1;
  }
}

void CSystemTray::PrepareTrayMenu(CMenu*) {}

void CSystemTray::ReAddAfterShellChange() {
  // Callers come here only while the icon counts as shown, so m_iconRemoved is already false and
  // is left alone.
  m_notifyData.uFlags = m_addFlags;
  if (Shell_NotifyIconA(NIM_ADD, &m_notifyData)) {
    m_iconHidden = FALSE;
    return;
  }
  // A shell that kept the icon (a work-area change forgets nothing) refuses
  // the add while the icon stays shown; an update it takes proves the icon
  // is still there.
  m_iconHidden = Shell_NotifyIconA(NIM_MODIFY, &m_notifyData) ? FALSE : TRUE;
}

LRESULT CSystemTray::HandleTaskbarCreated(WPARAM, LPARAM) {
  if (!m_iconHidden) ReAddAfterShellChange();
  return 0;
}

void CSystemTray::HandleSettingChange(UINT action, LPCSTR section) {
  CWnd::OnSettingChange(action, section);
  // An icon hidden on purpose must not reappear because the work area changed.
  if (action != SPI_SETWORKAREA || m_iconHidden) return;
  ReAddAfterShellChange();
}

bool CSystemTray::LoadAnimationIcons() {
  if (AfxGetApp() == nullptr) return false;
  m_iconList.RemoveAll();
  try {
    for (UINT id = kFirstAnimationIcon; id <= kLastAnimationIcon; ++id) {
      m_iconList.Add(LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id)));
    }
  } catch (CMemoryException* exception) {
    exception->ReportError();
    exception->Delete();
    // Drops a partly filled list, so BeginIconCycle refuses to start instead of cycling through
    // fewer icons.
    m_iconList.RemoveAll();
    return false;
  }
  return true;
}

bool CSystemTray::BeginIconCycle() {
  if (m_iconList.IsEmpty()) return false;
  // Must come before the icon is saved: with a cycle still running, hIcon holds one of its steps,
  // and that step would later be restored as the real icon.
  EndIconCycle();
  m_currentIcon = 0;
  m_animStart = m_animClock.StartReading();
  m_animSeconds = kAnimationSeconds;
  m_savedIcon = m_trayAvailable ? m_notifyData.hIcon : nullptr;
  m_animTimerId = SetTimer(m_hWnd, kAnimationTimerId, kAnimationStepMs, nullptr);
  return m_animTimerId != 0;
}

bool CSystemTray::CycleIconOnce() {
  if (m_iconList.IsEmpty()) return false;
  // Steps before showing, so a fresh cycle over four icons shows entries 1, 2, 3 and then 0.
  if (++m_currentIcon >= m_iconList.GetSize()) m_currentIcon = 0;
  if (!m_trayAvailable) return false;
  m_notifyData.uFlags = NIF_ICON;
  m_notifyData.hIcon = m_iconList[m_currentIcon];
  // While hidden, only the block changes and the cycle goes on; nothing is sent to the shell.
  if (m_iconHidden) return true;
  return Shell_NotifyIconA(NIM_MODIFY, &m_notifyData) != FALSE;
}

// May be called at any time: without a running cycle the timer number is 0 and the saved icon
// null, so nothing is sent and the result is false.
bool CSystemTray::EndIconCycle() {
  bool stopped = false;
  if (m_animTimerId != 0) stopped = KillTimer(m_hWnd, m_animTimerId) != FALSE;
  m_animTimerId = 0;
  if (m_savedIcon != nullptr && m_trayAvailable) {
    m_notifyData.uFlags = NIF_ICON;
    m_notifyData.hIcon = m_savedIcon;
    if (!m_iconHidden) Shell_NotifyIconA(NIM_MODIFY, &m_notifyData);
  }
  m_savedIcon = nullptr;
  return stopped;
}

int CSystemTray::ElapsedSeconds(double now) const {
  double days = now - m_animStart;
  // The cast cuts toward zero, and 3 s held as a fraction of a day may come out as 2.99999. The
  // added half second makes it 3.49999, which is cut to 3.
  days += days >= 0 ? kHalfSecondInDays : -kHalfSecondInDays;
  return static_cast<int>(days * kSecondsPerDay);
}

void CSystemTray::HandleTimer(UINT_PTR timerId) {
  if (timerId != m_animTimerId) return;  // also every tick after the end (id 0)
  // Signed: the elapsed seconds are never negative with this clock, but a
  // negative count must not pass for a large one.
  if (static_cast<long long>(m_animSeconds) < ElapsedSeconds(m_animClock.Reading())) {
    EndIconCycle();
    return;
  }
  CycleIconOnce();
}
