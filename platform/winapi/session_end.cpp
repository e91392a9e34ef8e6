#include "platform/winapi/session_end.h"

#include "platform/host/host.h"
#include "platform/winapi/message.h"
#include "platform/winapi/window.h"

namespace winapi {

void RequestSessionEnd(DWORD userInterfaceThread) {
  // The stand-in's modal loops end on the thread message itself; the host's
  // own (a folder chooser, a message box) are closed by the host.
  PostThreadMessageA(userInterfaceThread, WM_CLOSE, 0, 0);
  if (host::IsInstalled()) host::Current().Dialogs().EndModalWindows();
}

}  // namespace winapi
