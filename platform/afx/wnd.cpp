#include "platform/afx/wnd.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/afx/win_app.h"

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

namespace {

std::mutex& HandleMapMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unordered_map<HWND, CWnd*>& HandleMap() {
  static std::unordered_map<HWND, CWnd*> map;
  return map;
}

// The object whose window CreateEx is creating on this thread: its first
// messages arrive before CreateWindowExA has returned the handle.
thread_local CWnd* t_windowBeingCreated = nullptr;

struct CurrentMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
thread_local CurrentMessage t_currentMessage{};

CWnd* BindToObject(HWND window) {
  CWnd* object = CWnd::FromHandlePermanent(window);
  if (object == nullptr && t_windowBeingCreated != nullptr) {
    object = t_windowBeingCreated;
    t_windowBeingCreated = nullptr;
  }
  return object;
}

}  // namespace

CWnd::~CWnd() {
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  Detach();
}

CWnd* CWnd::FromHandlePermanent(HWND window) {
  std::lock_guard lock(HandleMapMutex());
  auto found = HandleMap().find(window);
  return found == HandleMap().end() ? nullptr : found->second;
}

void CWnd::Attach(HWND window) {
  m_hWnd = window;
  std::lock_guard lock(HandleMapMutex());
  HandleMap()[window] = this;
}

void CWnd::Detach() {
  if (m_hWnd == nullptr) return;
  {
    std::lock_guard lock(HandleMapMutex());
    HandleMap().erase(m_hWnd);
  }
  m_hWnd = nullptr;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU idOrMenu, LPVOID param) {
  CREATESTRUCTA create{param, AfxGetInstanceHandle(), idOrMenu, parent, height, width, y, x,
                       static_cast<LONG>(style), windowName, className, exStyle};
  if (!PreCreateWindow(create)) {
    PostNcDestroy();
    return FALSE;
  }
  t_windowBeingCreated = this;
  HWND window = ::CreateWindowExA(create.dwExStyle, create.lpszClass, create.lpszName,
                                  static_cast<DWORD>(create.style), create.x, create.y, create.cx,
                                  create.cy, create.hwndParent, create.hMenu, create.hInstance,
                                  create.lpCreateParams);
  t_windowBeingCreated = nullptr;
  return window != nullptr ? TRUE : FALSE;
}

BOOL CWnd::DestroyWindow() { return m_hWnd != nullptr ? ::DestroyWindow(m_hWnd) : FALSE; }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    *result = 0;
    return TRUE;
  }
  const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message);
  if (entry == nullptr) return FALSE;
  *result = entry->handler(this, wParam, lParam, nullptr);
  return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // Menus and accelerators send no control handle; their code is always a command.
  const int code = lParam == 0 ? CN_COMMAND : static_cast<int>(HIWORD(wParam));
  return OnCmdMsg(id, code, nullptr, nullptr);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTA&) { return TRUE; }

void CWnd::PostNcDestroy() {}

LRESULT CWnd::Default() {
  return DefWindowProc(t_currentMessage.message, t_currentMessage.wParam, t_currentMessage.lParam);
}

int CWnd::OnCreate(LPCREATESTRUCTA) { return static_cast<int>(Default()); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSettingChange(UINT, LPCSTR) { Default(); }

LRESULT AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* object = BindToObject(window);
  if (object == nullptr) return ::DefWindowProcA(window, message, wParam, lParam);
  if (object->m_hWnd == nullptr) object->Attach(window);

  const CurrentMessage outer = t_currentMessage;
  t_currentMessage = {message, wParam, lParam};
  const LRESULT result = object->WindowProc(message, wParam, lParam);
  t_currentMessage = outer;

  if (message == WM_NCDESTROY) {
    // The main window going away ends its thread's message loop.
    CWinThread* thread = AfxGetThread();
    if (thread != nullptr && thread->m_pMainWnd == object) {
      thread->m_pMainWnd = nullptr;
      ::PostQuitMessage(0);
    }
    object->Detach();
    object->PostNcDestroy();
  }
  return result;
}

LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
  static std::mutex mutex;
  static std::set<std::string> names;  // stable storage for the returned names
  char name[96];
  std::snprintf(name, sizeof name, "Afx:%x:%p:%p:%p", classStyle, static_cast<void*>(cursor),
                static_cast<void*>(background), static_cast<void*>(icon));
  std::lock_guard lock(mutex);
  auto [entry, added] = names.insert(name);
  if (added) {
    WNDCLASSA windowClass{classStyle, &AfxWndProc, 0,       0,      AfxGetInstanceHandle(),
                          icon,       cursor,      background, nullptr, entry->c_str()};
    ::RegisterClassA(&windowClass);
  }
  return entry->c_str();
}
