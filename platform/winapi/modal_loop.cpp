// The modal loop of a dialog.
#include <vector>

#include "platform/winapi/dialog.h"
#include "platform/winapi/dialog_state.h"
#include "platform/winapi/message.h"
#include "platform/winapi/msgbox.h"
#include "platform/winapi/thread_queue.h"
#include "platform/winapi/window.h"

namespace winapi {
namespace {

// The loop ends when EndDialog was called or the dialog went away.
bool LoopEnded(HWND dialog, INT_PTR& result) {
  const DialogState* state = FindDialogState(dialog);
  if (!IsWindow(dialog) || state == nullptr) {
    result = -1;
    return true;
  }
  if (!state->ended) return false;
  result = state->result;
  return true;
}

}  // namespace

INT_PTR RunModalLoop(HWND dialog) {
  auto queue = ThreadQueue::ForCurrentThread();
  // Messages for the thread belong to the outer loop: kept aside and handed
  // back when this loop ends.
  std::vector<MSG> threadMessages;
  bool shown = IsWindowVisible(dialog) != FALSE;
  INT_PTR result = -1;
  while (!LoopEnded(dialog, result)) {
    queue->HandleSentMessages();
    if (LoopEnded(dialog, result)) break;
    MSG msg;
    if (queue->TakeReady(msg)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        result = -1;
        break;
      }
      if (msg.hwnd == nullptr && msg.lParam == 0) {
        threadMessages.push_back(msg);
        // The session ends: the dialog gives way as if cancelled, and each
        // loop outside it in turn, down to the thread's own.
        if (msg.message == WM_CLOSE) {
          result = IDCANCEL;
          break;
        }
        continue;
      }
      DispatchMessageA(&msg);
      continue;
    }
    if (!shown) {
      ShowWindow(dialog, SW_SHOW);
      shown = true;
      continue;
    }
    queue->WaitForWork();
  }
  for (const MSG& msg : threadMessages) queue->Post(msg);
  return result;
}

}  // namespace winapi
