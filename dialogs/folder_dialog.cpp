/*
 * Runs the shell's folder browser and follows its selection. SHBrowseForFolderA blocks in
 * RunBrowser while its events come back through the static thunk to this object, which sets the
 * first selection and keeps m_chosenFolder and the status line up to date.
 */
#include "dialogs/folder_dialog.h"

#include "platform/winapi/msgbox.h"

namespace {
constexpr int kStatusTextLength = 35;
}

// The limit counts the kept text, not the dots: 35 bytes pass unchanged, while 36 come out as 38.
CString ShortenForStatus(const CString& text) {
  if (text.GetLength() <= kStatusTextLength) return text;
  return text.Left(kStatusTextLength) + "...";
}

CFolderDialog::CFolderDialog() {
  m_browseInfo.hwndOwner = nullptr;
  m_browseInfo.pidlRoot = nullptr;
  m_browseInfo.pszDisplayName = m_itemNameBuffer;
  m_browseInfo.lpszTitle = "Current Selection";
  m_browseInfo.ulFlags = BIF_STATUSTEXT;
  m_browseInfo.lpfn = &CFolderDialog::BrowserCallbackThunk;
  // Comes back as the callback's `data`, which is how the static thunk finds the object.
  m_browseInfo.lParam = reinterpret_cast<LPARAM>(this);
  m_browseInfo.iImage = 0;
}

CFolderDialog::~CFolderDialog() = default;

int CFolderDialog::RunBrowser() {
  m_chosenFolder = m_startFolder;
  LPITEMIDLIST item = SHBrowseForFolderA(&m_browseInfo);
  int result = IDCANCEL;
  // An item without a path counts as IDCANCEL, and m_chosenFolder then keeps what the last
  // selection event left.
  if (item != nullptr && SHGetPathFromIDListA(item, m_pathBuffer)) {
    m_chosenFolder = m_pathBuffer;
    result = IDOK;
  }
  // The item list belongs to the caller, so it is freed on both outcomes.
  if (item != nullptr) {
    LPMALLOC allocator = nullptr;
    if (SHGetMalloc(&allocator) == S_OK) {
      allocator->Free(item);
      allocator->Release();
    }
  }
  return result;
}

int CFolderDialog::BrowserCallbackThunk(HWND window, UINT message, LPARAM parameter, LPARAM data) {
  reinterpret_cast<CFolderDialog*>(data)->RouteBrowserEvent(window, message, parameter);
  return 0;
}

void CFolderDialog::RouteBrowserEvent(HWND window, UINT message, LPARAM parameter) {
  // Stored before dispatch, because both handlers send to m_browseWindow.
  m_browseWindow = window;
  if (message == BFFM_INITIALIZED) {
    OnBrowserReady();
  } else if (message == BFFM_SELCHANGED) {
    OnBrowserSelection(reinterpret_cast<LPCITEMIDLIST>(parameter));
  }
}

void CFolderDialog::OnBrowserReady() {
  // TRUE marks the last argument as a path string, not an item list.
  SendMessageA(m_browseWindow, BFFM_SETSELECTIONA, TRUE,
               reinterpret_cast<LPARAM>(m_startFolder.GetString()));
  const CString status = ShortenForStatus(m_startFolder);
  SendMessageA(m_browseWindow, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(status.GetString()));
}

void CFolderDialog::OnBrowserSelection(LPCITEMIDLIST item) {
  // An item without a file-system path leaves an empty text.
  SHGetPathFromIDListA(item, m_pathBuffer);
  m_chosenFolder = m_pathBuffer;
  const CString status = ShortenForStatus(m_chosenFolder);
  SendMessageA(m_browseWindow, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(status.GetString()));
}
