// CStatic: the class library's object for a static control.
//
// Threading: user-interface thread.
#pragma once

#include "platform/afx/wnd.h"

class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)

 public:
  CStatic() = default;
};
