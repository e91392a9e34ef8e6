// Everything of the class-library stand-in, for the program's sources.
#pragma once

#include "platform/afx/afx_msgbox.h"
#include "platform/afx/cmd_target.h"
#include "platform/afx/frame_wnd.h"
#include "platform/afx/menu.h"
#include "platform/afx/object.h"
#include "platform/afx/string.h"
#include "platform/afx/win_app.h"
#include "platform/afx/wnd.h"
#include "platform/winapi/winapi.h"
