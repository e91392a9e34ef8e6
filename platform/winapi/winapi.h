// Everything of the Windows-API stand-in, for the program's sources.
#pragma once

#include "platform/winapi/commctrl.h"
#include "platform/winapi/files.h"
#include "platform/winapi/message.h"
#include "platform/winapi/msgbox.h"
#include "platform/winapi/registry.h"
#include "platform/winapi/sync.h"
#include "platform/winapi/sysparams.h"
#include "platform/winapi/types.h"
#include "platform/winapi/window.h"
#include "platform/winapi/icon.h"
#include "platform/winapi/menu.h"
#include "platform/winapi/shell.h"
#include "platform/winapi/version.h"
