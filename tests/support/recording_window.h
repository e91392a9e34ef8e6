// A window of the stand-in that records the messages it receives.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "platform/winapi/message.h"
#include "platform/winapi/window.h"

namespace testing_support {

struct ReceivedMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const ReceivedMessage&) const = default;
};

// Creates windows of the class "RecordingWindow" on the calling thread.
HWND CreateRecordingWindow(DWORD style = WS_POPUP, HWND parent = nullptr);
// What the window received since it was made, creation messages left out.
std::vector<ReceivedMessage> ReceivedBy(HWND window);
// Makes the window answer `message` by calling `reaction` (on its own thread).
void ReactTo(HWND window, UINT message, std::function<LRESULT(WPARAM, LPARAM)> reaction);

}  // namespace testing_support
