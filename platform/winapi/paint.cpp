/*
 * Gives painting code a context, sizes and success results without drawing. BeginPaint allocates a
 * context that the matching EndPaint frees, and the client rectangle comes from sizes recorded
 * through SetClientSize.
 */
#include "platform/winapi/paint.h"

#include <map>

#include "platform/winapi/window.h"

namespace {

struct PaintContext {
  HWND window;
};

// Per thread, so a size recorded on one thread is not seen from another.
thread_local std::map<HWND, SIZE> t_clientSizes;

constexpr int kIconSize = 32;

}  // namespace

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint) {
  if (paint == nullptr || !IsWindow(window)) return nullptr;
  // Owned through paint->hdc; without EndPaint it is leaked.
  paint->hdc = reinterpret_cast<HDC>(new PaintContext{window});
  paint->fErase = FALSE;
  GetClientRect(window, &paint->rcPaint);
  return paint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
  if (paint == nullptr || paint->hdc == nullptr) return FALSE;
  delete reinterpret_cast<PaintContext*>(paint->hdc);
  return TRUE;
}

BOOL DrawIcon(HDC context, int, int, HICON icon) {
  return context != nullptr && icon != nullptr ? TRUE : FALSE;
}

int GetSystemMetrics(int index) {
  return index == SM_CXICON || index == SM_CYICON ? kIconSize : 0;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
  if (rect == nullptr || !IsWindow(window)) return FALSE;
  auto found = t_clientSizes.find(window);
  // A window with no recorded size counts as 0 by 0, and the call still succeeds.
  const SIZE size = found != t_clientSizes.end() ? found->second : SIZE{0, 0};
  *rect = RECT{0, 0, size.cx, size.cy};
  return TRUE;
}

namespace winapi {
void SetClientSize(HWND window, int width, int height) { t_clientSizes[window] = SIZE{width, height}; }
void ForgetClientSize(HWND window) { t_clientSizes.erase(window); }
}  // namespace winapi
