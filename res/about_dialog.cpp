// IDD_ABOUTBOX DIALOGEX 0, 0, 320, 200
#include "platform/winapi/dialog.h"
#include "platform/winapi/msgbox.h"
#include "res/resource.h"

namespace {

// Initialising the constant makes the call, so the template is registered during static
// initialisation. Each control gives its id, class, text, left, top, width, height and style,
// measured in dialog units rather than pixels. A vertical unit is an eighth of the font's height,
// so the five lines of version text need 40 units and fit the 43 given. The OK button ends at 263
// + 50 = 313 and 179 + 14 = 193, leaving 7 units to the right and bottom edges; its style makes it
// the default button.
const bool kRegistered = winapi::RegisterDialogResource(IDD_ABOUTBOX, DLGTEMPLATEEX{
    0, 0, 320, 200,
    0x80C800C8,  // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS
    0,
    "About Brelo",
    8, "MS Shell Dlg", 0, FALSE, ANSI_CHARSET,
    {
        {IDOK, kButtonClassAtom, "OK", 263, 179, 50, 14, 0x50010001},
        {IDC_STATIC, kStaticClassAtom,
         "Tray icon code: written for Brelo by the Brelo developers,\n"
         "including the icon's animation and its zoom to and from the tray.",
         89, 59, 226, 26, 0x50020000},
        {IDC_STATIC, kStaticClassAtom,
         "Folder browser code: written for Brelo by the Brelo developers.",
         89, 82, 226, 10, 0x50020000},
        {IDC_STATIC, kStaticClassAtom,
         "The Mersenne Twister random number generator\n"
         "by Makoto Matsumoto and Takuji Nishimura,\n"
         "as the C++ standard library provides it\n"
         "(std::mt19937).",
         89, 99, 224, 34, 0x50020000},
        {IDC_STATIC, kStaticClassAtom,
         "Brelo\n"
         "Version 1.2\n"
         "A simple program that changes the background picture\n"
         "Made by the Brelo developers\n"
         "Written by the Brelo developers",
         89, 7, 205, 43, 0x50020000},
        {IDC_STATIC, kStaticClassAtom,
         "Brelo uses ImageMagick for JPEG to BMP conversion\n"
         "ImageMagick is made by ImageMagick Studio LLC; Brelo's windows and tray icon "
         "are shown with Qt, made by The Qt Company.",
         89, 139, 224, 34, 0x50020000},
        {IDC_ABOUT_ICON, kStaticClassAtom, "", 7, 7, 20, 20, 0x50000003},
    }});

}  // namespace
