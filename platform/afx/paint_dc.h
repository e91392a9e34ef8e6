// CPaintDC: the paint context of a window for the length of one WM_PAINT.
//
// Threading: the thread that owns the window.
#pragma once

#include "platform/afx/wnd.h"
#include "platform/winapi/paint.h"

class CPaintDC {
 public:
  explicit CPaintDC(CWnd* window);
  ~CPaintDC();
  CPaintDC(const CPaintDC&) = delete;
  CPaintDC& operator=(const CPaintDC&) = delete;

  HDC GetSafeHdc() const { return m_hDC; }
  BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }

  PAINTSTRUCT m_ps{};
  HDC m_hDC = nullptr;

 private:
  HWND m_hWnd;
};
