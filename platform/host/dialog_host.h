// The desktop's side of dialog windows and of the folder chooser.
//
// The stand-in keeps each dialog and its controls as windows of its own table;
// the host shows them as real windows and reports what the person does.
// Windows are named by the stand-in's handles, passed as plain numbers.
//
// Threading: user-interface thread only, except EndModalWindows (any thread).
// Event callbacks arrive on that thread, from inside WaitForEvents or from
// inside RunFolderChooser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

using WindowId = std::uintptr_t;

enum class ControlKind { PushButton, DefaultPushButton, Edit, Label, Icon };

struct DialogControl {
  WindowId window = 0;
  int id = 0;
  ControlKind kind = ControlKind::Label;
  std::string text;
  int x = 0, y = 0, width = 0, height = 0;  // dialog units
  bool tabStop = false;
};

struct DialogWindow {
  WindowId window = 0;
  std::string caption;
  int width = 0, height = 0;  // dialog units; the host centres the window on the screen
  std::string fontName;       // "MS Shell Dlg" stands for the desktop's user-interface font
  int pointSize = 8;
  bool closeButton = false;   // a system menu in the caption
  bool taskbarEntry = false;  // a taskbar button of its own
  std::vector<DialogControl> controls;  // in tab order
};

// Pixels per 4 horizontal and per 8 vertical dialog units.
struct DialogBaseUnits {
  int averageCharWidth = 0;
  int charHeight = 0;
};

enum class DialogKey { Enter, Escape };

// What the person does in a dialog; implemented by the stand-in.
class DialogEvents {
 public:
  virtual ~DialogEvents() = default;
  virtual void TextEdited(WindowId control, const std::string& text) = 0;
  virtual void ButtonClicked(WindowId dialog, WindowId button) = 0;
  // `focused` is the control with the keyboard focus, 0 when none.
  virtual void KeyPressed(WindowId dialog, DialogKey key, WindowId focused) = 0;
  virtual void CloseRequested(WindowId dialog) = 0;
};

// One item of the folder tree; items such as "Computer" have no path.
struct FolderItem {
  std::optional<std::string> path;
  std::string displayName;
};

// What the folder chooser reports while it is open; implemented by the stand-in.
class FolderChooserEvents {
 public:
  virtual ~FolderChooserEvents() = default;
  virtual void Initialized() = 0;
  virtual void SelectionChanged(const FolderItem& item) = 0;
};

struct FolderChooserRequest {
  WindowId window = 0;  // the stand-in's window that stands for the chooser
  std::string title;    // shown above the tree
  bool statusLine = false;
};

class DialogHost {
 public:
  virtual ~DialogHost() = default;

  virtual void CreateDialogWindow(const DialogWindow& dialog, DialogEvents& events) = 0;
  virtual void ShowDialogWindow(WindowId dialog, bool show) = 0;
  // Brings a shown dialog to the front and gives it the keyboard; a modal
  // window open above it (the folder chooser, a message box) stays on top.
  virtual void RaiseDialogWindow(WindowId dialog) = 0;
  virtual void DestroyDialogWindow(WindowId dialog) = 0;
  virtual void SetControlText(WindowId dialog, WindowId control, const std::string& text) = 0;
  // PNG pictures of one icon in several sizes; empty removes the icon.
  virtual void SetControlIcon(WindowId dialog, WindowId control,
                              const std::vector<std::string_view>& pngImages) = 0;
  virtual void SetDialogIcon(WindowId dialog, const std::vector<std::string_view>& pngImages) = 0;
  virtual void SetFocus(WindowId dialog, WindowId control) = 0;
  // Selects the characters from `start` up to `end` of an edit control's
  // text; `end` -1 selects to the end.
  virtual void SelectControlText(WindowId dialog, WindowId control, int start, int end) = 0;
  virtual DialogBaseUnits BaseUnits(const std::string& fontName, int pointSize) = 0;

  // Runs the modal folder chooser. Returns the item chosen with OK, or
  // nothing when the person cancelled or closed it.
  virtual std::optional<FolderItem> RunFolderChooser(const FolderChooserRequest& request,
                                                     FolderChooserEvents& events) = 0;
  // While the chooser is open: highlight the folder at `path`; show `text` in the status line.
  virtual void SelectFolder(WindowId chooser, const std::string& path) = 0;
  virtual void SetFolderChooserStatus(WindowId chooser, const std::string& text) = 0;

  // The session ends: the host's own modal windows on the user-interface
  // thread (the folder chooser, message boxes there) close as cancelled, and
  // any opened later closes at once, so the modal calls return. Any thread.
  virtual void EndModalWindows() = 0;
};

}  // namespace host
