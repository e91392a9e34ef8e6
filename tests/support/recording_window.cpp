/*
 * Creates windows whose procedure logs each message under the window's handle, then answers with
 * the reaction a test registered for it, or with 0. One mutex guards both the log and the
 * reactions, so a test may read or register from another thread. A reaction counts only for
 * messages that arrive after ReactTo.
 */
#include "tests/support/recording_window.h"

#include <map>

namespace testing_support {
namespace {

struct Records {
  std::mutex mutex;
  std::map<HWND, std::vector<ReceivedMessage>> received;
  std::map<std::pair<HWND, UINT>, std::function<LRESULT(WPARAM, LPARAM)>> reactions;
};

Records& TheRecords() {
  static Records records;
  return records;
}

LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Left to the default procedure because a 0 for WM_NCCREATE would cancel the creation.
  if (message == WM_NCCREATE || message == WM_CREATE) return DefWindowProcA(window, message, wParam, lParam);
  std::function<LRESULT(WPARAM, LPARAM)> reaction;
  {
    std::lock_guard lock(TheRecords().mutex);
    TheRecords().received[window].push_back({message, wParam, lParam});
    auto found = TheRecords().reactions.find({window, message});
    if (found != TheRecords().reactions.end()) reaction = found->second;
  }
  // Runs a copy after the lock is released: a reaction that calls ReceivedBy or ReactTo would
  // otherwise deadlock on the mutex.
  return reaction ? reaction(wParam, lParam) : 0;
}

void RegisterRecordingClass() {
  static const bool registered = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &RecordingProcedure;
    windowClass.lpszClassName = "RecordingWindow";
    return RegisterClassA(&windowClass) != 0;
  }();
  (void)registered;
}

}  // namespace

HWND CreateRecordingWindow(DWORD style, HWND parent) {
  RegisterRecordingClass();
  return CreateWindowExA(0, "RecordingWindow", "", style, 0, 0, 0, 0, parent, nullptr, nullptr,
                         nullptr);
}

std::vector<ReceivedMessage> ReceivedBy(HWND window) {
  std::lock_guard lock(TheRecords().mutex);
  return TheRecords().received[window];
}

void ReactTo(HWND window, UINT message, std::function<LRESULT(WPARAM, LPARAM)> reaction) {
  std::lock_guard lock(TheRecords().mutex);
  TheRecords().reactions[{window, message}] = std::move(reaction);
}

}  // namespace testing_support
