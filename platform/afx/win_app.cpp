#include "platform/afx/win_app.h"

#include <unistd.h>

#include <climits>
#include <thread>

#include "platform/host/program_identity.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
  ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

namespace {

CWinApp* g_app = nullptr;
thread_local CWinThread* t_thread = nullptr;

std::string ProgramNameWithoutExtension() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  std::string name =
      length > 0 ? std::string(path, static_cast<size_t>(length)) : host::Identity().fileName;
  name = name.substr(name.find_last_of('/') + 1);
  const auto dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

}  // namespace

BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::Run() {
  MSG msg;
  for (;;) {
    const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    if (msg.hwnd == nullptr) {
      HandleThreadMessage(msg);
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  m_exitCode = static_cast<int>(msg.wParam);
  return ExitInstance();
}

void CWinThread::HandleThreadMessage(const MSG& msg) {
  if (msg.message != WM_CLOSE) return;
  if (m_pMainWnd != nullptr) {
    m_pMainWnd->PostMessage(WM_CLOSE);
  } else {
    ::PostQuitMessage(0);
  }
}

int CWinThread::ExitInstance() { return m_exitCode; }

CWnd* CWinThread::GetMainWnd() { return m_pMainWnd; }

CWinApp::CWinApp(LPCSTR appName) {
  m_appName = appName != nullptr ? appName : ProgramNameWithoutExtension();
  m_pszAppName = m_appName.c_str();
  m_hInstance = ::GetModuleHandleA(nullptr);
  g_app = this;
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

void CWinApp::OnAppExit() {
  if (m_pMainWnd != nullptr) m_pMainWnd->SendMessage(WM_CLOSE);
}

CWinApp* AfxGetApp() { return g_app; }

// A thread that AfxBeginThread did not start acts for the application.
CWinThread* AfxGetThread() { return t_thread != nullptr ? t_thread : g_app; }

HINSTANCE AfxGetInstanceHandle() { return ::GetModuleHandleA(nullptr); }
HINSTANCE AfxGetResourceHandle() { return ::GetModuleHandleA(nullptr); }
LPCSTR AfxGetAppName() {
  return g_app != nullptr ? g_app->m_pszAppName : host::Identity().fileName;
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int, UINT, DWORD,
                           LPSECURITY_ATTRIBUTES) {
  auto* thread = new CWinThread;
  try {
    std::thread([thread, proc, param] {
      t_thread = thread;
      thread->m_nThreadID = ::GetCurrentThreadId();
      proc(param);
      t_thread = nullptr;
      if (thread->m_bAutoDelete) delete thread;
    }).detach();
  } catch (const std::system_error&) {
    delete thread;
    return nullptr;
  }
  return thread;
}

int AfxWinMain() {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return -1;
  app->m_nThreadID = ::GetCurrentThreadId();
  if (!app->InitInstance()) {
    if (app->m_pMainWnd != nullptr) app->m_pMainWnd->DestroyWindow();
    return app->ExitInstance();
  }
  return app->Run();
}
