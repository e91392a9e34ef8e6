// CFrameWnd: a top-level frame window that routes commands to the application.
//
// Threading: user-interface thread.
#pragma once

#include "platform/afx/wnd.h"

struct CCreateContext;

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)

 public:
  static const RECT rectDefault;

  CFrameWnd() = default;

  // Creates the frame window; with no class name, the library's frame class.
  BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style = WS_OVERLAPPEDWINDOW,
              const RECT& rect = rectDefault, CWnd* parent = nullptr, LPCSTR menuName = nullptr,
              DWORD exStyle = 0, CCreateContext* context = nullptr);

  // The frame's own map first, then the application object.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

 protected:
  // A frame deletes itself once its window is gone.
  void PostNcDestroy() override;
  afx_msg int OnCreate(LPCREATESTRUCTA create);
  afx_msg void OnClose();
  // Brings each entry of a pop-up that the frame owns up to date through the
  // command routing, as it opens.
  afx_msg LRESULT OnInitMenuPopup(WPARAM menu, LPARAM position);

  DECLARE_MESSAGE_MAP()
};
