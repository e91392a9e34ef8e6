// The rotation worker.
#pragma once

#include "platform/winapi/types.h"

UINT RotationThreadProc(LPVOID parameter);
