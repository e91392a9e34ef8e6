// Painting: the paint context of a window and the pieces the program draws with.
// The desktop paints dialogs itself; these calls keep the program's painting
// code meaningful (the context, sizes, positions) without drawing pixels.
//
// Threading: the thread that owns the window.
#pragma once

#include "platform/winapi/types.h"

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
BOOL DrawIcon(HDC context, int x, int y, HICON icon);
int GetSystemMetrics(int index);
// The window's client area from its origin; dialogs know their size in pixels.
BOOL GetClientRect(HWND window, LPRECT rect);

namespace winapi {
// Records a window's client size (dialogs set theirs when they are built).
void SetClientSize(HWND window, int width, int height);
void ForgetClientSize(HWND window);
}  // namespace winapi
