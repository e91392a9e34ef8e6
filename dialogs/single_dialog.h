// At most one dialog of a kind: a repeated command (a double click, a desktop
// that activates the icon on every press, the menu) brings the open dialog to
// the front instead of stacking a second one that could save over the first.
//
// Threading: user-interface thread.
#pragma once

#include "platform/afx/dialog.h"

class CSingleDialog {
 public:
  // Brings the open dialog of this kind to the front and returns true;
  // returns false when none is open.
  bool RaiseIfOpen() const;
  // Runs `dialog` modally as the one open dialog of this kind; returns DoModal's result.
  INT_PTR Run(CDialog& dialog);

 private:
  CDialog* m_open = nullptr;
};
