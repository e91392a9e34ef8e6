// CWinThread, CWinApp, the application's start and the worker-thread start.
//
// Threading: the application object is made during static initialisation and
// runs on the main thread, the user-interface thread. AfxBeginThread may be
// called from any thread; a thread it starts has its own CWinThread.
#pragma once

#include <string>

#include "platform/afx/wnd.h"

constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr UINT ID_APP_EXIT = 0xE141;  // 57665

class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)

 public:
  CWnd* m_pMainWnd = nullptr;
  BOOL m_bAutoDelete = TRUE;
  DWORD m_nThreadID = 0;

  virtual BOOL InitInstance();
  // The message loop: runs until WM_QUIT; returns ExitInstance's result.
  virtual int Run();
  virtual int ExitInstance();
  virtual CWnd* GetMainWnd();

 protected:
  // A message for the thread rather than a window: WM_CLOSE asks the main
  // window to close, as a termination signal does.
  void HandleThreadMessage(const MSG& msg);
  int m_exitCode = 0;
};

class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)

 public:
  // The one application object; without a name, the program file's name
  // without its extension is the application's name.
  explicit CWinApp(LPCSTR appName = nullptr);
  ~CWinApp() override;

  LPCSTR m_pszAppName = nullptr;
  HINSTANCE m_hInstance = nullptr;

  BOOL InitInstance() override;

 protected:
  afx_msg void OnAppExit();

  DECLARE_MESSAGE_MAP()

 private:
  std::string m_appName;
};

CWinApp* AfxGetApp();
CWinThread* AfxGetThread();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
LPCSTR AfxGetAppName();

using AFX_THREADPROC = UINT (*)(LPVOID);
// Starts `proc` on a new thread that runs until the process ends; never joined.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param,
                           int priority = THREAD_PRIORITY_NORMAL, UINT stackSize = 0,
                           DWORD flags = 0, LPSECURITY_ATTRIBUTES security = nullptr);

// The class library's start of the program on the calling (main) thread:
// InitInstance, then the message loop. Returns the exit code.
int AfxWinMain();
