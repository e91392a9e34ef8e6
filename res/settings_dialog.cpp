// IDD_SETTINGS DIALOGEX 0, 0, 321, 73
#include "platform/winapi/dialog.h"
#include "platform/winapi/msgbox.h"
#include "res/resource.h"

namespace {

// The order of the controls is also the order the Tab key follows: OK, Cancel, directory, browse,
// minutes. The edit style 0x50810080 includes ES_AUTOHSCROLL (0x0080), so a path wider than the
// 97-unit box can still be typed. OK has the default button style (low bit 1) and Cancel the plain
// one.
const bool kRegistered = winapi::RegisterDialogResource(IDD_SETTINGS, DLGTEMPLATEEX{
    0, 0, 321, 73,
    0x90C000C8,  // WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS
    0x00040000,  // WS_EX_APPWINDOW
    "Settings For Brelo",
    8, "MS Shell Dlg", 0, FALSE, DEFAULT_CHARSET,
    {
        {IDOK, kButtonClassAtom, "OK", 264, 7, 50, 14, 0x50010001},
        {IDCANCEL, kButtonClassAtom, "Cancel", 264, 24, 50, 14, 0x50010000},
        {IDC_STATIC, kStaticClassAtom, "Image Directory (sub-directories will included)",
         7, 7, 150, 8, 0x50020000},
        {IDC_IMAGE_DIR, kEditClassAtom, "", 7, 19, 97, 14, 0x50810080},
        {IDC_BROWSE, kButtonClassAtom, "...", 110, 19, 26, 14, 0x50010000},
        {IDC_STATIC, kStaticClassAtom, "Minutes Until Change", 7, 41, 95, 8, 0x50020000},
        {IDC_ROTATE_MINUTES, kEditClassAtom, "", 7, 52, 34, 14, 0x50810080},
    }});

}  // namespace
