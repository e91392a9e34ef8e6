// CFolderDialog: the shell's folder browser, with a status line that follows
// the highlighted folder.
//
// Threading: user-interface thread; the callbacks arrive on it from inside
// SHBrowseForFolderA.
#pragma once

#include "platform/afx/string.h"
#include "platform/winapi/shell_browse.h"

class CFolderDialog {
 public:
  CFolderDialog();
  virtual ~CFolderDialog();
  CFolderDialog(const CFolderDialog&) = delete;
  CFolderDialog& operator=(const CFolderDialog&) = delete;

  // Runs the browser modally. IDOK: ChosenFolder() is the chosen folder's
  // path. IDCANCEL: cancelled, closed, or an item without a path was chosen.
  virtual int RunBrowser();
  CString ChosenFolder() const { return m_chosenFolder; }

  // The shell's callback; `data` is the object. Always answers 0.
  static int BrowserCallbackThunk(HWND window, UINT message, LPARAM parameter, LPARAM data);

 protected:
  virtual void OnBrowserReady();
  virtual void OnBrowserSelection(LPCITEMIDLIST item);
  virtual void RouteBrowserEvent(HWND window, UINT message, LPARAM parameter);

  BROWSEINFOA m_browseInfo;
  CString m_startFolder;
  CString m_chosenFolder;
  char m_itemNameBuffer[MAX_PATH] = {};
  char m_pathBuffer[MAX_PATH] = {};
  HWND m_browseWindow = nullptr;
};

// The status line's form of a path: more than 35 bytes become the first 35 and "...".
CString ShortenForStatus(const CString& text);
