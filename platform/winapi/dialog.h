// Dialogs: templates, their windows and controls, the modal loop.
//
// A template is registered like an icon and names its controls in tab order.
// The stand-in builds the dialog's control windows from it and asks the host
// for the real window; texts flow both ways between the two.
//
// Threading: a dialog and its controls belong to the thread that built them
// (the user-interface thread); every function here is called on that thread.
// Template registration happens during static initialisation.
#pragma once

#include <vector>

#include "platform/winapi/types.h"

using INT_PTR = std::intptr_t;

constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_FIXEDSYS = 0x0008;

constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_TYPEMASK = 0x000F;
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_ICON = 0x0003;
constexpr DWORD SS_TYPEMASK = 0x001F;

constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr int IDC_STATIC = -1;

// The predefined control classes a template names by number.
constexpr WORD kButtonClassAtom = 0x0080;
constexpr WORD kEditClassAtom = 0x0081;
constexpr WORD kStaticClassAtom = 0x0082;

constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;

// One control of an extended dialog template (DIALOGEX), as the resource script has it.
struct DLGITEMTEMPLATEEX {
  int id;
  WORD windowClass;  // kButtonClassAtom, kEditClassAtom or kStaticClassAtom
  LPCSTR title;
  short x, y, cx, cy;  // dialog units
  DWORD style;
  DWORD exStyle = 0;
  DWORD helpID = 0;
};

struct DLGTEMPLATEEX {
  short x, y, cx, cy;  // dialog units
  DWORD style;
  DWORD exStyle;
  LPCSTR caption;
  WORD pointsize;
  LPCSTR typeface;
  WORD weight;
  BYTE italic;
  BYTE charset;
  std::vector<DLGITEMTEMPLATEEX> items;  // template order, which is the tab order
  DWORD helpID = 0;
};

BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int bufferSize);
BOOL SetWindowTextA(HWND window, LPCSTR text);
BOOL ShowWindow(HWND window, int command);
// Returns whether the window was disabled before.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
// Moves the keyboard focus to a control of a dialog; returns the previous focus.
HWND SetFocus(HWND control);
// The default handling of a dialog window's messages: WM_SETICON keeps the
// icons and shows them; WM_CLOSE cancels the dialog instead of destroying it.
LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

namespace winapi {

// Registers the template of a dialog resource; returns true to initialise a static.
bool RegisterDialogResource(UINT id, DLGTEMPLATEEX dialogTemplate);
const DLGTEMPLATEEX* FindDialogResource(LPCSTR name);

// Makes `dialog` (an existing window) the dialog of `dialogTemplate`: creates
// its controls and the host's window. Returns the first tab stop, or null.
HWND BuildDialog(HWND dialog, const DLGTEMPLATEEX& dialogTemplate);
// Brings a built dialog's window to the front; false when `window` is no dialog.
bool RaiseDialog(HWND window);
// Called as a built dialog's window goes away: the host's window goes too.
void ForgetDialog(HWND dialog);
// Runs the modal loop of a built dialog until EndDialog or its destruction.
// Shows the dialog when the queue first runs empty. Returns EndDialog's
// result, IDCANCEL when the session ends (the thread message WM_CLOSE, which
// stays queued for the loop outside), or -1 when the dialog was destroyed or
// the loop had to quit.
INT_PTR RunModalLoop(HWND dialog);

}  // namespace winapi
