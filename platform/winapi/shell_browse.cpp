/*
 * Runs the host's folder chooser behind the shell's browse interface. SHBrowseForFolderA creates
 * an unseen window that stands for the dialog: CallbackRelay passes the chooser's events to the
 * program's callback with that window's handle, and messages the program sends to it go through
 * BrowseWindowProcedure back to the chooser. The chosen folder comes back as a heap-allocated
 * ITEMIDLIST, which SHGetPathFromIDListA reads and the allocator from SHGetMalloc frees.
 */
#include "platform/winapi/shell_browse.h"

#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "platform/host/host.h"
#include "platform/winapi/dialog_state.h"
#include "platform/winapi/window.h"

// `path` is empty for an item that has no file-system path; SHGetPathFromIDListA then fails,
// though the item still has a display name.
struct ITEMIDLIST {
  std::optional<std::string> path;
  std::string displayName;
};

namespace {

constexpr LPCSTR kBrowseWindowClass = "SHBrowseForFolder";

// Copies `text` with its terminating zero when it fits in MAX_PATH bytes.
bool CopyIfFits(const std::string& text, LPSTR buffer) {
  // The terminating zero needs a byte too, so a text of MAX_PATH - 1 bytes is the longest that
  // fits.
  if (text.size() >= MAX_PATH) return false;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

LRESULT BrowseWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto id = winapi::IdOf(window);
  switch (message) {
    case BFFM_SETSELECTIONA:
      // Only the path form is supported: the program passes a text.
      if (wParam != FALSE && lParam != 0) {
        host::Current().Dialogs().SelectFolder(id, reinterpret_cast<LPCSTR>(lParam));
      }
      return 0;
    case BFFM_SETSTATUSTEXTA:
      // A null text clears the status line, since the chooser is given an empty string instead.
      host::Current().Dialogs().SetFolderChooserStatus(
          id, lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "");
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

void RegisterBrowseWindowClass() {
  // The class is registered once per process, at the first browse, and later calls reuse it.
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &BrowseWindowProcedure;
    windowClass.lpszClassName = kBrowseWindowClass;
    RegisterClassA(&windowClass);
  });
}

// Hands the chooser's notifications to the program's callback.
class CallbackRelay final : public host::FolderChooserEvents {
 public:
  CallbackRelay(HWND window, const BROWSEINFOA& info) : m_window(window), m_info(info) {}

  void Initialized() override {
    if (m_info.lpfn != nullptr) m_info.lpfn(m_window, BFFM_INITIALIZED, 0, m_info.lParam);
  }
  void SelectionChanged(const host::FolderItem& item) override {
    if (m_info.lpfn == nullptr) return;
    // The item belongs to the shell; it lives for the callback only.
    ITEMIDLIST highlighted{item.path, item.displayName};
    m_info.lpfn(m_window, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(&highlighted), m_info.lParam);
  }

 private:
  HWND m_window;
  // A reference, not a copy: the caller's record must outlive the relay, which it does because the
  // relay is local to SHBrowseForFolderA.
  const BROWSEINFOA& m_info;
};

class ShellAllocator final : public IMalloc {
 public:
  // Accepts only items made with `new ITEMIDLIST`, as SHBrowseForFolderA returns them; null is
  // harmless. The cast is needed so that the strings inside are destroyed.
  void Free(void* block) override { delete static_cast<ITEMIDLIST*>(block); }
  ULONG Release() override { return 1; }  // one allocator for the process, never freed
};

}  // namespace

LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* info) {
  if (info == nullptr) return nullptr;
  RegisterBrowseWindowClass();
  // The window must exist before the chooser runs, because its handle goes into both the relay and
  // the request.
  HWND window = CreateWindowExA(0, kBrowseWindowClass, info->lpszTitle, WS_POPUP,
                                0, 0, 0, 0, info->hwndOwner, nullptr, nullptr, nullptr);
  if (window == nullptr) return nullptr;

  CallbackRelay relay(window, *info);
  host::FolderChooserRequest request{winapi::IdOf(window),
                                     info->lpszTitle != nullptr ? info->lpszTitle : "",
                                     (info->ulFlags & BIF_STATUSTEXT) != 0};
  std::optional<host::FolderItem> chosen = host::Current().Dialogs().RunFolderChooser(request, relay);
  // Destroyed before the result is examined, so that cancelling and choosing both release the
  // window.
  DestroyWindow(window);
  if (!chosen) return nullptr;
  if (info->pszDisplayName != nullptr) {
    // A name that does not fit is cut at a byte boundary, never overflows.
    const size_t length = std::min<size_t>(chosen->displayName.size(), MAX_PATH - 1);
    std::memcpy(info->pszDisplayName, chosen->displayName.data(), length);
    info->pszDisplayName[length] = '\0';
  }
  info->iImage = 0;
  return new ITEMIDLIST{chosen->path, chosen->displayName};
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST item, LPSTR path) {
  if (path == nullptr) return FALSE;
  // Emptied before the item is checked, so every later failure leaves an empty text.
  path[0] = '\0';
  if (item == nullptr || !item->path) return FALSE;
  return CopyIfFits(*item->path, path) ? TRUE : FALSE;
}

HRESULT SHGetMalloc(LPMALLOC* allocator) {
  if (allocator == nullptr) return E_FAIL;
  static ShellAllocator shared;
  *allocator = &shared;
  return S_OK;
}
