// The program's icon in the desktop's notification area, with its pop-up
// menu. The object is itself a hidden pop-up window that receives the shell's
// mouse notifications, the "TaskbarCreated" broadcast and WM_SETTINGCHANGE.
//
// The icon is in one of three states: shown (m_iconHidden and m_iconRemoved
// both false), hidden (m_iconHidden only) or removed (both true).
//
// Threading: user-interface thread only; nothing is locked.
#pragma once

#include "platform/afx/afxwin.h"
#include "platform/afx/memory_exception.h"
#include "tray/animation_clock.h"

// The tray icon's callback message.
constexpr UINT WM_TRAY_NOTIFY = WM_APP + 10;

// The number the shell's "TaskbarCreated" broadcast carries in this process.
extern const UINT g_taskbarCreatedMessage;

// The invisible owner of windows sent into the notification area; its window
// is made on first use and lives as long as the process.
extern CWnd g_hiddenOwnerWindow;

class CSystemTray : public CWnd {
  DECLARE_DYNAMIC(CSystemTray)

 public:
  CSystemTray();
  ~CSystemTray() override;

  // Creates the hidden window and adds the icon; true when it is in the area.
  BOOL CreateTrayIcon(HICON icon);
  // True when the icon is removed afterwards (or there is no notification area).
  BOOL TakeIconFromTray();
  // Deletes the icon if present and adds it again; true when it is in the area.
  BOOL PutIconInTray();
  // True when the icon is hidden afterwards (or nothing had to be done).
  BOOL ConcealIcon();
  BOOL RevealIcon();
  // Asks the shell to focus the icon; the request's result.
  BOOL FocusIcon();
  // Stores the pop-up's default entry (a position or a command identifier)
  // and checks it against the menu resource; a false result keeps the pair.
  BOOL SetDefaultEntry(UINT entry, BOOL byPosition);
  // The animation: every 50 ms the next icon of the list, for two to three
  // seconds, then the icon shown before is put back.
  // Refills the list from the icon resources 130 to 133 (null for a missing
  // one); false without an application object or when memory ran out.
  bool LoadAnimationIcons();
  // Starts the animation afresh; false for an empty list or no timer.
  bool BeginIconCycle();
  // Shows the next icon of the list; false for an empty list or no
  // notification area, true while the icon is hidden, else the shell's answer.
  bool CycleIconOnce();
  // Stops the timer and puts the saved icon back; true when a timer stopped.
  bool EndIconCycle();

  // Zooming a top-level window into the notification area and back. These
  // use no tray object; neither checks the state it starts from.
  // Zooms (if the desktop animates), parks it under the hidden owner and
  // clears WS_VISIBLE in place.
  static void SendWindowToTray(CWnd* window);
  // Zooms back (if the desktop animates), gives it to the desktop again, sets
  // WS_VISIBLE in place, repaints and activates it.
  static void BringWindowFromTray(CWnd* window);
  // The notification area's screen rectangle: from the taskbar's windows,
  // else the taskbar's position, else the work area's bottom-right corner.
  static void LocateTrayArea(RECT* rect);
  // False only when the hidden owner's window could not be made.
  static bool ParkUnderHiddenOwner(CWnd* window);

  // The icon is not visible: hidden, or not in the area at all.
  BOOL IsIconHidden() const { return m_iconHidden; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // A mouse notification from the shell: the right button's release shows
  // the pop-up, a double click posts the default entry's command.
  virtual LRESULT HandleTrayCallback(WPARAM iconId, LPARAM mouseMessage);
  // Called just before the pop-up is shown.
  virtual void PrepareTrayMenu(CMenu* popup);

 protected:
  afx_msg LRESULT HandleTaskbarCreated(WPARAM wParam, LPARAM lParam);
  afx_msg void HandleSettingChange(UINT action, LPCSTR section);
  // A tick of the animation's timer: a step, or the end once the length passed.
  afx_msg void HandleTimer(UINT_PTR timerId);
  // Whole seconds from the start reading to `now`, rounded to the nearest.
  int ElapsedSeconds(double now) const;

  // Adds the icon again with the first add's flag word after the shell lost
  // it. An add refused because the shell still shows the icon leaves it
  // shown; any other refusal leaves it hidden.
  void ReAddAfterShellChange();
  // Step 2 of removing: the delete request and its effect on the state.
  void DeleteFromShell();
  // The chosen command of a double click: the stored command, or the entry
  // at the stored position of a fresh copy of the menu; 0 when that fails.
  BOOL DefaultCommand(UINT* command) const;

  NOTIFYICONDATAA m_notifyData{};
  BOOL m_trayAvailable = FALSE;
  BOOL m_iconHidden = TRUE;
  BOOL m_iconRemoved = TRUE;
  BOOL m_shellHasStates = FALSE;
  CArray<HICON, HICON> m_iconList;
  UINT_PTR m_animTimerId = 0;
  int m_currentIcon = 0;
  double m_animStart = 0.0;
  UINT m_animSeconds = 0;
  HICON m_savedIcon = nullptr;
  UINT m_defaultEntry = 0;
  BOOL m_defaultByPosition = TRUE;
  UINT m_addFlags = 0;
  // Measures the animation's length; tests put in clocks of their own.
  AnimationClock m_animClock;

  DECLARE_MESSAGE_MAP()
};
