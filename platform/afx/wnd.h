// CWnd: a C++ object bound to a window of the stand-in, with its message map.
//
// Threading: a CWnd is used on the thread that created its window. The
// handle map may be read from any thread.
#pragma once

#include "platform/afx/cmd_target.h"

class CWnd : public CCmdTarget {
  DECLARE_DYNAMIC(CWnd)

 public:
  CWnd() = default;
  // Destroys the window if it still exists.
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;

  HWND GetSafeHwnd() const { return m_hWnd; }
  // Binds this object to an existing window / lets it go, without touching the window.
  void Attach(HWND window);
  void Detach();
  // The object bound to a window, or null when the window has none.
  static CWnd* FromHandlePermanent(HWND window);
  static CWnd* FromHandle(HWND window) { return FromHandlePermanent(window); }

  virtual BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                        int y, int width, int height, HWND parent, HMENU idOrMenu,
                        LPVOID param = nullptr);
  virtual BOOL DestroyWindow();

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL IsWindowVisible() const;
  BOOL IsIconic() const;
  DWORD GetStyle() const;

  // The window procedure of this object: its message map, then the default.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL PreCreateWindow(CREATESTRUCTA& create);
  // Called once the window is gone; the object is no longer bound to it.
  virtual void PostNcDestroy();

 protected:
  // Default handling of the message being handled now.
  LRESULT Default();
  afx_msg int OnCreate(LPCREATESTRUCTA create);
  afx_msg void OnClose();
  afx_msg void OnSettingChange(UINT action, LPCSTR section);

  DECLARE_MESSAGE_MAP()

 private:
  friend LRESULT AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

// The window procedure of every window that a CWnd creates.
LRESULT AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers (once) a window class with AfxWndProc and the given looks; returns its name.
LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                           HICON icon = nullptr);
