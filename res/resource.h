// Identifiers of Brelo's resources, commands and controls.
#pragma once

// Dialog templates.
#define IDD_SETTINGS 102
#define IDD_ABOUTBOX 103

// Icons and the tray menu (the menu's number is also the tray icon's identifier).
#define IDI_APP_ICON 128
#define IDR_TRAY_MENU 130
#define IDI_TRAY_ICON 130

// Controls.
#define IDC_ABOUT_ICON 1004
#define IDC_IMAGE_DIR 1006
#define IDC_ROTATE_MINUTES 1007
#define IDC_BROWSE 1008

// Commands.
#define IDM_ABOUT 32772
#define IDM_TRAY_ANIMATE 32773
#define IDM_TRAY_SHOW 32774
#define IDM_TRAY_HIDE 32775
#define IDM_TRAY_READD 32776
#define IDM_TRAY_NOTHING 32777
#define IDM_TRAY_FOCUS 32778
#define IDM_RESTORE_FROM_TRAY 32780
#define IDM_SEND_TO_TRAY 32781
#define IDM_SETTINGS 32784
