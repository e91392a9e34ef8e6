#include "platform/afx/memory_exception.h"

#include "platform/afx/afx_msgbox.h"

IMPLEMENT_DYNAMIC(CMemoryException, CObject)

int CMemoryException::ReportError(UINT type, UINT) { return AfxMessageBox("Out of memory.", type); }

void AfxThrowMemoryException() {
  // One object made in advance: throwing needs no memory of its own.
  static CMemoryException outOfMemory;
  throw &outOfMemory;
}
