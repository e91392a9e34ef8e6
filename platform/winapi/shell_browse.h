// The shell's folder browser and its item identifier lists.
//
// Threading: user-interface thread. The callback runs on the calling thread,
// from inside SHBrowseForFolderA.
#pragma once

#include "platform/winapi/message.h"
#include "platform/winapi/types.h"

using HRESULT = LONG;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);

// An item of the shell's namespace; opaque to the program.
struct ITEMIDLIST;
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;

using BFFCALLBACK = int (*)(HWND window, UINT message, LPARAM parameter, LPARAM data);

struct BROWSEINFOA {
  HWND hwndOwner;
  LPCITEMIDLIST pidlRoot;
  LPSTR pszDisplayName;  // MAX_PATH bytes
  LPCSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
};

constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_STATUSTEXT = 0x0004;

// Notifications to the callback.
constexpr UINT BFFM_INITIALIZED = 1;
constexpr UINT BFFM_SELCHANGED = 2;
// Messages to the browse window.
constexpr UINT BFFM_SETSTATUSTEXTA = WM_USER + 100;
constexpr UINT BFFM_SETSELECTIONA = WM_USER + 102;

// Runs the modal folder browser. Returns the chosen item, to be freed with
// the shell's allocator, or null when the person cancelled.
LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* info);
// Writes the item's file-system path into `path` (MAX_PATH bytes). Fails,
// leaving an empty text, for an item without a path or a path that does not fit.
BOOL SHGetPathFromIDListA(LPCITEMIDLIST item, LPSTR path);

struct IMalloc {
  virtual void Free(void* block) = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IMalloc() = default;
};
using LPMALLOC = IMalloc*;

HRESULT SHGetMalloc(LPMALLOC* allocator);
